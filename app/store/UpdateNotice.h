#pragma once

#include "CalcCore/base/Instant.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// What a window shows of the update check: a newer release to announce, hiding it, and the page it is on. The update
// check keeps it up to date; the screen sees no further, so it links no network. Lives on the GUI thread; observers
// hear of newVersion() only when it changes.
class UpdateNotice : public QObject {
    Q_OBJECT
public:
    // Where a newer release is, for the user to fetch.
    static const QUrl& productPageURL();

    using QObject::QObject;

    // A newer release to announce; empty when there is none or it was dismissed.
    const QString& newVersion() const { return m_newVersion; }
    // Asks the server when the last successful check lies more than a day away from `now` (either way), then
    // announces the stored version when it is newer than this build. `done` runs when it is over.
    virtual void check(Instant now, std::function<void()> done = {}) = 0;
    // Hides the announcement until the next check; nothing is stored.
    virtual void dismiss() = 0;

signals:
    void newVersionChanged();

protected:
    // Tells the observers only when the version changes.
    void setNewVersion(const QString& version);

private:
    QString m_newVersion;
};
