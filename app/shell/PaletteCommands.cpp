/*
 * Builds the flat list of entries that the command palette searches and shows. The two general
 * commands come first, then those that act on the shown notebook, then one entry for each other
 * notebook, and an empty query keeps this order. Each entry holds its own copies of its texts and
 * closures rather than references to the arguments, and nothing runs until an entry's `run` is
 * called.
 */
#include "shell/PaletteCommands.h"

#include <QCoreApplication>

#include "screen/KeyTable.h"
#include "store/Notebook.h"

namespace {

using Command = KeyTable::Command;

// The palette's own texts, translated in one context.
struct Texts {
    // Gives the struct a static tr() without making it a QObject. Translations are looked up under
    // this context name, so renaming it here alone would lose them.
    Q_DECLARE_TR_FUNCTIONS(PaletteCommands)
};

std::optional<QString> keys(Command command)
{
    return KeyTable::shortcutText(command);
}

} // namespace

QList<PaletteCommand> paletteCommands(const NotebookActions& actions, const QList<Notebook*>& order, qint64 selection,
    const std::function<void(qint64 id)>& open, const std::function<void()>& showTour)
{
    QList<PaletteCommand> commands;
    // Two general commands plus the fifteen that need a notebook. The sum is an upper bound: with
    // a notebook shown and 5 in `order`, 22 places are reserved but 21 used, since the shown one
    // is skipped.
    commands.reserve(17 + order.size());
    // Leaves the subtitle unset, so these rows are a single line high. Ids and symbol names are
    // read as Latin-1; only the titles go through translation.
    auto add = [&commands](const char* id, const QString& title, const char* symbol, std::optional<QString> shortcut,
                   std::function<void()> run) {
        commands.append({QString::fromLatin1(id), title, std::nullopt, QString::fromLatin1(symbol), std::move(shortcut),
            std::move(run)});
    };
    // The inner closure copies the export function and the format, so it stays valid after
    // `actions` has gone; capturing `actions` itself there would leave a dangling reference.
    auto exportAs = [&actions](ExportFormat format) { return [run = actions.exportAs, format] { run(format); }; };

    add("new", Texts::tr("New Notebook"), "plus", keys(Command::NewNotebook), actions.newNotebook);
    add("import", Texts::tr("Import…"), "square.and.arrow.down", keys(Command::Import), actions.importFile);
    if (actions.hasNotebook) {
        add("chart", Texts::tr("Show or Hide Chart"), "chart.bar.xaxis", keys(Command::ToggleChart),
            actions.toggleChart);
        add("examples", Texts::tr("Examples"), "questionmark.circle", keys(Command::Examples), actions.showExamples);
        add("print", Texts::tr("Print…"), "printer", keys(Command::Print), actions.printNotebook);
        add("export-pdf", Texts::tr("Export as PDF…"), "doc.richtext", std::nullopt, exportAs(ExportFormat::Pdf));
        add("export-csv", Texts::tr("Export as CSV…"), "tablecells", std::nullopt, exportAs(ExportFormat::Csv));
        add("export-md", Texts::tr("Export as Markdown…"), "square.and.arrow.up", keys(Command::ExportMarkdown),
            exportAs(ExportFormat::Markdown));
        add("export-txt", Texts::tr("Export as Plain Text…"), "doc.plaintext", std::nullopt,
            exportAs(ExportFormat::PlainText));
        add("copy-md", Texts::tr("Copy Notebook as Markdown"), "doc.on.clipboard", keys(Command::CopyAsMarkdown),
            actions.copyAsMarkdown);
        add("copy-line", Texts::tr("Copy Line Result"), "doc.on.doc", keys(Command::CopyLineResult),
            actions.copyLineResult);
        add("rename", Texts::tr("Rename Notebook"), "pencil", keys(Command::Rename), actions.rename);
        add("rates", Texts::tr("Refresh Currency Rates"), "arrow.clockwise", std::nullopt, actions.refreshRates);
        add("duplicate", Texts::tr("Duplicate Notebook"), "plus.square.on.square", keys(Command::Duplicate),
            actions.duplicate);
        add("template", Texts::tr("Save as Template"), "doc.badge.plus", std::nullopt, actions.saveAsTemplate);
        add("tour", Texts::tr("Show Tour"), "sparkles", std::nullopt, showTour);
        add("delete", Texts::tr("Delete Notebook"), "trash", std::nullopt, actions.deleteNotebook);
    }
    for (const Notebook* notebook : order) {
        const qint64 id = notebook->id();
        // A selection that matches no notebook skips nothing, so the whole order is listed.
        if (id == selection)
            continue;
        commands.append({QStringLiteral("open-%1").arg(id), notebook->displayTitle(), Texts::tr("Open notebook"),
            QStringLiteral("book.closed"), std::nullopt, [open, id] { open(id); }});
    }
    return commands;
}
