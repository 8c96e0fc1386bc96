#pragma once

#include <QString>

#include <functional>
#include <optional>

// One row of the command palette. The shortcut is only the text shown at its right; the keys belong to the menus.
struct PaletteCommand {
    // Unique within one list.
    QString id;
    QString title;
    std::optional<QString> subtitle;
    // The name of the symbol drawn before the title.
    QString symbol;
    std::optional<QString> shortcut;
    std::function<void()> run;
};
