#pragma once

#include "export/ExportFormat.h"

#include <QString>

class AppSettings;
class Notebook;
class NotebookSession;
class QWidget;

// The export panel of a window: once the session has caught up with the notebook, asks where to save it in the
// chosen format and writes it there, telling the user "Couldn't export" when that fails.
namespace ExportSheet {

// Returns at once. Nothing is shown when the notebook or the window is gone by the time the session has finished
// the jobs queued before, or when the session has no output then (the engine never started).
void present(
    QWidget* window, Notebook* notebook, NotebookSession& session, const AppSettings& settings, ExportFormat format);

// The message a failed export shows on `window`, with the system's reason when it gives one.
void showFailure(QWidget* window, const QString& reason);

} // namespace ExportSheet
