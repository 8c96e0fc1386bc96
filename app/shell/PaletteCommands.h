#pragma once

#include <QList>

#include <functional>

#include "shell/NotebookActions.h"
#include "shell/PaletteCommand.h"

class Notebook;

// The palette's list for one window: "New Notebook" and "Import…"; while the window shows a notebook, its fifteen
// commands; then one "Open notebook" entry per notebook of `order` (the sidebar's order) other than the one shown.
// Entries hold notebooks by id ("open-" and the id), so a command run after its notebook has gone does nothing
// worse than `open` looking up a missing id.
QList<PaletteCommand> paletteCommands(const NotebookActions& actions, const QList<Notebook*>& order, qint64 selection,
    const std::function<void(qint64 id)>& open, const std::function<void()>& showTour);
