#pragma once

// Where the keys go after each change of what a notebook window shows. Every path that changes it asks this one
// table, so typing lands where the person is looking: on the notebook they chose, in the list they are walking,
// in the title of the notebook they just made.
namespace FocusRules {

enum class Change {
    // The window came on screen with its first notebook.
    Appeared,
    // A notebook chosen with a click in the sidebar, or Return on its row.
    OpenedFromSidebar,
    // A notebook chosen by walking the sidebar with the arrow keys.
    WalkedInSidebar,
    // An "Open notebook" entry of the command palette.
    OpenedFromPalette,
    // Next Notebook or Previous Notebook.
    NextOrPrevious,
    NewNotebook,
    Rename,
    // A notebook put back from Recently Deleted.
    PutBack,
    // The shown notebook went away; the one after it shows.
    Deleted,
    Imported,
    Duplicated,
    TemplateApplied,
    // The tour's card went away while it held the keys (Done, Skip tour, Escape).
    TourClosed,
    // Return in the title field.
    TitleSubmitted,
    // The Edit Lines command.
    EditLines,
};

enum class Target {
    // The shown notebook as it asks for the keys: its title while both title and text are empty, else its editor.
    // Without a notebook, the button that makes one.
    Notebook,
    Title,
    Editor,
    // The focus stays in the sidebar's list.
    SidebarList,
};

Target after(Change change);

} // namespace FocusRules
