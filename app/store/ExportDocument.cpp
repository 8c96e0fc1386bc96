#include "store/ExportDocument.h"

#include <QSaveFile>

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
