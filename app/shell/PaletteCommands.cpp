#include "shell/PaletteCommands.h"

#include "screen/KeyTable.h"
#include "store/Notebook.h"

namespace {

using Command = KeyTable::Command;

std::optional<QString> keys(Command command)
{
    return KeyTable::shortcutText(command);
}

} // namespace

QList<PaletteCommand> paletteCommands(const NotebookActions& actions, const QList<Notebook*>& order, qint64 selection,
    const std::function<void(qint64 id)>& open, const std::function<void()>& showTour)
{
    QList<PaletteCommand> commands;
    commands.reserve(17 + order.size());
    auto add = [&commands](const char* id, const QString& title, const char* symbol, std::optional<QString> shortcut,
                   std::function<void()> run) {
        commands.append({QString::fromLatin1(id), title, std::nullopt, QString::fromLatin1(symbol), std::move(shortcut),
            std::move(run)});
    };
    auto exportAs = [&actions](ExportFormat format) { return [run = actions.exportAs, format] { run(format); }; };

    add("new", QStringLiteral("New Notebook"), "plus", keys(Command::NewNotebook), actions.newNotebook);
    add("import", QStringLiteral("Import…"), "square.and.arrow.down", keys(Command::Import), actions.importFile);
    if (actions.hasNotebook) {
        add("chart", QStringLiteral("Show or Hide Chart"), "chart.bar.xaxis", keys(Command::ToggleChart),
            actions.toggleChart);
        add("examples", QStringLiteral("Examples"), "questionmark.circle", keys(Command::Examples),
            actions.showExamples);
        add("print", QStringLiteral("Print…"), "printer", keys(Command::Print), actions.printNotebook);
        add("export-pdf", QStringLiteral("Export as PDF…"), "doc.richtext", std::nullopt, exportAs(ExportFormat::Pdf));
        add("export-csv", QStringLiteral("Export as CSV…"), "tablecells", std::nullopt, exportAs(ExportFormat::Csv));
        add("export-md", QStringLiteral("Export as Markdown…"), "square.and.arrow.up", keys(Command::ExportMarkdown),
            exportAs(ExportFormat::Markdown));
        add("export-txt", QStringLiteral("Export as Plain Text…"), "doc.plaintext", std::nullopt,
            exportAs(ExportFormat::PlainText));
        add("copy-md", QStringLiteral("Copy Notebook as Markdown"), "doc.on.clipboard", keys(Command::CopyAsMarkdown),
            actions.copyAsMarkdown);
        add("copy-line", QStringLiteral("Copy Line Result"), "doc.on.doc", keys(Command::CopyLineResult),
            actions.copyLineResult);
        add("rename", QStringLiteral("Rename Notebook"), "pencil", keys(Command::Rename), actions.rename);
        add("rates", QStringLiteral("Refresh Currency Rates"), "arrow.clockwise", std::nullopt, actions.refreshRates);
        add("duplicate", QStringLiteral("Duplicate Notebook"), "plus.square.on.square", keys(Command::Duplicate),
            actions.duplicate);
        add("template", QStringLiteral("Save as Template"), "doc.badge.plus", std::nullopt, actions.saveAsTemplate);
        add("tour", QStringLiteral("Show Tour"), "sparkles", std::nullopt, showTour);
        add("delete", QStringLiteral("Delete Notebook"), "trash", std::nullopt, actions.deleteNotebook);
    }
    for (const Notebook* notebook : order) {
        const qint64 id = notebook->id();
        if (id == selection)
            continue;
        commands.append({QStringLiteral("open-%1").arg(id), notebook->displayTitle(), QStringLiteral("Open notebook"),
            QStringLiteral("book.closed"), std::nullopt, [open, id] { open(id); }});
    }
    return commands;
}
