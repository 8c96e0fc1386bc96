#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

#include "shell/CommandPalette.h"
#include "tests/QueuedCalls.h"

namespace {

QList<PaletteCommand> commandsNoting(const QStringList& titles, QStringList& ran)
{
    QList<PaletteCommand> commands;
    for (const QString& title : titles)
        commands.append({title.toLower(), title, std::nullopt, QStringLiteral("plus"), std::nullopt,
            [&ran, title] { ran.append(title); }});
    return commands;
}

QStringList shownTitles(const CommandPalette& palette)
{
    QStringList titles;
    for (qsizetype position : palette.filtered())
        titles.append(palette.commands()[position].title);
    return titles;
}

} // namespace

class TestCommandPalette : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_ran.clear();
        m_host = std::make_unique<QWidget>();
        m_host->resize(1000, 680);
        m_other = new QLineEdit(m_host.get());
        m_host->show();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        m_other->setFocus();
        m_palette = new CommandPalette(
            commandsNoting({"New Notebook", "Import…", "Print…", "Export as PDF…"}, m_ran), m_host.get());
        m_palette->present();
        AWAIT_VERIFY(m_palette->field()->hasFocus());
    }

    void cleanup()
    {
        delete m_palette;
        m_host.reset();
    }

    void liesNearTheTopAndStartsWithEverythingListed()
    {
        QCOMPARE(m_palette->panel()->width(), CommandPalette::panelWidth);
        QCOMPARE(m_palette->panel()->mapTo(m_host.get(), QPoint(0, 0)).y(), CommandPalette::topOffset);
        QCOMPARE(m_palette->panel()->mapTo(m_host.get(), QPoint(0, 0)).x(), (1000 - CommandPalette::panelWidth) / 2);
        QCOMPARE(m_palette->field()->placeholderText(), QStringLiteral("Type a command or a notebook name"));
        QCOMPARE(shownTitles(*m_palette), (QStringList {"New Notebook", "Import…", "Print…", "Export as PDF…"}));
        QCOMPARE(m_palette->highlighted(), 0);
    }

    void typingNarrowsAndPutsTheHighlightBackOnTop()
    {
        QTest::keyClick(m_palette->field(), Qt::Key_Down);
        QCOMPARE(m_palette->highlighted(), 1);
        QTest::keyClicks(m_palette->field(), QStringLiteral("p"));
        QCOMPARE(shownTitles(*m_palette), (QStringList {"Print…", "Import…", "Export as PDF…"}));
        QCOMPARE(m_palette->highlighted(), 0);
    }

    void arrowsWrapRoundTheEnds()
    {
        QTest::keyClicks(m_palette->field(), QStringLiteral("po"));
        QCOMPARE(shownTitles(*m_palette), (QStringList {"Import…", "Export as PDF…"}));
        QTest::keyClick(m_palette->field(), Qt::Key_Up);
        QCOMPARE(m_palette->highlighted(), 1);
        QTest::keyClick(m_palette->field(), Qt::Key_Down);
        QCOMPARE(m_palette->highlighted(), 0);
        QTest::keyClick(m_palette->field(), Qt::Key_Down);
        QTest::keyClick(m_palette->field(), Qt::Key_Down);
        QCOMPARE(m_palette->highlighted(), 0);
    }

    void noMatchesLeavesTheKeysDoingNothing()
    {
        QTest::keyClicks(m_palette->field(), QStringLiteral("xyz"));
        QVERIFY(m_palette->filtered().isEmpty());
        QVERIFY(m_palette->list()->isHidden());
        QVERIFY(!m_palette->noMatchesLabel()->isHidden());
        QCOMPARE(m_palette->noMatchesLabel()->text(), QStringLiteral("No matches"));
        QTest::keyClick(m_palette->field(), Qt::Key_Down);
        QTest::keyClick(m_palette->field(), Qt::Key_Return);
        QCOMPARE(m_palette->highlighted(), 0);
        QVERIFY(!m_palette->isDismissed());
        QVERIFY(m_palette->isVisible());
        QVERIFY(queuedCallsRan());
        QVERIFY(m_ran.isEmpty());
    }

    void returnRunsTheCommandOnlyAfterThePaletteHasClosed()
    {
        QSignalSpy closed(m_palette, &CommandPalette::closed);
        QTest::keyClicks(m_palette->field(), QStringLiteral("exp"));
        QTest::keyClick(m_palette->field(), Qt::Key_Return);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_palette->isVisible());
        QVERIFY(m_ran.isEmpty());
        AWAIT_COMPARE(m_ran, QStringList {"Export as PDF…"});
        // The focus goes back where it was.
        QVERIFY(m_other->hasFocus());
    }

    void aClickRunsItsRow()
    {
        const QModelIndex third = m_palette->list()->model()->index(2, 0);
        QTest::mouseClick(
            m_palette->list()->viewport(), Qt::LeftButton, {}, m_palette->list()->visualRect(third).center());
        QVERIFY(m_palette->isDismissed());
        AWAIT_COMPARE(m_ran, QStringList {"Print…"});
    }

    void escapeOrLosingTheFocusClosesWithoutRunning_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("focus elsewhere") << false;
    }

    void escapeOrLosingTheFocusClosesWithoutRunning()
    {
        QFETCH(bool, byEscape);
        QSignalSpy closed(m_palette, &CommandPalette::closed);
        if (byEscape)
            QTest::keyClick(m_palette->field(), Qt::Key_Escape);
        else
            m_other->setFocus();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_palette->isVisible());
        QVERIFY(queuedCallsRan());
        QVERIFY(m_ran.isEmpty());
    }

    void aCommandIsNotRunOnceItsHostIsGone()
    {
        QTest::keyClick(m_palette->field(), Qt::Key_Return);
        m_palette = nullptr; // deleted with its host
        m_host.reset();
        QVERIFY(queuedCallsRan());
        QVERIFY(m_ran.isEmpty());
    }

private:
    QStringList m_ran;
    std::unique_ptr<QWidget> m_host;
    QLineEdit* m_other = nullptr;
    QPointer<CommandPalette> m_palette;
};

QTEST_MAIN(TestCommandPalette)
#include "TestCommandPalette.moc"
