#include "store/LaunchFlags.h"

#include <QCoreApplication>

LaunchFlags::LaunchFlags(const QStringList& arguments)
{
    m_isUITesting = arguments.contains(QStringLiteral("-uitesting"));
    if (!m_isUITesting)
        return;
    qsizetype storeFlag = arguments.indexOf(QStringLiteral("-uitesting-store"));
    if (storeFlag >= 0 && storeFlag + 1 < arguments.size() && isPlainFileName(arguments[storeFlag + 1]))
        m_uiTestStoreName = arguments[storeFlag + 1];
    m_resetsTestStore = m_uiTestStoreName && arguments.contains(QStringLiteral("-uitesting-reset"));
    m_startsTour = arguments.contains(QStringLiteral("-uitesting-tour"));
}

const LaunchFlags& LaunchFlags::current()
{
    static const LaunchFlags flags(QCoreApplication::arguments());
    return flags;
}

bool LaunchFlags::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."))
        && !name.contains(QChar(0));
}
