#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The user's key-value store: QSettings files in a JSON format of our own, which keeps the type of each value
// (a bool stays a bool, an integer an integer), where INI would read every value back as a string.
// Dates are kept as {"$date": "<ISO 8601 in UTC with milliseconds>"}.
namespace UserDefaults {

QSettings::Format format();

// The application's own settings.
std::unique_ptr<QSettings> standard();
// A separate named store beside the standard one.
std::unique_ptr<QSettings> suite(const QString& name);
// Empties a named store.
void removeSuite(const QString& name);

// The format's two halves, for QSettings::registerFormat.
bool read(QIODevice& device, QSettings::SettingsMap& map);
bool write(QIODevice& device, const QSettings::SettingsMap& map);

} // namespace UserDefaults
