#include "shell/SidebarView.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "shell/SidebarRowDelegate.h"
#include "tests/shell/ShellFixture.h"

namespace {

QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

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

} // namespace

class TestSidebarView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture> m_fixture;
    QList<QString> m_calls;

    std::unique_ptr<SidebarView> makeSidebar()
    {
        auto record = [this](const char* name) {
            return [this, name](
                       Notebook* notebook) { m_calls.append(QString::fromLatin1(name) + ":" + notebook->title()); };
        };
        SidebarActions actions {record("duplicate"), record("template"), record("newFolder"), record("delete"),
            record("restore"), record("deleteForever")};
        auto sidebar = std::make_unique<SidebarView>(*m_fixture->store, actions, QStringLiteral("Ctrl+N"));
        sidebar->resize(220, 500);
        sidebar->show();
        return sidebar;
    }

private slots:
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
        QTest::newRow("templates only") << true << ""
                                        << "No notebooks yet.\nCtrl+N to start one.";
        QTest::newRow("search text") << false << "rent"
                                     << "No notebooks match";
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
        QCOMPARE(sidebar->sectionTitles(), QStringList({""}));

        a->setPinned(true);
        sidebar->rebuild();
        QCOMPARE(sidebar->sectionTitles(), QStringList({"Pinned", "Notebooks"}));

        a->setPinned(false);
        const auto notebooks = m_fixture->store->notebooks();
        for (Notebook* notebook : notebooks)
            notebook->setFolder("Work & Play");
        sidebar->rebuild();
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
        QSignalSpy chosen(sidebar.get(), &SidebarView::selectionChosen);
        sidebar->setSelection(a->id());
        sidebar->setShowsDeleted(true);

        m_fixture->add("New"); // a row above the selection
        a->setPinned(true); // the selection moves to another section
        // The store's changes are read on the next turn.
        QTRY_COMPARE(sidebar->sectionTitles(), QStringList({"Pinned", "Notebooks", "Recently Deleted"}));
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
        QTreeWidgetItem* row = sidebar->rowFor(a->id());
        a->setText("  \nsecond line");
        a->setTitle("Renamed");
        QTRY_COMPARE(sidebar->rowFor(a->id())->text(0), "Renamed");
        QCOMPARE(sidebar->rowFor(a->id()), row);
        QCOMPARE(row->data(0, Qt::UserRole + 1).toString(), "second line");
    }

    void choosingARowReportsIt()
    {
        m_fixture->add("A", "", 2);
        Notebook* b = m_fixture->add("B", "", 1);
        auto sidebar = makeSidebar();
        QSignalSpy chosen(sidebar.get(), &SidebarView::selectionChosen);
        QTreeWidgetItem* row = sidebar->rowFor(b->id());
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

    void folderMenus_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("items");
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
        QCOMPARE(notebook->folder(), "R&D");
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
        m_fixture->add("Other")->setFolder("Work");
        auto sidebar = makeSidebar();
        const qint64 id = notebook->id();
        QMenu* menu = sidebar->contextMenu(id);
        menu->popup(QPoint(10, 10));
        // Another window deletes it for good while the menu is open.
        m_fixture->store->remove(notebook);
        QTRY_COMPARE(sidebar->rowFor(id), nullptr);
        for (const char* item : {"Pin", "Work", "New Folder…", "Duplicate", "Save as Template", "Delete"})
            actionNamed(menu, item)->trigger();
        QCOMPARE(m_calls, QStringList());
        QCOMPARE(sidebar->contextMenu(id), nullptr);
    }
};

QTEST_MAIN(TestSidebarView)
#include "TestSidebarView.moc"
