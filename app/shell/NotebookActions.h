#pragma once

#include <functional>

#include "export/ExportFormat.h"

// What a notebook window offers its menus and its palette: closures bound to that window's operations, rebuilt
// from its state whenever that changes. A copy is a plain value; every closure runs on the GUI thread.
struct NotebookActions {
    // The window shows a notebook.
    bool hasNotebook = false;
    std::function<void()> newNotebook;
    std::function<void()> showPalette;
    std::function<void(ExportFormat)> exportAs;
    std::function<void()> copyAsMarkdown;
    std::function<void()> copyLineResult;
    std::function<void()> rename;
    std::function<void()> deleteNotebook;
    std::function<void()> selectNext;
    std::function<void()> selectPrevious;
    std::function<void()> focusEditor;
    std::function<void()> refreshRates;
    std::function<void()> importFile;
    std::function<void()> printNotebook;
    std::function<void()> toggleChart;
    std::function<void()> showExamples;
    std::function<void()> duplicate;
    std::function<void()> saveAsTemplate;
    std::function<void(int)> stepNumber;
};

// When a menu item may run: always; while a notebook window has the focus; while that window shows a notebook.
enum class EnableRule { Always, Window, Notebook };

// Whether an item under `rule` is enabled, given the record of the notebook window in front (null when none is).
inline bool isEnabled(EnableRule rule, const NotebookActions* actions)
{
    switch (rule) {
    case EnableRule::Always:
        return true;
    case EnableRule::Window:
        return actions != nullptr;
    case EnableRule::Notebook:
        return actions != nullptr && actions->hasNotebook;
    }
    return false;
}
