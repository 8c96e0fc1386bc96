#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

#include <unicode/locid.h>

#include "shell/SidebarSections.h"

class Notebook;
class NotebookStore;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// What the sidebar's menus ask the window to do with a notebook; each gets the live record the menu was opened on.
struct SidebarActions {
    std::function<void(Notebook*)> duplicate;
    std::function<void(Notebook*)> saveAsTemplate;
    std::function<void(Notebook*)> moveToNewFolder;
    std::function<void(Notebook*)> deleteNotebook;
    std::function<void(Notebook*)> restore;
    std::function<void(Notebook*)> deleteForever;
};

// The left column of a notebook window: a search field over the notebooks of the store in sections (Pinned,
// Notebooks, one per folder, and Recently Deleted, collapsed at first), each row the title over a preview line, with
// a menu per row. Pinning and moving to an existing folder it does itself; everything else goes through the
// actions. It knows notebooks by id only, so a row or an open menu never outlives its record: a record gone by the
// time it is used is left alone.
class SidebarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 180;
    static constexpr int idealColumnWidth = 220;
    static constexpr int maximumColumnWidth = 320;

    inline static const QString noNotebooksText
        = QStringLiteral(QT_TRANSLATE_NOOP("SidebarView", "No notebooks yet.\n%1 to start one."));
    inline static const QString noMatchText = QStringLiteral(QT_TRANSLATE_NOOP("SidebarView", "No notebooks match"));

    // The grouping of `notebooks` (every notebook of the store, in the store's order) under the search text
    // `query`: templates never; the rest when the trimmed query is empty or found, case ignored, in the title or
    // the text. Pure: no widget is involved.
    static SidebarSections sections(
        const QList<Notebook*>& notebooks, const QString& query, const icu::Locale& locale = icu::Locale::getDefault());
    // Pinned, then loose, then each folder's notebooks in folder order; never the deleted ones.
    static QList<Notebook*> visibleOrder(const SidebarSections& sections);
    static std::map<QString, QList<Notebook*>> groupByFolder(const QList<Notebook*>& notebooks);
    // The folders "Move to Folder" offers: those with a section when nothing is searched for.
    static QStringList folderList(
        const QList<Notebook*>& notebooks, const icu::Locale& locale = icu::Locale::getDefault());

    // `newNotebookKeys` names the keys of New Notebook in the empty state.
    SidebarView(
        NotebookStore& store, SidebarActions actions, const QString& newNotebookKeys, QWidget* parent = nullptr);

    // Shows `id` as chosen (0: nothing) without reporting it back.
    void setSelection(qint64 id);
    qint64 selection() const { return m_selection; }

    QLineEdit* searchField() const { return m_search; }
    QTreeWidget* list() const { return m_tree; }
    bool showsDeleted() const { return m_showsDeleted; }
    void setShowsDeleted(bool shows);

    // Reads the store again now rather than on the next turn of the event loop.
    void rebuild();

    // The row of a notebook; null when it is not shown.
    QTreeWidgetItem* rowFor(qint64 id) const;
    // The section titles shown, in order ("" for the loose notebooks when they stand without a header).
    QStringList sectionTitles() const;
    // The notebooks of the rows, in the order shown (collapsed ones included).
    QList<qint64> shownIds() const;
    // The empty-state text while it shows, else empty.
    QString emptyStateText() const;

    // The menu of the row of `id`, made now and owned by the sidebar (it goes when closed); null when no such
    // notebook exists.
    QMenu* contextMenu(qint64 id);

signals:
    // The user moved to the row of a notebook: with a click, or walking the list with the keys.
    void selectionChosen(qint64 id);
    // The user opened the notebook of a row: clicked it, or pressed Return on it.
    void notebookOpened(qint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        // Header title, or empty for a row.
        QString header;
        qint64 id = 0;
        bool isHeader = false;
        bool operator==(const Entry&) const = default;
    };

    void scheduleRebuild();
    void populate(const QList<Entry>& layout);
    void updateEmptyState(const SidebarSections& sections);
    void placeEmptyState();
    void selectionChangedByUser();
    void itemClicked(QTreeWidgetItem* item);
    void showContextMenu(const QPoint& position);
    // The keys of the list: Up and Down walk every section (stopping on the folding header), Left and Right fold
    // and unfold it, Return opens a notebook or folds the header. True when the key was taken.
    bool listKey(const QKeyEvent& key);
    // The rows the keys stop at, in order: every shown notebook and the header that folds.
    QList<QTreeWidgetItem*> keyStops() const;
    void moveTo(QTreeWidgetItem* item);
    void addFolderMenu(QMenu* menu, qint64 id);
    // Runs `action` on the record of `id` when it still exists.
    std::function<void()> onRecord(qint64 id, std::function<void(Notebook*)> action);

    NotebookStore& m_store;
    SidebarActions m_actions;
    QString m_newNotebookKeys;
    qint64 m_selection = 0;
    bool m_showsDeleted = false;
    QList<Entry> m_layout;
    QTimer m_rebuildTimer;

    QLineEdit* m_search;
    QTreeWidget* m_tree;
    QLabel* m_emptyState;
};
