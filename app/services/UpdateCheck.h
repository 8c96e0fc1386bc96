#pragma once

#include "CalcCore/base/Instant.h"
#include "store/UpdateNotice.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <string_view>

class HttpClient;
class QSettings;

// Notices that a newer release is out, asking the maker's server at most about once a day and remembering the
// answer in the user's settings. It never downloads anything itself: the banner's link opens the product page.
// Lives on the GUI thread; observers hear of newVersion() only when it changes.
class UpdateCheck : public UpdateNotice {
    Q_OBJECT
public:
    static constexpr auto checkedAtKey = "updateCheckedAt";
    static constexpr auto latestVersionKey = "latestVersion";
    static constexpr double checkEverySeconds = 86400;
    static constexpr std::chrono::milliseconds requestTimeout = std::chrono::seconds(60);
    // The document is a few dozen bytes.
    static constexpr qint64 maxBodyBytes = 64 * 1024;

    struct Dependencies {
        // Both must outlive the check.
        HttpClient* http = nullptr;
        QSettings* defaults = nullptr;
        // This build's version.
        QString runningVersion = UpdateCheck::runningVersion();
        QUrl latestURL = UpdateCheck::latestURL();
        // Interface-testing runs never check.
        bool isDisabled = false;
    };

    static const QUrl& latestURL();
    // The project's version as the build was configured with.
    static QString runningVersion();

    // The process's check over the user's own settings, owned by the application object, which must exist.
    static UpdateCheck& shared();

    explicit UpdateCheck(Dependencies dependencies, QObject* parent = nullptr);

    void check(Instant now, std::function<void()> done = {}) override;
    void dismiss() override;

    // Whether `candidate` (digit groups separated by single dots, ASCII digits only) sorts after `running`, runs of
    // digits compared as numbers of any length, everything else character by character.
    static bool isNewer(std::string_view candidate, std::string_view running);

private:
    void announceStoredVersion();

    Dependencies m_dependencies;
};
