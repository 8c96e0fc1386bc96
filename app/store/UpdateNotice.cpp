/*
 * Builds the page's address once, on first use, and stores a changed version before signalling it.
 */
#include "store/UpdateNotice.h"

#include "CalcCore/base/Hosts.h"

const QUrl& UpdateNotice::productPageURL()
{
    static const QUrl url(QStringLiteral("https://%1/numbrook").arg(QLatin1StringView(Hosts::maker)));
    return url;
}

void UpdateNotice::setNewVersion(const QString& version)
{
    if (version == m_newVersion)
        return;
    m_newVersion = version;
    emit newVersionChanged();
}
