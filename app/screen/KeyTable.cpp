/*
 * Maps each command to its key sequences through a single switch, with fixed keys for the
 * application's own commands and Qt's platform bindings for the editing ones. The order within a
 * list matters, because shortcutText() shows the first sequence and leaves out the rest.
 */
#include "screen/KeyTable.h"

namespace KeyTable {

QList<QKeySequence> sequences(Command command)
{
    using Seq = QKeySequence;
    // There is no default case, so a compiler that warns about unhandled enumerators points out a
    // new Command without keys.
    switch (command) {
    case Command::NewNotebook:
        return {Seq(Qt::CTRL | Qt::Key_N)};
    case Command::CommandPalette:
        return {Seq(Qt::CTRL | Qt::Key_K)};
    case Command::Import:
        return {Seq(Qt::CTRL | Qt::SHIFT | Qt::Key_I)};
    case Command::ExportMarkdown:
        return {Seq(Qt::CTRL | Qt::SHIFT | Qt::Key_E)};
    case Command::CopyAsMarkdown:
        // Alt sets this apart from CopyLineResult, which has Ctrl+Shift+C.
        return {Seq(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_C)};
    case Command::Print:
        return {Seq(Qt::CTRL | Qt::Key_P)};
    case Command::ToggleChart:
        return {Seq(Qt::CTRL | Qt::ALT | Qt::Key_G)};
    case Command::BiggerText:
        // "+" needs Shift on most layouts, so the unshifted key beside it does the same.
        return {Seq(Qt::CTRL | Qt::Key_Plus), Seq(Qt::CTRL | Qt::Key_Equal)};
    case Command::SmallerText:
        return {Seq(Qt::CTRL | Qt::Key_Minus)};
    case Command::Examples:
        // Only the slash with Shift: adding Ctrl+? as well would make the two ambiguous.
        return {Seq(Qt::CTRL | Qt::SHIFT | Qt::Key_Slash)};
    case Command::IncreaseNumber:
        // The same arrows with Alt added switch notebooks, so the two pairs differ by that
        // modifier alone.
        return {Seq(Qt::CTRL | Qt::Key_Up)};
    case Command::DecreaseNumber:
        return {Seq(Qt::CTRL | Qt::Key_Down)};
    case Command::CopyLineResult:
        return {Seq(Qt::CTRL | Qt::SHIFT | Qt::Key_C)};
    case Command::Rename:
        return {Seq(Qt::CTRL | Qt::SHIFT | Qt::Key_R)};
    case Command::Duplicate:
        return {Seq(Qt::CTRL | Qt::SHIFT | Qt::Key_D)};
    case Command::EditLines:
        return {Seq(Qt::CTRL | Qt::Key_L)};
    case Command::NextNotebook:
        // Desktops often take Ctrl+Alt with the arrows for themselves; the page keys always reach us.
        return {Seq(Qt::CTRL | Qt::ALT | Qt::Key_Down), Seq(Qt::CTRL | Qt::Key_PageDown)};
    case Command::PreviousNotebook:
        return {Seq(Qt::CTRL | Qt::ALT | Qt::Key_Up), Seq(Qt::CTRL | Qt::Key_PageUp)};
    case Command::DeleteNotebook:
        return {Seq(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)};
    case Command::Find:
        return {Seq(Qt::CTRL | Qt::Key_F)};
    case Command::Settings:
        return {Seq(Qt::CTRL | Qt::Key_Comma)};
    case Command::CloseWindow:
        return {Seq(Qt::CTRL | Qt::Key_W)};
    case Command::Quit:
        return {Seq(Qt::CTRL | Qt::Key_Q)};
    // The editing keys follow the desktop's own conventions.
    case Command::Undo:
        // The platform decides how many sequences come back and in which order, so the text shown
        // for these commands can differ between desktops.
        return Seq::keyBindings(Seq::Undo);
    case Command::Redo:
        return Seq::keyBindings(Seq::Redo);
    case Command::Cut:
        return Seq::keyBindings(Seq::Cut);
    case Command::Copy:
        return Seq::keyBindings(Seq::Copy);
    case Command::Paste:
        return Seq::keyBindings(Seq::Paste);
    case Command::SelectAll:
        return Seq::keyBindings(Seq::SelectAll);
    case Command::QuickCalculator:
        // BiggerText has Ctrl+=, so Alt is what keeps the two apart.
        return {Seq(Qt::CTRL | Qt::ALT | Qt::Key_Equal)};
    }
    // Reached only by a value that has no case above.
    return {};
}

QString shortcutText(Command command)
{
    const QList<QKeySequence> keys = sequences(command);
    // first() must not be called on an empty list, hence the test. BiggerText shows its plus key,
    // never the equals key that also works.
    return keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::NativeText);
}

} // namespace KeyTable
