#pragma once

#include <QString>

namespace norvix::platform::folders {

// "Temp" in the program's own cache folder, created owner-only: where the program keeps the
// files it makes for a moment (the copies of a save or a restore, a document shown to the clerk).
// Empty when it cannot be created or is not a folder of this user's that nobody else can write.
QString privateTemporaryFolder();

} // namespace norvix::platform::folders
