/*
 * Decides whether a newer release should be announced. check() fetches the latest-version document
 * when the stored time is more than a day away from now, and otherwise goes by what is stored.
 * Both ways end in announceStoredVersion(), which reads the version back from the settings, so a
 * failed request still announces what an earlier one found. Versions are compared run by run,
 * digits as numbers and the rest as bytes.
 */
#include "services/UpdateCheck.h"

#include "CalcCore/base/Hosts.h"
#include "CalcCore/base/Json.h"
#include "services/HttpClient.h"
#include "services/NetworkHttpClient.h"
#include "store/LaunchFlags.h"
#include "store/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digit groups separated by single dots, nothing else.
bool isDottedNumber(std::string_view text)
{
    // A digit at both ends also keeps text[i + 1] below in range, since a dot is then never the
    // last character. "1.2." is refused here, "1..2" in the loop.
    if (text.empty() || !isAsciiDigit(text.front()) || !isAsciiDigit(text.back()))
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.' ? text[i + 1] == '.' : !isAsciiDigit(text[i]))
            return false;
    }
    return true;
}

std::string_view digitRun(std::string_view text, size_t start)
{
    size_t end = start;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    return text.substr(start, end - start);
}

// Compared as text, so a run of any length is exact: fewer digits after the leading zeros is smaller.
int compareDigitRuns(std::string_view a, std::string_view b)
{
    // A run of zeros alone yields npos, which min() turns into the whole length: "000" becomes
    // empty and equals "0".
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // With equal lengths the order of the text is the order of the numbers.
    int order = a.compare(b);
    return (order > 0) - (order < 0);
}

// Runs of digits compare as numbers, everything else byte by byte (UTF-8 keeps the characters' order), and a text
// that is a prefix of the other sorts first.
int compareNumerically(std::string_view a, std::string_view b)
{
    // "1.10" against "1.9": the runs "1" and the dots are equal, then "10" has more digits than
    // "9", so the first is greater.
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            std::string_view x = digitRun(a, i);
            std::string_view y = digitRun(b, j);
            if (int order = compareDigitRuns(x, y))
                return order;
            // Equal runs may differ in length, as "01" and "1" do, so each index moves by its own
            // run.
            i += x.size();
            j += y.size();
        } else if (a[i] != b[j]) {
            // Where char is signed, bytes above 127 would otherwise sort before ASCII.
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        } else {
            ++i;
            ++j;
        }
    }
    // At least one text is used up here. "1.2" against "1.2.0" gives 0 - 1 = -1, so the longer one
    // sorts after.
    return int(i < a.size()) - int(j < b.size());
}

// The "version" text of the latest-version document.
std::optional<QString> latestVersion(const QByteArray& body)
{
    auto document = JsonValue::parse(std::string_view(body.constData(), size_t(body.size())));
    if (!document || !document->isObject())
        return std::nullopt;
    const JsonValue* version = document->find("version");
    if (!version || !version->isString())
        return std::nullopt;
    return QString::fromStdString(version->text());
}

QDateTime dateOf(Instant instant)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(secondsSince1970(instant) * 1000)), Qt::UTC);
}

} // namespace

const QUrl& UpdateCheck::latestURL()
{
    static const QUrl url(QStringLiteral("https://%1/data/numbrook/latest.json").arg(QLatin1StringView(Hosts::maker)));
    return url;
}

QString UpdateCheck::runningVersion()
{
    QString version = QStringLiteral(NUMBROOK_VERSION);
    // The fallback "0" sorts before any release number that starts with 1 or more.
    return version.isEmpty() ? QStringLiteral("0") : version;
}

UpdateCheck& UpdateCheck::shared()
{
    static UpdateCheck* check = [] {
        QSettings* defaults = UserDefaults::standard().release();
        Dependencies dependencies;
        dependencies.http = &NetworkHttpClient::shared();
        dependencies.defaults = defaults;
        dependencies.isDisabled = LaunchFlags::current().isUITesting();
        auto* made = new UpdateCheck(std::move(dependencies), QCoreApplication::instance());
        // The settings were released from their unique_ptr and now belong to the check. QObject
        // deletes children in its own destructor, after the check's members are gone, so they
        // outlive every use.
        defaults->setParent(made);
        return made;
    }();
    return *check;
}

UpdateCheck::UpdateCheck(Dependencies dependencies, QObject* parent)
    : UpdateNotice(parent)
    , m_dependencies(std::move(dependencies))
{
}

void UpdateCheck::check(Instant now, std::function<void()> done)
{
    // Not even a version stored earlier is announced in this case.
    if (m_dependencies.isDisabled) {
        if (done)
            done();
        return;
    }
    auto finish = [this, done = std::move(done)] {
        announceStoredVersion();
        if (done)
            done();
    };
    QSettings& defaults = *m_dependencies.defaults;
    QVariant stored = defaults.value(QLatin1StringView(checkedAtKey));
    // A missing or unusable time makes the distance infinite, so the request is made.
    double checkedAt = -std::numeric_limits<double>::infinity();
    if (stored.typeId() == QMetaType::QDateTime && stored.toDateTime().isValid())
        checkedAt = double(stored.toDateTime().toMSecsSinceEpoch()) / 1000;
    // A clock set back by more than a day asks again as well.
    if (std::abs(secondsSince1970(now) - checkedAt) <= checkEverySeconds) {
        finish();
        return;
    }
    HttpRequest request {
        m_dependencies.latestURL, requestTimeout, maxBodyBytes, HttpRequest::Cache::ProtocolDefault, {}};
    m_dependencies.http->get(request, this, [this, now, finish](HttpResponse response) {
        // Nothing is stored after a failure, so the next check asks again.
        if (response.isOK()) {
            // A reply without a readable version stores no time either, and so counts as a
            // failure.
            if (auto version = latestVersion(response.body)) {
                // The time stored is the one check() was called with, not that of the reply.
                m_dependencies.defaults->setValue(QLatin1StringView(checkedAtKey), dateOf(now));
                m_dependencies.defaults->setValue(QLatin1StringView(latestVersionKey), *version);
            }
        }
        finish();
    });
}

void UpdateCheck::dismiss()
{
    // Only the announcement is cleared. The stored version stays, so a later check() can announce
    // it again.
    setNewVersion(QString());
}

bool UpdateCheck::isNewer(std::string_view candidate, std::string_view running)
{
    // Only the candidate's form is tested: "v2" is refused, while the running version may be any
    // text.
    return isDottedNumber(candidate) && compareNumerically(candidate, running) > 0;
}

void UpdateCheck::announceStoredVersion()
{
    QVariant stored = m_dependencies.defaults->value(QLatin1StringView(latestVersionKey));
    if (stored.typeId() != QMetaType::QString)
        return;
    QString version = stored.toString();
    // Compared anew each time, so after an upgrade the stored version, now equal to the running
    // one, is no longer announced.
    if (isNewer(version.toStdString(), m_dependencies.runningVersion.toStdString()))
        setNewVersion(version);
}
