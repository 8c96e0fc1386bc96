#include "screen/FocusRules.h"

namespace FocusRules {

Target after(Change change)
{
    switch (change) {
    case Change::WalkedInSidebar:
        // Walking the list goes on from where it is; Return or a click opens the notebook.
        return Target::SidebarList;
    case Change::NewNotebook:
    case Change::Rename:
        return Target::Title;
    case Change::TemplateApplied:
    case Change::TitleSubmitted:
    case Change::EditLines:
        return Target::Editor;
    case Change::Appeared:
    case Change::OpenedFromSidebar:
    case Change::OpenedFromPalette:
    case Change::NextOrPrevious:
    case Change::PutBack:
    case Change::Deleted:
    case Change::Imported:
    case Change::Duplicated:
    case Change::TourClosed:
        return Target::Notebook;
    }
    return Target::Notebook;
}

} // namespace FocusRules
