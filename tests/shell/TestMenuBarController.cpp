/*
 * Drives a MenuBarController through a fake tray icon and a fake hot key, and checks the quick
 * calculator popup it opens: placement, evaluation, keeping, clearing and reactions to settings
 * and rates. A test sets up stored text or fake behaviour first, then calls makeController, which
 * hands over the fakes and callbacks that record into the fixture's fields. Input then goes in
 * through the icon, the key, the controller or the widgets, and results are read from the chips
 * beside the text. Engine results arrive asynchronously, so first answers are awaited, while a
 * plain compare asserts that something has already happened.
 */
#include "shell/MenuBarController.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/ResultChip.h"
#include "shell/SettingsView.h"
#include "store/NotebookSession.h"
#include "tests/QueuedCalls.h"
#include "tests/screen/ViewServices.h"
#include "tests/shell/FakeTray.h"

#include <QCheckBox>

// Qt Test runs the private slots as tests, except init and cleanup, which it runs around each test
// function and each of its data rows. A slot ending in _data supplies the rows for the slot of the
// same name. Helpers therefore stay in the plain private section, or they would be run as tests.
class TestMenuBarController : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ViewServices> m_services;
    // Both fakes belong to the controller once it is made. These pointers dangle as soon as that
    // controller is destroyed, and the next makeController replaces them.
    FakeTrayIcon* m_icon = nullptr;
    FakeHotKeyGrab* m_hotKey = nullptr;
    QStringList m_kept;
    // Read when the keep callback runs, so it may be set before or after the controller is made.
    // While it is empty, keeping succeeds.
    std::optional<QString> m_keepFailure;
    // This and m_grabAnswer are copied into the fakes by makeController, so a test must set them
    // before calling it. Later changes have to go to the fake itself.
    bool m_trayAvailable = true;
    HotKeyStatus m_grabAnswer = HotKeyStatus::Grabbed;
    int m_sessionsMade = 0;
    // The session made last: the one the next opening gets.
    NotebookSession* m_lastSession = nullptr;

    // Builds a controller around fresh fakes. The raw pointers are taken before the moves, because
    // the unique_ptrs are empty afterwards. The callbacks capture this, so the controller must not
    // outlive the fixture object; tests hold it in a local variable.
    std::unique_ptr<MenuBarController> makeController()
    {
        auto icon = std::make_unique<FakeTrayIcon>();
        icon->available = m_trayAvailable;
        m_icon = icon.get();
        auto hotKey = std::make_unique<FakeHotKeyGrab>();
        hotKey->answer = m_grabAnswer;
        m_hotKey = hotKey.get();
        return std::make_unique<MenuBarController>(
            MenuBarController::Dependencies {*m_services->settings, *m_services->rates,
                [this](const QString& text) -> std::optional<QString> {
                    // A returned text means failure and nullopt means success. A failed keep
                    // records nothing, so m_kept holds only texts that were accepted.
                    if (m_keepFailure)
                        return m_keepFailure;
                    m_kept.append(text);
                    return std::nullopt;
                },
                {}, {}, {}, std::move(icon), std::move(hotKey),
                [this] {
                    // Counting here shows when the controller asks for a session, which is how the
                    // tests tell a session made ahead from one made on opening.
                    ++m_sessionsMade;
                    auto session = std::make_unique<NotebookSession>();
                    m_lastSession = session.get();
                    return session;
                }});
    }

    // Gives the text on the chip of a zero-based line, or an empty string while the line has no
    // chip. That makes it fit for polling before the engine has answered.
    static QString shownResult(const MenuBarController& controller, int line)
    {
        ResultChip* chip = controller.view()->editor()->textView()->chipForLine(line);
        return chip ? chip->display().text : QString();
    }

    static void type(const MenuBarController& controller, const QString& text)
    {
        QTest::keyClicks(controller.view()->editor()->textView(), text);
    }

    // A click, or Return with the button focused, as a keyboard user presses it.
    static void press(QPushButton* button, bool byKeys)
    {
        if (!byKeys) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
    }

    // Reads the setting rather than the view, so a test can tell stored text from text that is
    // merely displayed.
    QString storedScratch() const
    {
        return m_services->settings->defaults().value(QuickCalcView::scratchKey).toString();
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ViewServices>();
        m_kept.clear();
        m_keepFailure.reset();
        m_trayAvailable = true;
        m_grabAnswer = HotKeyStatus::Grabbed;
        m_sessionsMade = 0;
        m_lastSession = nullptr;
    }

    // The controller is a local of the test and is gone by now, so the settings and rates it was
    // given outlive it.
    void cleanup() { m_services.reset(); }

    void theIconAndTheKeyFollowTheSettings()
    {
        AppSettings& settings = *m_services->settings;
        auto controller = makeController();
        QVERIFY(m_icon->isShown());
        QCOMPARE(controller->hotKeyStatus(), HotKeyStatus::Grabbed);
        QVERIFY(controller->canBringBack());

        settings.setUsesHotKey(false);
        QVERIFY(m_icon->isShown());
        // The fake counts grabs and releases over its lifetime. Making the controller was the
        // first grab and this is the first release, so turning the setting on again below makes
        // two grabs.
        QCOMPARE(m_hotKey->releases, 1);
        QCOMPARE(controller->hotKeyStatus(), HotKeyStatus::Off);
        // A press after the release must not open the popup.
        m_hotKey->press();
        QVERIFY(!controller->view()->isVisible());

        settings.setUsesHotKey(true);
        QCOMPARE(m_hotKey->grabs, 2);
        // The tray toggle takes the key with it and gives it back, while the key's own setting stays on.
        settings.setShowsMenuBar(false);
        QVERIFY(!m_icon->isShown());
        QCOMPARE(m_hotKey->releases, 2);
        QVERIFY(settings.usesHotKey());
        QVERIFY(!controller->canBringBack());
        settings.setShowsMenuBar(true);
        QVERIFY(m_icon->isShown());
        QCOMPARE(controller->hotKeyStatus(), HotKeyStatus::Grabbed);
    }

    void theKeyIsGivenBackWhenTheControllerGoes()
    {
        auto controller = makeController();
        int releases = 0;
        // The fake dies with the controller, so its own counter can't be read afterwards. It
        // reports its final count into this local instead.
        m_hotKey->releasesAtEnd = &releases;
        controller.reset();
        QCOMPARE(releases, 1);
    }

    void theIconAndTheKeyToggleAnEvaluatedPopup()
    {
        // Stored before the controller is made, because the view already holds the kept text at
        // that point, even before it is opened.
        m_services->settings->defaults().setValue(QuickCalcView::scratchKey, "2 + 3");
        auto controller = makeController();
        QuickCalcView* view = controller->view();
        // No engine before the first opening, which makes its own session.
        QCOMPARE(m_sessionsMade, 0);
        m_icon->click();
        QCOMPARE(m_sessionsMade, 1);
        QVERIFY(view->isVisible());
        AWAIT_COMPARE_WITH_TIMEOUT(shownResult(*controller, 0), "5", 20000);

        m_hotKey->press();
        QVERIFY(!view->isVisible());
        // Closing takes the session away from the view, so code that reads view->session() needs
        // the popup open.
        QVERIFY(!view->session());
        m_hotKey->press();
        QVERIFY(view->isVisible());
        // Every opening evaluates the kept text in a session of its own, and the next one is made ahead.
        QCOMPARE(m_sessionsMade, 2);
        QVERIFY(view->session());
        AWAIT_COMPARE_WITH_TIMEOUT(shownResult(*controller, 0), "5", 20000);
        m_icon->click();
        QVERIFY(!view->isVisible());
    }

    // Evaluating ahead is what lets a kept text of unit lines open with its answers at once: its engine has loaded
    // math.js before the key is pressed. The session is made ahead once the quick calculator has been used.
    void theNextOpeningsSessionHasEvaluatedTheKeptText()
    {
        // Gives the number of output lines once the last one holds a value, and 0 until then. It
        // reads m_lastSession on each call, so the same lambda follows whichever session is
        // newest.
        auto answeredLines = [this] {
            const auto& output = m_lastSession->output();
            return output && output->lines.back().result.as<EngineValue>() ? int(output->lines.size()) : 0;
        };
        m_services->settings->defaults().setValue(QuickCalcView::scratchKey, "a = 2\na * 3");
        auto controller = makeController();
        // Opens and closes the popup. The opening makes the first session and the closing makes
        // the second, which starts on the kept text while nothing is visible.
        m_hotKey->press();
        m_hotKey->press();
        QCOMPARE(m_sessionsMade, 2);
        AWAIT_COMPARE_WITH_TIMEOUT(answeredLines(), 2, 20000);

        m_hotKey->press();
        // Deliberately not awaited: the answer, 2 * 3, has to be there as soon as the popup opens.
        QCOMPARE(shownResult(*controller, 1), QStringLiteral("6"));
        // Moves to the end of the text first, so that Return starts a third line. The session made
        // at the next closing must then answer three lines, which shows that it took the edited
        // text.
        QTest::keyClick(controller->view()->editor()->textView(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(controller->view()->editor()->textView(), Qt::Key_Return);
        type(*controller, "5 km to m");
        m_hotKey->press();
        QCOMPARE(m_sessionsMade, 3);
        AWAIT_COMPARE_WITH_TIMEOUT(answeredLines(), 3, 20000);
    }

    void withoutATrayTheKeyAndTheCommandStillOpenIt()
    {
        m_trayAvailable = false;
        auto controller = makeController();
        QVERIFY(!m_icon->isShown());
        m_hotKey->press();
        QuickCalcView* view = controller->view();
        QVERIFY(view->isVisible());
        // At the top right of the screen, since there is no icon to hang from.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect's right edge is inclusive, and both sides of the comparison use it that way, so no
        // correction by one is needed.
        QCOMPARE(view->geometry().topRight(),
            QPoint(
                available.right() - MenuBarController::popupMargin, available.top() + MenuBarController::popupMargin));
        controller->toggleQuickCalculator();
        QVERIFY(!view->isVisible());

        // Turning the tray off does not stop the command.
        m_services->settings->setShowsMenuBar(false);
        controller->toggleQuickCalculator();
        QVERIFY(view->isVisible());
    }

    void openingPutsTheKeysInItsEditorAndEscapeClosesIt()
    {
        auto controller = makeController();
        QuickCalcView* view = controller->view();
        m_hotKey->press();
        // The window system activates a window in its own time, and there is no focus widget to
        // compare until it has.
        QVERIFY(QTest::qWaitForWindowActive(view));
        AWAIT_COMPARE(QApplication::focusWidget(), view->editor()->textView());
        QTest::keyClick(view->editor()->textView(), Qt::Key_Escape);
        QVERIFY(!view->isVisible());
    }

    void theAnswerIsNeverTheCutPart()
    {
        m_services->settings->defaults().setValue(QuickCalcView::scratchKey,
            QStringLiteral("3pm UTC in Tokyo\n100 USD to INR\nthe rent we split = 100 USD to INR\n12345678 * 1000"));
        auto controller = makeController();
        m_hotKey->press();
        CalcTextView* text = controller->view()->editor()->textView();
        // The text has four lines, so four chips mean that every line has its answer before any
        // measuring starts.
        AWAIT_VERIFY_WITH_TIMEOUT(text->shownChips().size() == 4, 20000);
        for (int size = AppSettings::minFontSize; size <= AppSettings::maxFontSize; ++size) {
            m_services->settings->setFontSize(size);
            // Lays the chips out for the new size now, so the checks below don't measure the
            // positions of the previous size.
            text->layoutChips();
            for (ResultChip* chip : text->shownChips()) {
                QVERIFY2(
                    !chip->isTruncated(), qPrintable(QStringLiteral("%1 at %2").arg(chip->display().text).arg(size)));
                QVERIFY(text->viewport()->rect().contains(chip->geometry()));
            }
        }
    }

    // The expected numbers rest on a view 440 wide and 260 high, and must change along with
    // QuickCalcView::viewSize. The popup is centred on the icon: 900 + 24 / 2 = 912, less half the
    // width, gives x = 692. An icon at the bottom puts the popup above it.
    void popupPlacement_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("expected");
        const int margin = MenuBarController::popupMargin;
        QTest::newRow("top panel") << QRect(900, 0, 24, 24) << QPoint(912 - 220, 24 + margin);
        QTest::newRow("bottom panel") << QRect(900, 876, 24, 24) << QPoint(912 - 220, 876 - margin - 260);
        // Centring would start at 1275 - 220 = 1055 and run to 1495, past the screen's 1280. The
        // popup is pushed back to 1280 - 440 = 840, flush with the edge and without a margin.
        QTest::newRow("icon at the right edge") << QRect(1270, 0, 10, 24) << QPoint(1280 - 440, 24 + margin);
        QTest::newRow("no icon") << QRect() << QPoint(1280 - margin - 440, margin);
    }

    void popupPlacement()
    {
        QFETCH(QRect, icon);
        QFETCH(QPoint, expected);
        QCOMPARE(MenuBarController::popupPosition(icon, QRect(0, 0, 1280, 900), QuickCalcView::viewSize), expected);
    }

    void keepEmptiesTheTextOnlyOnceItIsStored_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("stored") << true << false;
        QTest::newRow("store failed") << false << false;
        QTest::newRow("stored, Return on the button") << true << true;
    }

    void keepEmptiesTheTextOnlyOnceItIsStored()
    {
        QFETCH(bool, stored);
        QFETCH(bool, byKeys);
        if (!stored)
            m_keepFailure = QStringLiteral("disk I/O error");
        auto controller = makeController();
        QuickCalcView* view = controller->view();
        QVERIFY(view->isHintShown());
        QVERIFY(!view->keepButton()->isEnabled());
        controller->toggleQuickCalculator();
        type(*controller, "7 * 6");
        // Typing stores the text straight away, without waiting for an evaluation or for the popup
        // to close.
        QCOMPARE(storedScratch(), "7 * 6");
        QVERIFY(!view->isHintShown());
        AWAIT_COMPARE_WITH_TIMEOUT(shownResult(*controller, 0), "42", 20000);

        press(view->keepButton(), byKeys);
        if (stored) {
            // A successful keep hands over the text, closes the popup and empties both the view
            // and the setting. A failed one must leave all of these as they were and show the
            // reason.
            QCOMPARE(m_kept, QStringList {"7 * 6"});
            QVERIFY(!view->isVisible());
            QCOMPARE(view->text(), "");
            QCOMPARE(storedScratch(), "");
            QVERIFY(view->isHintShown());
            QVERIFY(!view->clearButton()->isEnabled());
            QCOMPARE(shownResult(*controller, 0), "");
        } else {
            QVERIFY(m_kept.isEmpty());
            QVERIFY(view->isVisible());
            QCOMPARE(view->text(), "7 * 6");
            QCOMPARE(storedScratch(), "7 * 6");
            QVERIFY(view->problemLabel()->isVisible());
            QCOMPARE(view->problemLabel()->text(), "Couldn't keep it as a notebook: disk I/O error");
            // Typing on clears the complaint.
            type(*controller, "0");
            QVERIFY(!view->problemLabel()->isVisible());
        }
    }

    void keepFromTheTrayMenuShowsAFailureInThePopup()
    {
        m_services->settings->defaults().setValue(QuickCalcView::scratchKey, "1");
        m_keepFailure = QStringLiteral("database is locked");
        auto controller = makeController();
        QVERIFY(m_icon->menu);
        QAction* keep = m_icon->menu->actions().first();
        QCOMPARE(keep->text(), "Keep as Notebook");
        // The popup has not been opened here. The failed keep has to open it, since the message
        // would otherwise have nowhere to appear.
        keep->trigger();
        QVERIFY(controller->view()->isVisible());
        QVERIFY(controller->view()->problemLabel()->isVisible());
        QCOMPARE(controller->view()->text(), "1");
        QStringList texts;
        for (QAction* action : m_icon->menu->actions())
            texts.append(action->text());
        QCOMPARE(texts, (QStringList {"Keep as Notebook", "Open Main Window", "Settings…", "", "Quit"}));
    }

    // Text kept from before may hold any line break; the rows the editor shows are the rows evaluated.
    void keptTextHasPlainLineBreaks()
    {
        m_services->settings->defaults().setValue(QuickCalcView::scratchKey, QStringLiteral("2 + 3\r4 * 2\u20281 + 1"));
        auto controller = makeController();
        QCOMPARE(controller->view()->text(), QStringLiteral("2 + 3\n4 * 2\n1 + 1"));
        controller->toggleQuickCalculator();
        AWAIT_COMPARE_WITH_TIMEOUT(shownResult(*controller, 2), "2", 20000);
        QCOMPARE(shownResult(*controller, 1), "8");
    }

    void clearEmptiesTheText_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("click") << false;
        QTest::newRow("Return on the button") << true;
    }

    void clearEmptiesTheText()
    {
        QFETCH(bool, byKeys);
        m_services->settings->defaults().setValue(QuickCalcView::scratchKey, " ");
        auto controller = makeController();
        QuickCalcView* view = controller->view();
        // A space is something.
        QVERIFY(view->clearButton()->isEnabled());
        QVERIFY(!view->isHintShown());
        controller->toggleQuickCalculator();
        press(view->clearButton(), byKeys);
        QCOMPARE(view->text(), "");
        QCOMPARE(storedScratch(), "");
        QVERIFY(view->isHintShown());
        // Clearing leaves the popup open, unlike a successful keep.
        QVERIFY(view->isVisible());
    }

    void settingsChangesReachAnOpenPopup()
    {
        AppSettings& settings = *m_services->settings;
        settings.setGrouping(AppSettings::Grouping::Thousands);
        m_services->settings->defaults().setValue(QuickCalcView::scratchKey, "1234567.891");
        auto controller = makeController();
        controller->toggleQuickCalculator();
        AWAIT_COMPARE_WITH_TIMEOUT(shownResult(*controller, 0), "1,234,567.891", 20000);
        settings.setGrouping(AppSettings::Grouping::Lakh);
        // Not awaited, because a change of format must reach the chip at once. Lakh grouping puts
        // the last three digits together and the rest in pairs; one decimal then rounds .891 to
        // .9.
        QCOMPARE(shownResult(*controller, 0), "12,34,567.891");
        settings.setDecimals(1);
        QCOMPARE(shownResult(*controller, 0), "12,34,567.9");
        settings.setFontSize(20);
        QCOMPARE(controller->view()->editor()->textView()->fontSize(), 20.0);
    }

    void freshRatesReachAnOpenPopup()
    {
        m_services->settings->defaults().setValue(QuickCalcView::scratchKey, "1 EUR to USD");
        auto controller = makeController();
        controller->toggleQuickCalculator();
        AWAIT_VERIFY_WITH_TIMEOUT(!shownResult(*controller, 0).isEmpty(), 20000);
        // Attached after the first answer, so that evaluation isn't counted, and while the popup
        // is open, since the view has a session only then.
        QSignalSpy evaluated(controller->view()->session(), &NotebookSession::outputChanged);

        m_services->rates->refresh(RateService::Force::Yes);
        FakeHttpClient& http = m_services->http;
        QCOMPARE(http.pending.size(), 2);
        const QUrl primary = RateService::toQUrl(m_services->rates->config().primary.url);
        // Two requests are pending, and the two sources answer in different shapes, so the reply
        // is chosen by address. Both say 0.5 EUR to the dollar, which makes 1 EUR equal 2.00 USD.
        http.answerEach([&](const HttpRequest& request) {
            return FakeHttpClient::ok(request.url == primary
                    ? R"({"base":"USD","date":"2026-12-02","rates":{"EUR":0.5}})"
                    : R"({"date":"2026-12-02","usd":{"eur":0.5}})");
        });
        AWAIT_COMPARE_WITH_TIMEOUT(shownResult(*controller, 0), QStringLiteral("2.00 USD"), 20000);
        // Two replies came in, but the text was evaluated again only once.
        QCOMPARE(evaluated.count(), 1);
    }

    void aKeyThatCannotBeTakenIsToldInTheSettings_data()
    {
        QTest::addColumn<HotKeyStatus>("answer");
        QTest::addColumn<QString>("told");
        QTest::newRow("held by another program")
            << HotKeyStatus::HeldElsewhere
            << "Another program already uses Ctrl+Alt+=. Free it there, then turn this off and on.";
        QTest::newRow("no X display")
            << HotKeyStatus::Unavailable
            << "This desktop doesn't let apps take Ctrl+Alt+=. Bind the command “numbrook --quick-calc” to a key in "
               "the desktop's keyboard settings instead.";
    }

    void aKeyThatCannotBeTakenIsToldInTheSettings()
    {
        QFETCH(HotKeyStatus, answer);
        QFETCH(QString, told);
        m_grabAnswer = answer;
        auto controller = makeController();
        QCOMPARE(controller->hotKeyStatus(), answer);
        GeneralSettingsView view(*m_services->settings, controller.get());
        // Child widgets count as visible only when their window is shown, so without this the
        // check on the notice would fail whatever its state.
        view.show();
        QVERIFY(view.hotKeyProblem()->isVisible());
        QCOMPARE(view.hotKeyProblem()->text(), told);

        // Once the key is free, turning the toggle off and on takes it, and the notice goes.
        m_hotKey->answer = HotKeyStatus::Grabbed;
        view.hotKeyToggle()->click();
        QVERIFY(!view.hotKeyProblem()->isVisible());
        view.hotKeyToggle()->click();
        QCOMPARE(controller->hotKeyStatus(), HotKeyStatus::Grabbed);
        QVERIFY(!view.hotKeyProblem()->isVisible());
    }
};

// Supplies main with an application object and runs the tests. The moc include below is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestMenuBarController)
#include "TestMenuBarController.moc"
