/*
 * Runs a SidebarView over a small notebook store and checks its sections, rows, keys, menus and
 * empty states. A test adds its notebooks to the fixture first and then calls makeSidebar(), which
 * builds the view and connects its six actions to a log, so a menu choice can be read back from
 * m_calls. Store changes made after that reach the rows on a later turn of the event loop, so a
 * test either waits with AWAIT_COMPARE or calls rebuild() itself. The fixture and the log are
 * renewed for each test function and data row.
 */
#include "shell/SidebarView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "screen/DesktopKeys.h"
#include "shell/SidebarRowDelegate.h"
#include "tests/QueuedCalls.h"
#include "tests/shell/ShellFixture.h"

namespace {

// Separators become "-", so one list comparison checks the wording, the order and the grouping of
// a menu together.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Searches depth first, so an item inside a submenu is found from the top menu. The text must
// match exactly, with an ampersand doubled as in "R&&D". Callers use the result without a null
// check, so they must ask for an item the menu holds.
QAction* actionNamed(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction* found = actionNamed(action->menu(), text))
                return found;
        }
    }
    return nullptr;
}

// The window around a sidebar, as far as Escape goes: it notes the ones the sidebar let through.
class EscapeCatcher : public QWidget {
public:
    int escapes = 0;

protected:
    // Qt passes a key press that a child ignores on to its parent, so a count here means that
    // neither the search field nor the sidebar accepted the key.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};

// The current row of the list as the sidebar shows it: a notebook's title, or a header's.
QString currentRow(const SidebarView& sidebar)
{
    // With no current item the result is an empty string, so a comparison fails with a message
    // instead of crashing.
    const QTreeWidgetItem* item = sidebar.list()->currentItem();
    return item ? item->text(0) : QString();
}

} // namespace

class TestSidebarView : public QObject {
    Q_OBJECT

private:
    // Owns the store the sidebar is built on. The sidebars are locals of the test functions, so
    // they are destroyed before cleanup() lets go of this.
    std::unique_ptr<ShellFixture> m_fixture;
    // One entry for each action call, as "name:title" in the order of the calls, for example
    // "restore:Gone".
    QList<QString> m_calls;

    std::unique_ptr<SidebarView> makeSidebar()
    {
        // The returned handler keeps the bare pointer to its name, which is sound because the
        // names are string literals. The title is read when the action runs, not when the handler
        // is made.
        auto record = [this](const char* name) {
            return [this, name](
                       Notebook* notebook) { m_calls.append(QString::fromLatin1(name) + ":" + notebook->title()); };
        };
        // The handlers are matched to the members of SidebarActions by position, so this order
        // must follow the order of the struct. The names exist just for the log.
        SidebarActions actions {record("duplicate"), record("template"), record("newFolder"), record("delete"),
            record("restore"), record("deleteForever")};
        // The shortcut text is passed in and comes back in the empty state, as "Ctrl+N to start
        // one."
        auto sidebar = std::make_unique<SidebarView>(*m_fixture->store, actions, QStringLiteral("Ctrl+N"));
        // The clicks and the colour test aim at row rectangles, so the list needs a real size and
        // has to be shown.
        sidebar->resize(220, 500);
        sidebar->show();
        return sidebar;
    }

private slots:
    // QtTest uses one object for the whole run, so what a test leaves in the members would reach
    // the next one without this.
    void init()
    {
        m_fixture = std::make_unique<ShellFixture>();
        m_calls.clear();
    }

    void cleanup() { m_fixture.reset(); }

    void emptyStates_data()
    {
        QTest::addColumn<bool>("onlyTemplates");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no notebooks") << false << ""
                                      << "No notebooks yet.\nCtrl+N to start one.";
        // A template does not count as a notebook here: with nothing else in the store, the text
        // is that of an empty store.
        QTest::newRow("templates only") << true << ""
                                        << "No notebooks yet.\nCtrl+N to start one.";
        QTest::newRow("search text") << false << "rent"
                                     << "No notebooks match";
        // Two spaces already count as a search, even though nothing can be seen in the field. A
        // query trimmed before the check would give the "No notebooks yet" text instead.
        QTest::newRow("spaces only") << false << "  "
                                     << "No notebooks match";
    }

    void emptyStates()
    {
        QFETCH(bool, onlyTemplates);
        QFETCH(QString, query);
        QFETCH(QString, shown);
        if (onlyTemplates)
            m_fixture->add("Template")->setTemplate(true);
        auto sidebar = makeSidebar();
        sidebar->searchField()->setText(query);
        QCOMPARE(sidebar->emptyStateText(), shown);
    }

    // A match in Recently Deleted counts as a match although its section stays folded. "rent"
    // finds "Rent" whatever the case and drops "Fuel", so one header is left and the empty state
    // must stay away, or it would contradict that header.
    void deletedMatchesShowTheirSectionOnlyAndNoEmptyState()
    {
        m_fixture->add("Rent")->setDeletedAt(QDateTime::currentDateTimeUtc());
        m_fixture->add("Fuel");
        auto sidebar = makeSidebar();
        sidebar->searchField()->setText("rent");
        QCOMPARE(sidebar->sectionTitles(), QStringList({"Recently Deleted"}));
        QVERIFY(!sidebar->showsDeleted());
        QVERIFY(!sidebar->list()->topLevelItem(0)->isExpanded());
        QCOMPARE(sidebar->emptyStateText(), QString());
    }

    void headersFollowWhatIsThere()
    {
        Notebook* a = m_fixture->add("A");
        m_fixture->add("B");
        auto sidebar = makeSidebar();
        // With nothing but loose notebooks there is a single section, and its title is empty. The
        // name "Notebooks" appears once there is another section to tell it from.
        QCOMPARE(sidebar->sectionTitles(), QStringList({""}));

        a->setPinned(true);
        // Called directly so that the titles can be compared at once, without waiting for the
        // store's change to be read.
        sidebar->rebuild();
        QCOMPARE(sidebar->sectionTitles(), QStringList({"Pinned", "Notebooks"}));

        a->setPinned(false);
        const auto notebooks = m_fixture->store->notebooks();
        for (Notebook* notebook : notebooks)
            notebook->setFolder("Work & Play");
        sidebar->rebuild();
        // A header shows the folder's name as it is, with one ampersand; the menus have to double
        // it. No "Notebooks" section is left, since both notebooks are in the folder.
        QCOMPARE(sidebar->sectionTitles(), QStringList({"Work & Play"}));
    }

    void everyNotebookRowAndNoHeaderCarriesTheRowId()
    {
        m_fixture->add("Pinned")->setPinned(true);
        m_fixture->add("Live");
        m_fixture->add("Gone")->setDeletedAt(QDateTime::currentDateTimeUtc());
        auto sidebar = makeSidebar();
        sidebar->setShowsDeleted(true);
        QStringList rows;
        // The iterator gives a header before its children, so the list below also fixes the order
        // of the sections. "Pinned" appears twice on purpose, once as a header and once as a
        // notebook's title, and just the id tells the two apart.
        for (QTreeWidgetItemIterator it(sidebar->list()); *it; ++it) {
            const QString id = (*it)->data(0, SidebarRowDelegate::AccessibleIdRole).toString();
            rows.append((*it)->text(0) + u'=' + id);
        }
        QCOMPARE(rows,
            QStringList({"Pinned=", "Pinned=sidebar-notebook", "Notebooks=", "Live=sidebar-notebook",
                "Recently Deleted=", "Gone=sidebar-notebook"}));
    }

    void rebuildsKeepTheSelectionAndTheExpansionWithoutReportingAChoice()
    {
        Notebook* a = m_fixture->add("A", "", 3);
        Notebook* gone = m_fixture->add("Gone", "", 2);
        gone->setDeletedAt(QDateTime::currentDateTimeUtc());
        auto sidebar = makeSidebar();
        // The spy starts before setSelection(), so the count of zero at the end covers the
        // selection made by code as well as the rebuild.
        QSignalSpy chosen(sidebar.get(), &SidebarView::selectionChosen);
        sidebar->setSelection(a->id());
        sidebar->setShowsDeleted(true);

        m_fixture->add("New"); // a row above the selection
        a->setPinned(true); // the selection moves to another section
        // The store's changes are read on the next turn.
        AWAIT_COMPARE(sidebar->sectionTitles(), QStringList({"Pinned", "Notebooks", "Recently Deleted"}));
        // The row is looked up again by id, because a rebuild may have put another item in place
        // of the one from before.
        QCOMPARE(sidebar->list()->currentItem(), sidebar->rowFor(a->id()));
        QVERIFY(sidebar->rowFor(a->id())->isSelected());
        QVERIFY(sidebar->showsDeleted());
        QVERIFY(sidebar->rowFor(gone->id())->parent()->isExpanded());
        QCOMPARE(chosen.count(), 0);
    }

    void typingUpdatesTheRowWithoutRebuildingIt()
    {
        Notebook* a = m_fixture->add("A", "first");
        auto sidebar = makeSidebar();
        // Kept to compare after the changes: the same pointer afterwards means the row was updated
        // in place.
        QTreeWidgetItem* row = sidebar->rowFor(a->id());
        // The first line holds just spaces, so the preview has to pass over it and take "second
        // line".
        a->setText("  \nsecond line");
        a->setTitle("Renamed");
        AWAIT_COMPARE(sidebar->rowFor(a->id())->text(0), "Renamed");
        QCOMPARE(sidebar->rowFor(a->id()), row);
        // This role carries the preview. No second wait is needed, as text and title were both
        // changed before the wait for the title.
        QCOMPARE(row->data(0, Qt::UserRole + 1).toString(), "second line");
    }

    void choosingARowReportsIt()
    {
        m_fixture->add("A", "", 2);
        Notebook* b = m_fixture->add("B", "", 1);
        auto sidebar = makeSidebar();
        QSignalSpy chosen(sidebar.get(), &SidebarView::selectionChosen);
        QTreeWidgetItem* row = sidebar->rowFor(b->id());
        // An item view takes its mouse events on the viewport, and visualItemRect() gives viewport
        // coordinates, so the click is sent there and not to the list.
        QTest::mouseClick(
            sidebar->list()->viewport(), Qt::LeftButton, {}, sidebar->list()->visualItemRect(row).center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toLongLong(), b->id());

        // A right click opens the menu of its row and leaves the selection where it was.
        Notebook* a = m_fixture->store->notebooks().last();
        QTest::mouseClick(sidebar->list()->viewport(), Qt::RightButton, {},
            sidebar->list()->visualItemRect(sidebar->rowFor(a->id())).center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(sidebar->selection(), b->id());
    }

    void keysWalkEverySectionAndFoldRecentlyDeleted()
    {
        // The last argument puts the notebooks in order, a smaller number being newer. Here the
        // sections matter more: from the top the stops are Pinned one, Loose, Work notes and the
        // Recently Deleted header.
        Notebook* deleted = m_fixture->add("Gone", "", 4);
        deleted->setDeletedAt(QDateTime::currentDateTimeUtc());
        m_fixture->add("Work notes", "", 3)->setFolder("Work");
        Notebook* loose = m_fixture->add("Loose", "", 2);
        Notebook* pinned = m_fixture->add("Pinned one", "", 1);
        pinned->setPinned(true);
        auto sidebar = makeSidebar();
        QSignalSpy opened(sidebar.get(), &SidebarView::notebookOpened);
        sidebar->setSelection(pinned->id());
        sidebar->list()->setFocus();

        // What must hold after a key: the current row, the title of the selected notebook, and
        // whether Recently Deleted is open. The first two differ on the header, which can be
        // current but is no notebook, so the selection stays behind. From Gone, the first Left
        // goes up to the header with "Gone" still selected, and the second Left folds the section.
        struct Step {
            Qt::Key key;
            const char* current;
            const char* chosen;
            bool unfolded;
        };
        // Headers of sections that do not fold are passed over; the folding one is a stop of its own.
        const Step steps[] {
            {Qt::Key_Down, "Loose", "Loose", false},
            {Qt::Key_Down, "Work notes", "Work notes", false},
            {Qt::Key_Down, "Recently Deleted", "Work notes", false},
            {Qt::Key_Down, "Recently Deleted", "Work notes", false},
            {Qt::Key_Right, "Recently Deleted", "Work notes", true},
            {Qt::Key_Down, "Gone", "Gone", true},
            {Qt::Key_Left, "Recently Deleted", "Gone", true},
            {Qt::Key_Left, "Recently Deleted", "Gone", false},
            {Qt::Key_Return, "Recently Deleted", "Gone", true},
            {Qt::Key_Up, "Work notes", "Work notes", true},
            {Qt::Key_Home, "Pinned one", "Pinned one", true},
            {Qt::Key_End, "Gone", "Gone", true},
        };
        for (const Step& step : steps) {
            QTest::keyClick(sidebar->list(), step.key);
            // Names the key and the expected row in a failure, since the steps share the same
            // three checks.
            const QString where = QStringLiteral("after %1 to %2").arg(QKeySequence(step.key).toString(), step.current);
            QVERIFY2(currentRow(*sidebar) == step.current, qPrintable(where));
            QVERIFY2(m_fixture->store->notebook(sidebar->selection())->title() == step.chosen, qPrintable(where));
            QVERIFY2(sidebar->showsDeleted() == step.unfolded, qPrintable(where));
        }
        // Return was pressed once in the steps, on the header, where it unfolds the section and
        // must not report an opened notebook. End then left Gone as the current row, so the next
        // Return opens that one.
        QVERIFY(opened.isEmpty());
        QTest::keyClick(sidebar->list(), Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toLongLong(), deleted->id());
        QCOMPARE(loose->title(), "Loose");
    }

    void theKeysOpenTheCurrentRowsMenu_data()
    {
        QTest::addColumn<bool>("menuKey");
        QTest::newRow("Shift+F10") << false;
        QTest::newRow("Menu key") << true;
    }

    void theKeysOpenTheCurrentRowsMenu()
    {
        QFETCH(bool, menuKey);
        DesktopKeys::install();
        m_fixture->add("Live", "", 2);
        Notebook* gone = m_fixture->add("Gone", "", 1);
        gone->setDeletedAt(QDateTime::currentDateTimeUtc());
        auto sidebar = makeSidebar();
        sidebar->setShowsDeleted(true);
        sidebar->setSelection(gone->id());
        sidebar->list()->setFocus();
        if (menuKey) {
            // What Qt sends for the Menu key, wherever the pointer is.
            QContextMenuEvent event(
                QContextMenuEvent::Keyboard, QPoint(5, 5), sidebar->list()->mapToGlobal(QPoint(5, 5)));
            // The event's point is near the top of the list, while Gone is the fourth row down.
            // Getting Gone's menu shows that the current row decides, not the position.
            QApplication::sendEvent(sidebar->list(), &event);
        } else {
            QTest::keyClick(sidebar->list(), Qt::Key_F10, Qt::ShiftModifier);
        }
        // The menu has to be opened without a loop of its own; otherwise the key or event above
        // would not return before the menu closed, and there would be no popup to find here.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // It starts on its first item, so Return puts the notebook back at once.
        QCOMPARE(actionTexts(menu), QStringList({"Put Back", "Delete Now…"}));
        QCOMPARE(menu->activeAction(), menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(m_calls, QStringList {"restore:Gone"});
    }

    void escapeEmptiesTheSearchFirstThenGoesOn()
    {
        m_fixture->add("Budget");
        // Declared before the sidebar, so it is destroyed after it. The other way round the window
        // would delete the sidebar as its child and the unique_ptr would delete it again.
        EscapeCatcher window;
        auto sidebar = makeSidebar();
        sidebar->setParent(&window);
        // setParent() hides a widget, so the show() in makeSidebar() no longer counts.
        sidebar->show();
        window.show();
        // hasFocus() is true just in an active window, and the check after the Down key depends on
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClicks(sidebar->searchField(), "zz");
        QCOMPARE(sidebar->emptyStateText(), SidebarView::noMatchText);
        // The first Escape has text to clear and is used up by that; the second finds the field
        // empty and goes on to the window, so the count goes from 0 to 1.
        QTest::keyClick(sidebar->searchField(), Qt::Key_Escape);
        QCOMPARE(sidebar->searchField()->text(), "");
        QCOMPARE(window.escapes, 0);
        QTest::keyClick(sidebar->searchField(), Qt::Key_Escape);
        QCOMPARE(window.escapes, 1);
        // Down goes on from the search into the notebooks.
        QTest::keyClick(sidebar->searchField(), Qt::Key_Down);
        QVERIFY(sidebar->list()->hasFocus());
        QCOMPARE(currentRow(*sidebar), "Budget");
    }

    void theChosenRowShowsWhetherTheListHasTheKeys()
    {
        Notebook* chosen = m_fixture->add("Budget");
        auto sidebar = makeSidebar();
        QVERIFY(QTest::qWaitForWindowActive(sidebar.get()));
        sidebar->setSelection(chosen->id());
        // A point three pixels in from the top right corner of the row, meant to hit its
        // background and not the title. The rectangle is in viewport coordinates, and so is the
        // picture taken below.
        const QPoint inRow = sidebar->list()->visualItemRect(sidebar->rowFor(chosen->id())).topRight() + QPoint(-3, 3);
        // grab() paints the viewport there and then, so there is no need to wait for a repaint
        // after the focus moves.
        auto colourAt = [&] { return sidebar->list()->viewport()->grab().toImage().pixelColor(inRow); };
        sidebar->searchField()->setFocus();
        const QColor withoutKeys = colourAt();
        sidebar->list()->setFocus();
        const QColor withKeys = colourAt();
        QCOMPARE(withKeys, sidebar->palette().color(QPalette::Active, QPalette::Highlight));
        QVERIFY(withoutKeys != withKeys);
    }

    void folderMenus_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("items");
        // Menu texts double the ampersand, as a single one would mark the next letter as the
        // shortcut. The folders are in alphabetical order, and "No Folder" is left out because the
        // notebook is in none.
        QTest::newRow("a loose notebook: every folder")
            << "" << QStringList {"Home", "R&&D", "Work", "-", "New Folder…"};
        QTest::newRow("in Work: the others and No Folder")
            << "Work" << QStringList {"Home", "R&&D", "No Folder", "-", "New Folder…"};
    }

    void folderMenus()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, items);
        m_fixture->add("H")->setFolder("Home");
        m_fixture->add("W")->setFolder("Work");
        m_fixture->add("R")->setFolder("R&D");
        // No expected list has "Pinned only": a folder whose one notebook is pinned is not
        // offered.
        Notebook* pinnedOnly = m_fixture->add("P");
        pinnedOnly->setFolder("Pinned only");
        pinnedOnly->setPinned(true);
        Notebook* notebook = m_fixture->add("N");
        notebook->setFolder(folder);
        auto sidebar = makeSidebar();
        QMenu* menu = sidebar->contextMenu(notebook->id());
        QCOMPARE(actionTexts(menu),
            QStringList({"Pin", "Move to Folder", "-", "Duplicate", "Save as Template", "-", "Delete"}));
        QCOMPARE(actionTexts(actionNamed(menu, "Move to Folder")->menu()), items);

        actionNamed(menu, "R&&D")->trigger();
        // The folder gets its real name, not the doubled text of the menu item.
        QCOMPARE(notebook->folder(), "R&D");
        // The menu is asked for again after the change, and once more below, since its first item
        // reads "Pin" or "Unpin" by the state of the notebook at that time.
        sidebar->contextMenu(notebook->id())->actions().first()->trigger();
        QVERIFY(notebook->isPinned());
        QCOMPARE(actionTexts(sidebar->contextMenu(notebook->id())).first(), "Unpin");
    }

    void menuItemsReachTheActionsWithTheirNotebook()
    {
        Notebook* live = m_fixture->add("Live");
        Notebook* gone = m_fixture->add("Gone");
        gone->setDeletedAt(QDateTime::currentDateTimeUtc());
        auto sidebar = makeSidebar();
        QMenu* menu = sidebar->contextMenu(live->id());
        // These four go through the SidebarActions and so reach the log, while pinning and moving
        // to an existing folder change the notebook without an entry there.
        for (const char* item : {"Duplicate", "Save as Template", "New Folder…", "Delete"})
            actionNamed(menu, item)->trigger();
        QMenu* deletedMenu = sidebar->contextMenu(gone->id());
        QCOMPARE(actionTexts(deletedMenu), QStringList({"Put Back", "Delete Now…"}));
        for (QAction* action : deletedMenu->actions())
            action->trigger();
        QCOMPARE(m_calls,
            QStringList({"duplicate:Live", "template:Live", "newFolder:Live", "delete:Live", "restore:Gone",
                "deleteForever:Gone"}));
    }

    void aMenuWhoseNotebookWentElsewhereDoesNothing()
    {
        Notebook* notebook = m_fixture->add("Doomed");
        // Puts a "Work" item in the submenu, because the folders on offer come from the notebooks
        // themselves.
        m_fixture->add("Other")->setFolder("Work");
        auto sidebar = makeSidebar();
        // Read while the notebook still exists, because the checks after the removal need it.
        const qint64 id = notebook->id();
        QMenu* menu = sidebar->contextMenu(id);
        // popup() returns at once, unlike exec(), so the test can go on with the menu open.
        menu->popup(QPoint(10, 10));
        // Another window deletes it for good while the menu is open.
        m_fixture->store->remove(notebook);
        AWAIT_COMPARE(sidebar->rowFor(id), nullptr);
        // The handlers in the log read the notebook's title, so a call with the removed one would
        // already be wrong. "Pin" and "Work" write no entry; for them it counts that triggering
        // does nothing at all.
        for (const char* item : {"Pin", "Work", "New Folder…", "Duplicate", "Save as Template", "Delete"})
            actionNamed(menu, item)->trigger();
        QCOMPARE(m_calls, QStringList());
        QCOMPARE(sidebar->contextMenu(id), nullptr);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so its moc code is included after it. The
// widgets need the QApplication that QTEST_MAIN makes.
QTEST_MAIN(TestSidebarView)
#include "TestSidebarView.moc"
