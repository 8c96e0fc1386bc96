/*
 * Filters the store's notebooks by the search text and puts each one that is left in exactly one
 * list. The foldered ones pass through groupByFolder() and come out as sorted groups. folderList()
 * is read off the same result, so the folder menu follows the same rules as the rows.
 */
#include "shell/SidebarSections.h"

#include "shell/LocalizedText.h"
#include "shell/SidebarView.h"
#include "store/Notebook.h"

#include <algorithm>

SidebarSections SidebarView::sections(
    const QList<Notebook*>& notebooks, const QString& query, const icu::Locale& locale)
{
    const QString needle = Notebook::trimSpacesAndTabs(query);
    auto matches = [&](const Notebook& notebook) {
        return needle.isEmpty() || LocalizedText::caseInsensitiveContains(notebook.title(), needle, locale)
            || LocalizedText::caseInsensitiveContains(notebook.text(), needle, locale);
    };

    SidebarSections sections;
    QList<Notebook*> foldered;
    for (Notebook* notebook : notebooks) {
        if (notebook->isTemplate() || !matches(*notebook))
            continue;
        // The order of these tests is the precedence: a deleted notebook that is also pinned lands
        // only in deleted, and a pinned one in a folder only in pinned.
        if (notebook->isDeleted())
            sections.deleted.append(notebook);
        else if (notebook->isPinned())
            sections.pinned.append(notebook);
        else if (notebook->folder().isEmpty())
            sections.loose.append(notebook);
        else
            foldered.append(notebook);
    }

    // The temporary map lives until the loop ends, so its lists can be moved out of it.
    for (auto& [folder, members] : groupByFolder(foldered))
        sections.groups.append({folder, std::move(members)});
    // The map's plain QString order puts "Zoo" before "apple"; this puts the locale's order in its
    // place.
    std::sort(sections.groups.begin(), sections.groups.end(),
        [&](const SidebarSections::Group& a, const SidebarSections::Group& b) {
            return LocalizedText::standardLess(a.folder, b.folder, locale);
        });
    return sections;
}

QList<Notebook*> SidebarView::visibleOrder(const SidebarSections& sections)
{
    QList<Notebook*> order = sections.pinned + sections.loose;
    for (const auto& group : sections.groups)
        order += group.notebooks;
    return order;
}

std::map<QString, QList<Notebook*>> SidebarView::groupByFolder(const QList<Notebook*>& notebooks)
{
    std::map<QString, QList<Notebook*>> groups;
    for (Notebook* notebook : notebooks)
        groups[notebook->folder()].append(notebook);
    return groups;
}

QStringList SidebarView::folderList(const QList<Notebook*>& notebooks, const icu::Locale& locale)
{
    QStringList folders;
    // A folder whose notebooks are all pinned, deleted or templates forms no group, so it is not
    // listed.
    for (const auto& group : sections(notebooks, QString(), locale).groups)
        folders.append(group.folder);
    return folders;
}
