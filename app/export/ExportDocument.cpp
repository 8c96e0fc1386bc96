#include "export/ExportDocument.h"

#include "store/Notebook.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextBoundaryFinder>

namespace {

// The longest start of `name` that takes at most `maxBytes` in UTF-8 and ends between two characters.
QString capped(const QString& name, qsizetype maxBytes)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        bytes += QStringView(name).sliced(end, next - end).toUtf8().size();
        if (bytes > maxBytes)
            break;
        end = next;
    }
    return name.first(end);
}

} // namespace

QString ExportDocument::suggestedFileName(const Notebook* notebook)
{
    if (!notebook)
        return QCoreApplication::translate("ExportDocument", "Notebook");
    // Titles can come from the first line of an imported file.
    QString name = notebook->displayTitle();
    for (QChar& c : name) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'-';
    }
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == u'.')
        ++dots;
    name = capped(Notebook::trimSpacesAndTabs(name.mid(dots)), maxFileNameBytes);
    return name.isEmpty() ? QCoreApplication::translate("ExportDocument", "Untitled") : name;
}

std::optional<QString> ExportDocument::write(const QString& path) const
{
    if (m_data.isEmpty())
        return QString();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(m_data) != m_data.size()) {
        QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
