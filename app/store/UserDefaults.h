#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The user's key-value store: QSettings files in a JSON format of our own, which keeps the type of each value
// (a bool stays a bool, an integer an integer), where INI would read every value back as a string.
// Dates are kept as {"$date": "<ISO 8601 in UTC with milliseconds>"}. The files and their folder are readable by the
// user alone: they hold the quick calculator's text.
namespace UserDefaults {

QSettings::Format format();

// The application's own settings.
std::unique_ptr<QSettings> standard();
// A separate named store beside the standard one.
std::unique_ptr<QSettings> suite(const QString& name);
// Empties a named store.
void removeSuite(const QString& name);

// Doubles below this hold whole numbers exactly.
inline constexpr double maxExactDouble = 9007199254740992.0;
// A stored value that is exactly a whole number (a JSON number without fraction); texts and bools are not.
std::optional<qint64> wholeNumber(const QVariant& value);

// The format's two halves, for QSettings::registerFormat.
bool read(QIODevice& device, QSettings::SettingsMap& map);
bool write(QIODevice& device, const QSettings::SettingsMap& map);

} // namespace UserDefaults
