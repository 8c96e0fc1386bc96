#pragma once

#include <QList>
#include <QString>

class Notebook;

// The sidebar's grouping of notebooks, each list in the order the notebooks were given.
struct SidebarSections {
    struct Group {
        QString folder;
        QList<Notebook*> notebooks;
        bool operator==(const Group&) const = default;
    };

    // Live and pinned, whatever their folder.
    QList<Notebook*> pinned;
    // Live, unpinned and in no folder.
    QList<Notebook*> loose;
    // Live and unpinned, one group per folder name (compared exactly), in the localized order of the names.
    QList<Group> groups;
    // In Recently Deleted.
    QList<Notebook*> deleted;

    bool operator==(const SidebarSections&) const = default;
};
