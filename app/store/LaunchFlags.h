#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The test modes the process was started in. Arguments are compared whole and exactly; anything else on the command
// line is ignored, and no argument list is ever an error.
class LaunchFlags {
public:
    LaunchFlags() = default;
    explicit LaunchFlags(const QStringList& arguments);

    // The flags of this process, read once from QCoreApplication::arguments().
    static const LaunchFlags& current();

    // "-uitesting": in-memory store, wiped settings, offline rates, no update check.
    bool isUITesting() const { return m_isUITesting; }
    // With "-uitesting": the argument after the first "-uitesting-store", when it is a plain file name.
    const std::optional<QString>& uiTestStoreName() const { return m_uiTestStoreName; }
    // "-uitesting-reset" with a test store name: that store's files are deleted before it is opened.
    bool resetsTestStore() const { return m_resetsTestStore; }
    // "-uitesting-tour" with "-uitesting": the tour starts at its first tip.
    bool startsTour() const { return m_startsTour; }

    // A test store name becomes a file name under one folder, so it may not name another folder or step out of it.
    static bool isPlainFileName(const QString& name);

private:
    bool m_isUITesting = false;
    std::optional<QString> m_uiTestStoreName;
    bool m_resetsTestStore = false;
    bool m_startsTour = false;
};
