/*
 * Keeps settings as one JSON object per file by plugging read() and write() into QSettings as a
 * custom format. toJson() converts each value on the way out, recursing into lists and maps, and
 * fromJson() reverses it on the way in. suite() prepares the file before handing out its
 * QSettings; standard() and removeSuite() both go through it.
 */
#include "store/UserDefaults.h"

#include "store/PrivateFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace UserDefaults {

namespace {

const QString organization = QStringLiteral("Numbrook");
const QString standardName = QStringLiteral("settings");
const QString dateTag = QStringLiteral("$date");

QJsonValue toJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // Converted to UTC first: noon at +02:00 is stored with the time 10:00:00.000Z.
        return QJsonObject {{dateTag, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // A string list is written as a plain array, so fromJson() brings it back as a
        // QVariantList.
        QJsonArray array;
        for (const QVariant& item : value.toList())
            array.append(toJson(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

QVariant fromJson(const QJsonValue& value)
{
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue& item : value.toArray())
            list.append(fromJson(item));
        return list;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // Only an object with the tag as its sole key and a string under it is a date; with a
        // second key it stays a map.
        if (object.size() == 1 && object.value(dateTag).isString())
            return QDateTime::fromString(object.value(dateTag).toString(), Qt::ISODateWithMs);
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    // Whole numbers come back as qlonglong, others as double.
    return value.toVariant();
}

} // namespace

bool read(QIODevice& device, QSettings::SettingsMap& map)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    // Malformed JSON, or a top level that is not an object, is refused before the map is touched.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return true;
}

bool write(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // A short write counts as a failure.
    return device.write(bytes) == bytes.size();
}

QSettings::Format format()
{
    // The static registers the format once, however many suites are opened; registering again
    // would yield a different format value.
    static const QSettings::Format registered = QSettings::registerFormat(QStringLiteral("json"), read, write);
    return registered;
}

std::unique_ptr<QSettings> standard()
{
    return suite(standardName);
}

std::unique_ptr<QSettings> suite(const QString& name)
{
    auto settings = std::make_unique<QSettings>(format(), QSettings::UserScope, organization, name);
    // Nothing read from system-wide files: what the user has not stored reads as absent.
    settings->setFallbacksEnabled(false);
    // The quick calculator's text is kept here, as private as the notebooks. Made before Qt writes the file, which
    // keeps the mode of a file it replaces and would otherwise make a new one readable by everyone; an empty file
    // reads as no settings.
    const QString file = settings->fileName();
    // The folder comes first, since makeFile() fails in a missing one.
    PrivateFiles::makeFolder(QFileInfo(file).path());
    PrivateFiles::makeFile(file);
    return settings;
}

std::optional<qint64> wholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        double number = value.toDouble();
        // 1000.0 gives 1000, while 2.5 fails the trunc test. The bound is exclusive because
        // 9007199254740993 rounds to 9007199254740992.0 as a double, so that value no longer tells
        // which whole number was meant.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < maxExactDouble)
            return qint64(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void removeSuite(const QString& name)
{
    std::unique_ptr<QSettings> settings = suite(name);
    // clear() drops the keys and sync() writes that out at once; the file itself stays.
    settings->clear();
    settings->sync();
}

} // namespace UserDefaults
