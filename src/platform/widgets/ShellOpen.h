#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The desktop's open action on a file, behind one seam: a test records what would have been
// opened, and nothing is.
namespace norvix::platform::shell {

// Asks the desktop to open `fileName` with the program registered for its type, without
// waiting for that program. `failed` is called, maybe later from the event loop, when the
// desktop says it could not: no program for the type, or no open action at all.
void openDocument(const QString& fileName, const std::function<void()>& failed = {});

// For tests: while recording, openDocument only notes the names, and while failing is on as
// well, it answers every opening as the desktop does that has no program for the type.
void recordOpenings(bool on);
void failRecordedOpenings(bool on);
// The names noted since the last call; the list is then emptied.
QStringList takeOpened();

} // namespace norvix::platform::shell
