#pragma once

#include <QString>

// The program's record in the machine's registry: the key Software\Korvane\30.
namespace norvix::store::machinerecord {

inline const QString programFolderName = QStringLiteral("CALE");
inline const QString versionName = QStringLiteral("VER");
inline const QString passwordName = QStringLiteral("Erori");

// The empty text for a value never written; throws platform::RegistryError when the record
// cannot be read.
QString read(const QString& name);

// Throws platform::RegistryError naming the value when it cannot be written.
void write(const QString& name, const QString& value);

} // namespace norvix::store::machinerecord
