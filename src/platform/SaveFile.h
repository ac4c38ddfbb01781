#pragma once

class QSaveFile;

namespace norvix::platform {

// Commits the file only when every byte written to it reached it. QSaveFile::commit() alone
// passes over a failure of the last buffered write (a full disk) and puts a short or empty file
// in place of the old one. False leaves the old file; the file's error tells why.
bool commitWhole(QSaveFile& file);

} // namespace norvix::platform
