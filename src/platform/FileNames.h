#pragma once

#include <QString>

namespace norvix::platform::files {

// The program names its files as Windows would, without regard to letter case: Om.dbf also
// means an existing OM.DBF. Gives the path under which the file named by the last part of
// `path` exists in its folder, whatever the case of its name; `path` itself when there is none.
QString resolveIgnoringCase(const QString& path);

// Whether such a file exists.
bool existsIgnoringCase(const QString& path);

} // namespace norvix::platform::files
