#include "screen/KeyTable.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHash>

#include <vector>

#include "tests/screen/QtPrinters.h"

using Command = KeyTable::Command;

namespace {

// Every command but the editing ones (Undo to Select All), which take the desktop's own keys.
std::vector<Command> ownKeys()
{
    std::vector<Command> commands;
    for (int command = int(Command::NewNotebook); command <= int(Command::QuickCalculator); ++command) {
        if (command < int(Command::Undo) || command > int(Command::SelectAll))
            commands.push_back(Command(command));
    }
    return commands;
}

} // namespace

// What a menu, a tooltip or the palette shows is the key that runs the command, in this desktop's words: read
// back, it is the first key again, and no Mac glyph is in it.
TEST(KeyTable, TheShownTextIsTheFirstKeyInThisDesktopsWords)
{
    for (Command command : ownKeys()) {
        SCOPED_TRACE(int(command));
        const QList<QKeySequence> keys = KeyTable::sequences(command);
        ASSERT_FALSE(keys.isEmpty());
        const QString shown = KeyTable::shortcutText(command);
        EXPECT_EQ(QKeySequence::fromString(shown, QKeySequence::NativeText), keys.first()) << shown.toStdString();
        for (QChar glyph : QStringLiteral("\u2318\u2325\u21E7\u2303"))
            EXPECT_FALSE(shown.contains(glyph)) << shown.toStdString();
    }
}

// Every key of the app's own holds Ctrl, so typing a sum in the editor never runs a command.
TEST(KeyTable, EveryKeyHoldsCtrl)
{
    for (Command command : ownKeys()) {
        for (const QKeySequence& keys : KeyTable::sequences(command)) {
            SCOPED_TRACE(keys.toString().toStdString());
            EXPECT_EQ(keys.count(), 1);
            EXPECT_TRUE(keys[0].keyboardModifiers().testFlag(Qt::ControlModifier));
        }
    }
}

// Two items bound to one key would both fall silent: Qt runs neither of an ambiguous pair.
TEST(KeyTable, NoKeyRunsTwoCommands)
{
    // The editing keys are the desktop's, which only a running application can tell.
    int argc = 1;
    char name[] = "KeyTableTest";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    QHash<QKeySequence, int> owners;
    for (int command = int(Command::NewNotebook); command <= int(Command::QuickCalculator); ++command) {
        for (const QKeySequence& keys : KeyTable::sequences(Command(command))) {
            SCOPED_TRACE(keys.toString().toStdString());
            EXPECT_FALSE(owners.contains(keys)) << "also command " << owners.value(keys);
            owners.insert(keys, command);
        }
    }
}
