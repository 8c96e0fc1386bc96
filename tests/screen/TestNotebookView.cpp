/*
 * Runs the whole notebook screen against fakes: title, editor, template gallery, status bar,
 * update banner and tour. A fixture makes fresh services for each test or data row; open() then
 * builds notebook, session, controller and view on top of them and starts evaluating the text.
 * Changes made on the notebook, the services or the widgets are checked by what the view shows and
 * what the notebook holds. Answers from the engine and some layout and focus changes come in later
 * turns of the event loop, so those are awaited, while direct signals and faked server replies are
 * checked at once.
 */
#include "screen/NotebookView.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "screen/AppColors.h"
#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/EditorController.h"
#include "screen/PlainText.h"
#include "screen/StatusBar.h"
#include "screen/TemplateCard.h"
#include "screen/TemplateGallery.h"
#include "screen/TourArrow.h"
#include "screen/TourCard.h"
#include "screen/TourMotion.h"
#include "screen/TourOverlay.h"
#include "store/NotebookSession.h"
#include "tests/QueuedCalls.h"
#include "tests/core/FakeEngine.h"
#include "tests/screen/ViewServices.h"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace {

// Answers every line that mentions dollars with an amount in dollars, the rest as the fake engine does.
class CurrencyEngine : public FakeEngine {
public:
    // The amount is the same 5 USD whatever the expression says, so "100 USD to INR" also gives 5
    // USD. Tests can rely on a currency being present, not on the sum.
    EngineResult evaluate(const std::string& expression) override
    {
        return expression.find("USD") != std::string::npos ? dollars() : FakeEngine::evaluate(expression);
    }

    EngineResult assign(const std::string& name, const std::string& expression) override
    {
        if (expression.find("USD") == std::string::npos)
            return FakeEngine::assign(name, expression);
        // This path doesn't go through FakeEngine::assign, so it has to record the name itself.
        variables.insert(name);
        return dollars();
    }

private:
    static EngineResult dollars() { return EngineValue(EngineValue::Quantity {"5", "USD", "USD"}); }
};

const QString starterText = QStringLiteral(
    "// One sum per line. Name a line, use it below.\nrent = 25000\nutilities = 3200\ngroceries = 6000\n"
    "monthly = total\nyearly = monthly * 12\n\n// Point at 25000 and drag the handle.\n20% of monthly\n"
    "prev + 18%\n\n# Loans and savings\nloan 500000 at 8% for 5 years\nsave 100000 in 3 years\n\n"
    "# Dates and time\ndays until 25 Dec\n3pm IST in London\n\n# Units and money\n5 km to mi\n100 USD to INR");

// Where the tour's card stands and whether it is drawn as it should be, shadow and all.
struct CardState {
    // The defaulted comparison takes in every field, so a field added here also becomes part of
    // what the motion test compares.
    bool shown = false;
    bool drawn = false;
    QRect card;
    bool arrowShown = false;
    QRect arrow;
    QString counter;
    bool operator==(const CardState&) const = default;
};

} // namespace

class TestNotebookView : public QObject {
    Q_OBJECT

private:
    // Declared in the order of dependence: the view gets plain pointers to the notebook, session
    // and controller, while the ownership stays here.
    std::unique_ptr<ViewServices> m_services;
    std::unique_ptr<Notebook> m_notebook;
    std::unique_ptr<NotebookSession> m_session;
    std::unique_ptr<EditorController> m_controller;
    std::unique_ptr<NotebookView> m_view;

    // A shown view of a notebook with this title and text, evaluated by `engine`.
    void open(const QString& title, const QString& text, NotebookEvaluator::EngineFactory engine = currencyEngine,
        EvaluatorWorker::Slices slices = {})
    {
        // The fixed date gives tests a known starting point: an edit is seen to have stamped the
        // notebook when updatedAt() is later than this.
        m_notebook = std::make_unique<Notebook>(title, text, QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
        m_session = std::make_unique<NotebookSession>(std::move(engine), slices);
        m_controller = std::make_unique<EditorController>();
        m_view = std::make_unique<NotebookView>(
            m_notebook.get(), m_session.get(), m_controller.get(), m_services->services());
        m_view->resize(1000, 680);
        m_view->show();
        // Several tests compare QApplication::focusWidget(), which is null while no window of the
        // application is active.
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // Evaluation starts here but its answer comes later, so tests that need results call
        // waitForOutput() or await a particular output.
        m_session->reload(text);
    }

    // Used as the default engine factory of open(). Each call makes a new engine, so no variables
    // pass from one to another.
    static std::unique_ptr<Engine> currencyEngine()
    {
        auto engine = std::make_unique<CurrencyEngine>();
        engine->logsCalls = false;
        return engine;
    }

    CalcTextView* textView() const { return m_view->editor()->textView(); }
    StatusBar* statusBar() const { return m_view->statusBar(); }
    TourCard* tourCard() const { return m_view->tourOverlay()->card(); }

    // Good for the first output only. After a later change of text the old output is still there,
    // so this would return at once; such tests await the new line count or status instead.
    void waitForOutput() { AWAIT_VERIFY(m_session->output() != nullptr); }

    // Built from the same rates and default locale the view uses, so the expected text holds
    // whatever the machine's locale.
    QString ratesDate() const
    {
        return QStringLiteral("Rates as of ")
            + QString::fromStdString(m_services->rates->current()->displayDate(icu::Locale::getDefault()));
    }

    // Takes the focus itself, so it can't show that the view gave focus to the editor; tests of
    // that check focusWidget() before calling it.
    void type(const QString& text)
    {
        textView()->setFocus();
        QTest::keyClicks(textView(), text);
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ViewServices>();
        QVERIFY(m_services->store);
        // Marks the update check as done, so that showing the view sends no request of its own.
        // The banner test removes this mark to get one.
        m_services->checkedJustNow();
    }

    // Users go before what they use: the view holds plain pointers to the next three, and the
    // services were handed to it as well.
    void cleanup()
    {
        m_view.reset();
        m_controller.reset();
        m_session.reset();
        m_notebook.reset();
        m_services.reset();
    }

    void focusOnAppearing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("titleFocused");
        QTest::addColumn<bool>("gallery");
        // Focus goes to the title only when both title and text are empty. The gallery depends on
        // the text alone, so a notebook with just a title shows it too but puts the caret in the
        // editor.
        QTest::newRow("blank notebook") << QString() << QString() << true << true;
        QTest::newRow("title, no text") << QStringLiteral("Budget") << QString() << false << true;
        QTest::newRow("text, no title") << QString() << QStringLiteral("1 + 1") << false << false;
        QTest::newRow("a line break is text") << QString() << QStringLiteral("\n") << false << false;
    }

    void focusOnAppearing()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, titleFocused);
        QFETCH(bool, gallery);
        open(title, text);
        QWidget* expected = titleFocused ? static_cast<QWidget*>(m_view->titleField()) : textView();
        // Focus settles after the window is shown, so it is awaited; once it has, the rest can be
        // checked directly.
        AWAIT_COMPARE(QApplication::focusWidget(), expected);
        QCOMPARE(m_view->gallery()->isVisible(), gallery);
        QCOMPARE(m_view->isPlaceholderShown(), text.isEmpty());
        // With the gallery up the editor shrinks to a fixed height; otherwise it takes most of the
        // 680 pixels of the window.
        if (gallery)
            QCOMPARE(m_view->editor()->height(), NotebookView::emptyEditorHeight);
        else
            QVERIFY(m_view->editor()->height() > 400);
    }

    void returnInTheTitleMovesToTheEditor()
    {
        open(QString(), QString());
        AWAIT_COMPARE(QApplication::focusWidget(), m_view->titleField());
        QTest::keyClicks(m_view->titleField(), QStringLiteral("Trip"));
        QCOMPARE(m_notebook->title(), QStringLiteral("Trip"));
        QVERIFY(m_notebook->updatedAt() > QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
        QTest::keyClick(m_view->titleField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), textView());

        // A title changed elsewhere shows; the field writes only what is typed into it.
        QSignalSpy written(m_notebook.get(), &Notebook::titleChanged);
        // The tags must appear as typed characters, not as bold text.
        m_notebook->setTitle(QStringLiteral("<b>Trip</b>"));
        QCOMPARE(m_view->titleField()->text(), QStringLiteral("<b>Trip</b>"));
        // The one signal comes from the setTitle() above. A second would mean that the field had
        // written the title back.
        QCOMPARE(written.count(), 1);
    }

    void theFirstCharacterTakesTheGalleryAway()
    {
        open(QStringLiteral("Budget"), QString());
        AWAIT_COMPARE(QApplication::focusWidget(), textView());
        type(QStringLiteral("1"));
        QCOMPARE(m_notebook->text(), QStringLiteral("1"));
        QVERIFY(!m_view->gallery()->isVisible());
        QVERIFY(!m_view->isPlaceholderShown());
        // The gallery goes at once, but the editor grows into its place later, so only the height
        // is awaited.
        AWAIT_VERIFY(m_view->editor()->height() > 400);
        QTest::keyClick(textView(), Qt::Key_Backspace);
        QCOMPARE(m_notebook->text(), QString());
        QVERIFY(m_view->gallery()->isVisible());
        QVERIFY(m_view->isPlaceholderShown());
        AWAIT_COMPARE(m_view->editor()->height(), NotebookView::emptyEditorHeight);
        // Spaces are something.
        type(QStringLiteral(" "));
        QVERIFY(!m_view->gallery()->isVisible());
    }

    void aTemplateFillsTheNotebook_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expectedTitle");
        QTest::newRow("no title takes the template's") << QString() << QStringLiteral("Split a Bill");
        QTest::newRow("a title stays") << QStringLiteral("Dinner") << QStringLiteral("Dinner");
        // Only an empty title is replaced. Spaces aren't trimmed first, so two spaces count as a
        // title the user chose.
        QTest::newRow("a title of spaces stays") << QStringLiteral("  ") << QStringLiteral("  ");
    }

    void aTemplateFillsTheNotebook()
    {
        QFETCH(QString, title);
        QFETCH(QString, expectedTitle);
        open(title, QString());
        // value() gives null when there are fewer than four cards, which the check below turns
        // into a failure rather than a crash.
        TemplateCard* card = m_view->gallery()->builtInCards().value(3);
        QVERIFY(card);
        QCOMPARE(card->notebookTemplate().title, QStringLiteral("Split a Bill"));
        const QDateTime before = m_notebook->updatedAt();
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(m_notebook->title(), expectedTitle);
        QCOMPARE(m_notebook->text(), card->notebookTemplate().text);
        QCOMPARE(m_view->editor()->text(), card->notebookTemplate().text);
        QVERIFY(m_notebook->updatedAt() > before);
        QVERIFY(!m_view->gallery()->isVisible());
        AWAIT_COMPARE(QApplication::focusWidget(), textView());
        // An output for the empty text may come first, so this waits for the ten lines of the
        // template rather than for any output.
        AWAIT_VERIFY(m_session->output() && m_session->output()->lines.size() == 10);
        // Loaded, not typed: nothing to undo.
        QVERIFY(!textView()->document()->isUndoAvailable());
    }

    void aChangeMadeElsewhereIsShownAndEvaluated()
    {
        open(QStringLiteral("Budget"), QStringLiteral("1"));
        waitForOutput();
        m_notebook->setText(QStringLiteral("2\n3"));
        QCOMPARE(m_view->editor()->text(), QStringLiteral("2\n3"));
        // The editor shows the new text at once, but the session keeps its one-line output until
        // the new evaluation is in.
        AWAIT_VERIFY(m_session->output()->lines.size() == 2);
    }

    void anotherNotebookTakesTheViewsPlace()
    {
        open(QStringLiteral("First"), QStringLiteral("1"));
        // An empty text, so the switch must also bring up the gallery, which the first notebook
        // didn't show.
        Notebook second(QStringLiteral("Second"), QString(), QDateTime::currentDateTimeUtc());
        m_view->setNotebook(&second);
        QCOMPARE(m_view->titleField()->text(), QStringLiteral("Second"));
        QCOMPARE(m_view->editor()->text(), QString());
        QVERIFY(m_view->gallery()->isVisible());
        type(QStringLiteral("7"));
        // Typing must reach the notebook now in the view and leave the former one as it was.
        QCOMPARE(second.text(), QStringLiteral("7"));
        QCOMPARE(m_notebook->text(), QStringLiteral("1"));
        // The first one's changes no longer reach the view.
        m_notebook->setTitle(QStringLiteral("Renamed"));
        QCOMPARE(m_view->titleField()->text(), QStringLiteral("Second"));
    }

    // The line arrives before the bar is first shown, as it does when the first evaluation is quick.
    void aLineSetWhileHiddenIsShortenedOnceShown()
    {
        StatusBar bar;
        // Too narrow for the whole date, so the label has to shorten it.
        bar.resize(90, 24);
        const QString text = QStringLiteral("Rates as of Dec 1, 2026");
        bar.setLine({StatusLine::Kind::RatesDate, text, StatusLine::Mark::None, StatusLine::Mark::None, {}});
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QLabel* label = bar.textLabel();
        // Text widths are fractional and the label's is a whole number, hence the pixel of
        // tolerance.
        AWAIT_VERIFY(
            QFontMetricsF(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width() + 1);
        // Fitting isn't enough: this shows that the text was really cut, not that the font
        // happened to be small.
        QVERIFY(label->text() != text);
    }

    // The rows of a long output are built a stretch per turn; the top ones, which the window shows, come first.
    void theTopOfALongOutputShowsBeforeItsLastRows()
    {
        // Three times what is built in one stretch, so the rows can't all be there after the
        // first.
        constexpr int lineCount = 3 * NotebookView::rowsAtOnce;
        QString text;
        // Each line has its own number, 1000000.5, 1000001.5 and so on, so a row's copy text tells
        // which line it belongs to.
        for (int i = 0; i < lineCount; ++i)
            text += QString::number(1000000 + i) + QStringLiteral(".5\n");
        // The last line break would otherwise add an empty line, one more than lineCount.
        text.chop(1);
        // One slice answers every line at once, so that every row has a value to format.
        open("Long", text, currencyEngine, {std::chrono::hours(1), std::chrono::hours(1)});
        QList<LineDisplay> firstRows;
        bool answered = false;
        connect(m_session.get(), &NotebookSession::outputChanged, this, [&] {
            // std::exchange gives false on the first signal and true from then on, so firstRows
            // keeps the rows as they stood at the first output and isn't overwritten later.
            if (!std::exchange(answered, true))
                firstRows = textView()->results();
        });
        AWAIT_VERIFY_WITH_TIMEOUT(answered, 30000);
        QVERIFY(!firstRows.isEmpty());
        QCOMPARE(firstRows.first().copyText, QStringLiteral("1000000.5"));
        AWAIT_COMPARE_WITH_TIMEOUT(textView()->results().size(), lineCount, 30000);
        // Lines count from 0, so the last one holds 1000000 + lineCount - 1.
        QCOMPARE(textView()->results().last().copyText, QString("%1.5").arg(1000000 + lineCount - 1));
    }

    void theRatesDateShowsOnlyForCurrencies()
    {
        open(QStringLiteral("Money"), QStringLiteral("1 + 1"));
        waitForOutput();
        QCOMPARE(statusBar()->line().kind, StatusLine::Kind::Empty);

        // An assignment, so the dollars come from CurrencyEngine::assign, not evaluate.
        m_notebook->setText(QStringLiteral("price = 5 USD"));
        AWAIT_COMPARE(statusBar()->line().kind, StatusLine::Kind::RatesDate);
        QCOMPARE(statusBar()->textLabel()->text(), ratesDate());
        QCOMPARE(statusBar()->textLabel()->objectName(), QStringLiteral("rates-date"));
        QCOMPARE(statusBar()->textLabel()->textFormat(), Qt::PlainText);
        QVERIFY(!statusBar()->isBusy());
        QCOMPARE(statusBar()->trailingSymbol(), QString());

        // The fake server holds its reply until told to answer, which leaves time to see the busy
        // state.
        m_services->rates->refresh(RateService::Force::Yes);
        QVERIFY(m_services->rates->isRefreshing());
        QVERIFY(statusBar()->isBusy());

        m_services->http.answerAll(FakeHttpClient::unreachable());
        QVERIFY(!m_services->rates->isRefreshing());
        QVERIFY(!statusBar()->isBusy());
        // A failed refresh() only adds a symbol after the date, and the date stays. refreshNow(),
        // used in the next test, puts a notice in its place instead.
        QCOMPARE(statusBar()->trailingSymbol(), QStringLiteral("wifi.slash"));
        QCOMPARE(statusBar()->trailingToolTip(), PlainText::toolTip(*m_services->rates->lastError()));
        QCOMPARE(statusBar()->textLabel()->text(), ratesDate());
    }

    void eachNewNoticeIsShownAndSaidOnce()
    {
        // A notice already up when the view comes is shown, not said.
        m_services->rates->refreshNow();
        open(QStringLiteral("Money"), QStringLiteral("1"));
        QCOMPARE(statusBar()->line().kind, StatusLine::Kind::Notice);
        QCOMPARE(statusBar()->textLabel()->text(), QStringLiteral("Updating currency rates…"));
        QCOMPARE(statusBar()->textLabel()->objectName(), QStringLiteral("rates-notice"));
        QVERIFY(statusBar()->isBusy());
        QVERIFY(m_services->announced.isEmpty());

        m_services->http.answerAll(FakeHttpClient::unreachable());
        const QString failure = m_services->rates->notice()->text;
        QVERIFY(failure.startsWith(QStringLiteral("Couldn't update rates. Using rates as of ")));
        QCOMPARE(statusBar()->textLabel()->text(), failure);
        QCOMPARE(statusBar()->leadingSymbol(), QStringLiteral("wifi.slash"));
        QCOMPARE(m_services->announced, QStringList {failure});

        m_services->rates->refreshNow();
        // The words are the same as those of the notice that was up at first, but this one
        // appeared while the view was there, so it is said.
        QCOMPARE(m_services->announced, QStringList({failure, QStringLiteral("Updating currency rates…")}));
        const QUrl primary = RateService::toQUrl(m_services->rates->config().primary.url);
        // Two sources are asked and their replies differ in shape: the primary has "base" and
        // "rates", the other nests the rates under "usd". Each request therefore gets the reply
        // that fits its address.
        m_services->http.answerEach([&](const HttpRequest& request) {
            return FakeHttpClient::ok(request.url == primary
                    ? R"({"base":"USD","date":"2026-12-02","rates":{"EUR":0.5}})"
                    : R"({"date":"2026-12-02","usd":{"eur":0.6,"kes":130}})");
        });
        QCOMPARE(m_services->rates->lastError(), std::nullopt);
        QCOMPARE(statusBar()->leadingSymbol(), QStringLiteral("checkmark.circle"));
        // The success notice is the third, after the failure and the second "Updating".
        QCOMPARE(m_services->announced.size(), 3);
    }

    void anEngineThatFailedHidesTheRest()
    {
        // Puts a notice up first, so the test shows that a failed engine takes precedence over it.
        m_services->rates->refreshNow();
        open(QStringLiteral("Money"), QStringLiteral("5 USD"),
            []() -> std::unique_ptr<Engine> { throw std::runtime_error("no scripts"); });
        AWAIT_VERIFY(m_session->engineFailed());
        QCOMPARE(statusBar()->line().kind, StatusLine::Kind::EngineFailed);
        QCOMPARE(statusBar()->textLabel()->text(), QStringLiteral("The math engine didn't start. Restart the app."));
        QCOMPARE(statusBar()->leadingSymbol(), QStringLiteral("exclamationmark.triangle"));
    }

    void aFailedSaveShowsUntilASaveSucceeds()
    {
        open(QStringLiteral("Money"), QStringLiteral("5 USD"));
        waitForOutput();
        // The store's signals are emitted by hand, so no real save has to fail. The tags in the
        // message check that the tooltip shows them as plain text.
        emit m_services->store->saveFailed(QStringLiteral("database is <b>locked</b>"));
        QCOMPARE(statusBar()->textLabel()->text(), QStringLiteral("Couldn't save changes, retrying"));
        QCOMPARE(statusBar()->textLabel()->toolTip(), PlainText::toolTip(QStringLiteral("database is <b>locked</b>")));
        emit m_services->store->saved();
        // With the failure gone the line falls back to what the text calls for, the date of the
        // rates behind "5 USD".
        QCOMPARE(statusBar()->line().kind, StatusLine::Kind::RatesDate);
    }

    void theHintFollowsTheCompletion()
    {
        open(QStringLiteral("Budget"), QStringLiteral("rent = 1"));
        QLabel* hint = statusBar()->hintLabel();
        QCOMPARE(hint->text(), QStringLiteral("Click a result to copy it"));
        // The colour depends on the palette, so the expected one is resolved against the view's
        // own, light or dark.
        QCOMPARE(hint->palette().color(hint->foregroundRole()), AppColors::commentGrey().resolved(m_view->palette()));

        // Published straight to the controller in place of typing a name that could be completed.
        m_controller->publishCaret(0, true);
        QCOMPARE(statusBar()->hintLabel()->text(), QStringLiteral("Tab to complete"));
    }

    void theBannerAnnouncesANewerVersion()
    {
        // Undoes the mark set in init(). It has to happen before open(), since the check runs as
        // the view comes on screen.
        m_services->updateDefaults->remove(UpdateCheck::checkedAtKey);
        open(QStringLiteral("Budget"), QStringLiteral("1"));
        UpdateBanner* banner = m_view->banner();
        QVERIFY(!banner->isVisible());
        QCOMPARE(banner->height() > 0 && banner->isVisible(), false);
        QCOMPARE(m_services->http.pending.size(), 1); // asked on coming on screen
        QCOMPARE(m_services->http.pending[0].request.url, UpdateCheck::latestURL());
        m_services->http.answerAll(FakeHttpClient::ok(R"({"version": "1.2"})"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->message(), QStringLiteral("Numbrook 1.2 is out"));

        QTest::mouseClick(banner->downloadButton(), Qt::LeftButton);
        QCOMPARE(m_services->opened, QList<QUrl> {UpdateCheck::productPageURL()});

        // Puts the banner away for now only; it isn't remembered as an answer to this version, as
        // the next showing proves.
        QTest::mouseClick(banner->laterButton(), Qt::LeftButton);
        QVERIFY(!banner->isVisible());
        // The next time the view comes on screen the check shows it again, without asking the server.
        m_view->hide();
        m_view->show();
        QVERIFY(banner->isVisible());
        QVERIFY(m_services->http.pending.isEmpty());
    }

    void theTourCardFollowsItsLine()
    {
        // The 80 numbers make the text longer than the window, so that the "yearly" line can be
        // scrolled out of sight below.
        QStringList lines {starterText};
        for (int i = 0; i < 80; ++i)
            lines.append(QStringLiteral("%1").arg(i));
        m_services->tour->restart();
        m_services->tour->next(); // "Name a line, use it below", at the "yearly" line
        open(QStringLiteral("Welcome"), lines.join(u'\n'));
        waitForOutput();
        TourOverlay* overlay = m_view->tourOverlay();
        // The card stands in the centre while its line has no place on screen, so leaving the
        // centre means the line has been found.
        AWAIT_VERIFY(!overlay->placement().centred);
        QCOMPARE(overlay->placement().pointer->edge, TourPlacement::Edge::Leading);
        QCOMPARE(tourCard()->counter(), QStringLiteral("2 of 4"));
        QCOMPARE(tourCard()->title(), QStringLiteral("Name a line, use it below"));
        QVERIFY(tourCard()->isVisible());
        // Beside the line, level with it (the view is its own window here).
        const QRectF line = *m_controller->anchorRects(QStringLiteral("yearly"));
        const QRect arrow = overlay->arrow()->geometry();
        // Line rectangles are fractional and widgets stand on whole pixels, so the centres may
        // differ by one.
        QVERIFY(qAbs(QRectF(arrow).center().y() - line.center().y()) <= 1);
        QVERIFY(arrow.left() > line.right());
        // QRect::right() is left + width - 1, the last column inside. An arrow 10 wide at 100 has
        // right() 109, so a card starting at 109 shares one column with it and no gap shows.
        QCOMPARE(arrow.right(), tourCard()->geometry().left());

        textView()->verticalScrollBar()->setValue(textView()->verticalScrollBar()->maximum());
        // Once its line is out of view the card goes back to the centre, and the arrow, with
        // nothing to point at, is hidden.
        AWAIT_VERIFY(overlay->placement().centred);
        QVERIFY(!overlay->arrow()->isVisible());
        textView()->verticalScrollBar()->setValue(0);
        AWAIT_VERIFY(!overlay->placement().centred);

        QTest::mouseClick(tourCard()->nextButton(), Qt::LeftButton);
        QCOMPARE(tourCard()->counter(), QStringLiteral("3 of 4"));
        QTest::mouseClick(tourCard()->skipButton(), Qt::LeftButton);
        QVERIFY(!tourCard()->isVisible());
        QCOMPARE(m_services->tour->current(), std::nullopt);
    }

    CardState cardState() const
    {
        const TourOverlay* overlay = m_view->tourOverlay();
        // The shadow is a graphics effect on the card, so finding it still there is how `drawn`
        // tells that the card itself is painted in full.
        return {tourCard()->isVisible(),
            qobject_cast<QGraphicsDropShadowEffect*>(tourCard()->graphicsEffect()) != nullptr, tourCard()->geometry(),
            overlay->arrow()->isVisible(), overlay->arrow()->geometry(), tourCard()->counter()};
    }

    void aTourChangeEndsWhereItWouldWithoutMotion_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("change");
        // `from` is the index of the current tip, counted from 0; -1 means that no tip is showing.
        QTest::newRow("show") << -1 << "restart";
        QTest::newRow("next tip") << 0 << "next";
        QTest::newRow("hide") << 1 << "skip";
    }

    void aTourChangeEndsWhereItWouldWithoutMotion()
    {
        QFETCH(int, from);
        QFETCH(QString, change);
        CardState still;
        // The pass without motion must come first: it fills `still`, which the animated pass is
        // measured against.
        for (bool moving : {false, true}) {
            // Set before the view is made, so the starting tip is simply there and the change
            // below is the one that may animate.
            m_services->tour->setCurrent(from);
            open(QStringLiteral("Welcome"), starterText);
            TourOverlay* overlay = m_view->tourOverlay();
            overlay->setReduceMotion(!moving);
            // Every line the tips point at shows its answer.
            waitForOutput();
            // Counted from 0, this is the loan line. Answers that arrived later could change the
            // layout between the two passes.
            AWAIT_VERIFY(textView()->chipForLine(12));
            QVERIFY(queuedCallsRan()); // the overlay has measured the chips' layout

            if (change == "restart")
                m_services->tour->restart();
            else if (change == "next")
                m_services->tour->next();
            else
                m_services->tour->skip();
            TourMotion* motion = overlay->motion();
            if (!moving) {
                // With motion reduced the change is complete as soon as the call returns, so the
                // end state can be read straight away.
                QVERIFY(!motion->isRunning());
                still = cardState();
                QVERIFY(still.drawn);
                continue;
            }

            QVERIFY(motion->isRunning());
            QVariantAnimation& animation = motion->animation();
            // Jumps to the middle rather than waiting for it, which keeps the test independent of
            // the machine's speed.
            animation.setCurrentTime(animation.duration() / 2);
            // Half-way a picture moves; a card that comes already stands at its place, taking keys and clicks.
            QVERIFY(motion->showsPicture());
            // Skipping has no next card, so no picture arrives; the other two changes bring one
            // in.
            QCOMPARE(motion->arriving()->isVisible(), change != "skip");
            QCOMPARE(tourCard()->isVisible(), still.shown);
            // Reaching its full duration makes the animation stop by itself, as it would at the
            // end of a normal run.
            animation.setCurrentTime(animation.duration());
            QVERIFY(!motion->isRunning());
            QVERIFY(!motion->showsPicture());
            QCOMPARE(cardState(), still);
        }
    }

    void theLastTipHasDoneAndNoSkip()
    {
        // Tips count from 0, so this is the fourth and last.
        m_services->tour->setCurrent(3);
        open(QStringLiteral("Welcome"), starterText);
        QCOMPARE(tourCard()->counter(), QStringLiteral("4 of 4"));
        QCOMPARE(tourCard()->nextButton()->text(), QStringLiteral("Done"));
        QVERIFY(!tourCard()->skipButton()->isVisible());
        QTest::mouseClick(tourCard()->nextButton(), Qt::LeftButton);
        QVERIFY(!tourCard()->isVisible());
    }

    void theCardStandsAsideWhileTheCaretIsUnderIt()
    {
        m_services->tour->restart(); // beside the "rent" line, over the lines around it
        open(QStringLiteral("Welcome"), starterText);
        waitForOutput();
        TourOverlay* overlay = m_view->tourOverlay();
        AWAIT_VERIFY(!overlay->placement().centred);
        // The card gives way only while the editor has the keys, so focus has to be there before
        // the caret moves.
        AWAIT_COMPARE(QApplication::focusWidget(), textView());
        QVERIFY(tourCard()->isVisible());
        // Typing at the end of the first line, whose text runs on under the card.
        QTextCursor end = textView()->textCursor();
        end.movePosition(QTextCursor::EndOfBlock);
        textView()->setTextCursor(end);
        AWAIT_VERIFY(overlay->isStandingAside());
        QVERIFY(!tourCard()->isVisible());
        QTest::keyClicks(textView(), QStringLiteral(" ok"));
        QVERIFY(!tourCard()->isVisible());
        // Back where the card covers nothing, it shows again, and the tour is where it was.
        textView()->moveCursor(QTextCursor::Start);
        AWAIT_VERIFY(tourCard()->isVisible());
        QCOMPARE(tourCard()->counter(), QStringLiteral("1 of 4"));
        // With the keys out of the editor, it shows wherever the caret is.
        textView()->setTextCursor(end);
        AWAIT_VERIFY(!tourCard()->isVisible());
        // The caret stays under the card; only the focus changes, and that alone must bring the
        // card back.
        m_view->titleField()->setFocus();
        AWAIT_VERIFY(tourCard()->isVisible());
    }

    void theEditorKeepsItsClicksAroundTheCard()
    {
        m_services->tour->restart();
        // Has no "rent" line for the first tip to point at; the card shows all the same.
        open(QStringLiteral("Sums"), QStringLiteral("12345\n2"));
        QVERIFY(tourCard()->isVisible());
        AWAIT_COMPARE(QApplication::focusWidget(), textView());
        const QRect cardArea = tourCard()->geometry();
        // Mapped into the view's coordinates, to make sure that the point clicked isn't one the
        // card covers.
        const QPoint onLine = textView()->viewport()->mapTo(m_view.get(), QPoint(60, 24));
        QVERIFY(!cardArea.contains(onLine));
        QTest::mouseClick(textView()->viewport(), Qt::LeftButton, {}, QPoint(60, 24));
        // The caret starts at 0, so a later position shows that the click reached the text.
        QVERIFY(textView()->textCursor().position() > 0);
        // The card is a child inside the view's window, not a window of its own.
        QCOMPARE(m_view->childAt(cardArea.center())->window(), m_view.get());
        // childAt() gives the innermost widget, perhaps a label on the card. isAncestorOf() is
        // false for the card itself, so that case is checked separately.
        QVERIFY(tourCard()->isAncestorOf(m_view->childAt(cardArea.center()))
            || m_view->childAt(cardArea.center()) == tourCard());
    }
};

// Provides main() with a QApplication. The .moc include has to follow the class, because its
// Q_OBJECT is in this .cpp file.
QTEST_MAIN(TestNotebookView)
#include "TestNotebookView.moc"
