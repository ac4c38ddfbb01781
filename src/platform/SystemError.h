#pragma once

#include <QString>

class QFileDevice;

// The wording of a system error in a message: Romanian for the errors a clerk meets (a full
// disk, a missing right, a missing file), never the system's own English ("Operation not
// permitted", "Unknown error").
namespace norvix::platform {

// An error number of the C library (errno).
QString systemErrorText(int code);

// What went wrong with the file, from its last error.
QString fileErrorText(const QFileDevice& file);

// Why a new file could not be made in `folder`, whose creation failed with `cause`: the folder
// missing, or one that may not be written, named as such; otherwise `cause` as it stands.
QString newFileErrorText(const QString& folder, const QString& cause);

// Whether the disk that holds the file has (next to) no room left: a write that failed there
// failed for that.
bool isDiskFull(const QString& fileName);

// A text that Qt gave for a system error (QTemporaryDir, QLockFile): worded in Romanian when it is
// one of the errors above, otherwise as it stands.
QString errorText(const QString& qtText);

} // namespace norvix::platform
