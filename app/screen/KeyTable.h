#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The one table of the notebook commands' keys. Menus, palette rows, tooltips and the tour's texts all take their
// keys and the text that names them from here, so what the app says and what the keys do cannot drift apart.
namespace KeyTable {

enum class Command {
    NewNotebook,
    CommandPalette,
    Import,
    ExportMarkdown,
    CopyAsMarkdown,
    Print,
    ToggleChart,
    BiggerText,
    SmallerText,
    Examples,
    IncreaseNumber,
    DecreaseNumber,
    CopyLineResult,
    Rename,
    Duplicate,
    EditLines,
    NextNotebook,
    PreviousNotebook,
    DeleteNotebook,
    // What a window adds on this desktop beside the notebook commands.
    Find,
    Settings,
    CloseWindow,
    Quit,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    // The desktop-wide key of the quick calculator; it never reaches a window.
    QuickCalculator,
};

// Every key sequence that runs the command, the one to show first; empty for a command without keys. The editing
// commands (Undo to Select All) take the desktop's own keys, which need the running application.
QList<QKeySequence> sequences(Command command);

// The first sequence as this desktop writes it ("Ctrl+N"); empty for a command without keys.
QString shortcutText(Command command);

} // namespace KeyTable
