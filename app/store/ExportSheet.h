#pragma once

#include "store/ExportFormat.h"

#include <QString>

class AppSettings;
class Notebook;
class NotebookSession;
class QWidget;

// The export panel of a window: once the session has caught up with the notebook, asks where to save it in the
// chosen format and writes it there, telling the user "Couldn't export" when that fails.
namespace ExportSheet {

// A file name without extension: the notebook's display title made safe to save under ("/", NUL and other
// control characters become "-", no leading dots, at most maxFileNameBytes), "Untitled" when nothing is left,
// and "Notebook" without a notebook.
QString suggestedFileName(const Notebook* notebook);

// Leaves room for the extension within the 255 bytes a Linux file name may take.
constexpr qsizetype maxFileNameBytes = 200;

// Returns at once. Nothing is shown when the notebook or the window is gone by the time the session has finished
// the jobs queued before, or when the session has no output then (the engine never started).
void present(
    QWidget* window, Notebook* notebook, NotebookSession& session, const AppSettings& settings, ExportFormat format);

// The message a failed export shows on `window`, with the system's reason when it gives one.
void showFailure(QWidget* window, const QString& reason);

} // namespace ExportSheet
