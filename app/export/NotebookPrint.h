#pragma once

#include <QtGlobal>

class AppSettings;
class Notebook;
class NotebookPages;
class NotebookSession;
class QPrinter;
class QWidget;

// Printing a notebook: the pages of its PDF export, drawn again on the printer.
namespace NotebookPrint {

// Once the session has finished the jobs queued before, lays the notebook out and shows the print dialog on
// `window`; prints when the user accepts. Returns at once. Nothing is shown when the notebook or the window is
// gone by then, or when the session has no output (the engine never started).
void present(QWidget* window, Notebook* notebook, NotebookSession& session, const AppSettings& settings);

// Paints the pages on the printer's paper, from its top-left corner, scaled down to fit when the paper is smaller
// than the pages and never scaled up or turned. False when the printer would not start or turn a page.
bool print(QPrinter& printer, const NotebookPages& pages);

} // namespace NotebookPrint
