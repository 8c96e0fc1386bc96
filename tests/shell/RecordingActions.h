/*
 * Lets a test see which notebook action was triggered, in what order and with what argument,
 * without any real notebook behind it. The closures write into the caller's list, which must
 * outlive the returned record and its copies.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "shell/NotebookActions.h"

// A record whose every closure notes its name, and its argument, in `calls`.
inline NotebookActions recordingActions(bool hasNotebook, QStringList& calls)
{
    // The name is kept as a bare pointer, so pass string literals only.
    auto note = [&calls](const char* name) { return [&calls, name] { calls.append(QString::fromLatin1(name)); }; };
    NotebookActions actions;
    actions.hasNotebook = hasNotebook;
    actions.newNotebook = note("newNotebook");
    actions.showPalette = note("showPalette");
    // The format is noted as its enum number, so reordering ExportFormat changes the expected
    // text.
    actions.exportAs = [&calls](ExportFormat format) { calls.append(QStringLiteral("export %1").arg(int(format))); };
    actions.copyAsMarkdown = note("copyAsMarkdown");
    actions.copyLineResult = note("copyLineResult");
    actions.rename = note("rename");
    actions.deleteNotebook = note("deleteNotebook");
    actions.selectNext = note("selectNext");
    actions.selectPrevious = note("selectPrevious");
    actions.focusEditor = note("focusEditor");
    actions.refreshRates = note("refreshRates");
    actions.importFile = note("importFile");
    actions.printNotebook = note("printNotebook");
    actions.toggleChart = note("toggleChart");
    actions.showExamples = note("showExamples");
    actions.duplicate = note("duplicate");
    actions.saveAsTemplate = note("saveAsTemplate");
    // Keeps the sign: -1 is noted as "step -1".
    actions.stepNumber = [&calls](int steps) { calls.append(QStringLiteral("step %1").arg(steps)); };
    return actions;
}
