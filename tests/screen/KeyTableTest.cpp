#include "screen/KeyTable.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHash>

#include "tests/screen/QtPrinters.h"

using Command = KeyTable::Command;

TEST(KeyTable, ShortcutsReadAsThisDesktopWritesThem)
{
    EXPECT_EQ(KeyTable::shortcutText(Command::NewNotebook), "Ctrl+N");
    EXPECT_EQ(KeyTable::shortcutText(Command::CommandPalette), "Ctrl+K");
    EXPECT_EQ(KeyTable::shortcutText(Command::CopyAsMarkdown), "Ctrl+Alt+Shift+C");
}

TEST(KeyTable, CommandsWithTwoKeysShowTheFirst)
{
    EXPECT_EQ(KeyTable::sequences(Command::BiggerText),
        QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
    EXPECT_EQ(KeyTable::shortcutText(Command::NextNotebook), "Ctrl+Alt+Down");
    EXPECT_EQ(KeyTable::sequences(Command::NextNotebook).size(), 2);
}

TEST(KeyTable, TheWindowsOwnKeysAreThisDesktops)
{
    EXPECT_EQ(KeyTable::shortcutText(Command::Settings), "Ctrl+,");
    EXPECT_EQ(KeyTable::shortcutText(Command::CloseWindow), "Ctrl+W");
    EXPECT_EQ(KeyTable::shortcutText(Command::Quit), "Ctrl+Q");
    EXPECT_EQ(KeyTable::shortcutText(Command::Find), "Ctrl+F");
    EXPECT_EQ(KeyTable::shortcutText(Command::QuickCalculator), "Ctrl+Alt+=");
    EXPECT_EQ(KeyTable::sequences(Command::Examples),
        QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Slash)}));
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
