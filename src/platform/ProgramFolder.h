#pragma once

#include <QString>

namespace norvix::platform::folders {

// The folder of the executable, or the value of NORVIX_HOME when that is set; without a
// trailing separator.
QString programFolder();

// programFolder() followed by "/Data".
QString dataFolder();

} // namespace norvix::platform::folders
