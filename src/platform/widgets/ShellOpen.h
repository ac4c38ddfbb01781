#pragma once

#include <QString>
#include <QStringList>

// The desktop's open action on a file, behind one seam: a test records what would have been
// opened, and nothing is.
namespace norvix::platform::shell {

// Asks the desktop to open `fileName` with the program registered for its type, without
// waiting for it. What the desktop makes of it is not looked at.
void openDocument(const QString& fileName);

// For tests: while recording, openDocument only notes the names.
void recordOpenings(bool on);
// The names noted since the last call; the list is then emptied.
QStringList takeOpened();

} // namespace norvix::platform::shell
