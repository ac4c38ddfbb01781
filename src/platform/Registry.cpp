/*
 * Reads and writes named text values through a QSettings object that each call opens for itself;
 * the class keeps just the two name parts that locate the store. Both directions check that the
 * store is readable before they touch a value. A failure becomes a RegistryError whose text takes
 * the place from location().
 */
#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace norvix::platform {

namespace {

std::unique_ptr<QSettings> openKey(const QString& company, const QString& key) {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\%1\\%2").arg(company, key),
        QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, company, key);
#endif
}

// QSettings takes an unreadable file for an empty one, and would write the empty one over it.
bool readable(const QSettings& settings) {
#ifndef Q_OS_WIN
    // A file that does not exist passes, so the first write can create it.
    const QFileInfo file(settings.fileName());
    if (file.exists() && !file.isReadable())
        return false;
#endif
    return settings.status() == QSettings::NoError;
}

} // namespace

Registry::Registry(QString company, QString key)
    : company_(std::move(company))
    , key_(std::move(key)) {}

QString Registry::location() const {
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\%1\\%2").arg(company_, key_);
#else
    return QDir::toNativeSeparators(openKey(company_, key_)->fileName());
#endif
}

QString Registry::readString(const QString& name) const {
    const auto settings = openKey(company_, key_);
    const auto unreadable = [&] {
        return RegistryError(
            QStringLiteral("Nu pot citi valoarea %1 din %2.").arg(name, location()));
    };
    if (!readable(*settings))
        throw unreadable();
    const QVariant value = settings->value(name);
    if (!value.isValid())
        return QString();
    // Unquoted commas in an INI value make QSettings return a list: a hand-edited a, b arrives as
    // two strings and is refused here, not joined or cut.
    if (value.typeId() != QMetaType::QString)
        throw unreadable();
    return value.toString();
}

void Registry::writeString(const QString& name, const QString& value) const {
    const auto settings = openKey(company_, key_);
    const auto unwritable = [&] {
        return RegistryError(
            QStringLiteral("Nu pot scrie valoarea %1 in %2.").arg(name, location()));
    };
    if (!readable(*settings))
        throw unwritable();
    settings->setValue(name, value);
    // setValue() changes memory alone. Without sync() here, a failed write would surface after the
    // status check, when the object goes, and nobody would hear of it.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw unwritable();
}

} // namespace norvix::platform
