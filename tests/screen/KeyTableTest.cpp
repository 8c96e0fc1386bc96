#include "screen/KeyTable.h"

#include <gtest/gtest.h>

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
