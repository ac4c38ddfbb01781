#pragma once

#include <QPixmap>

// The program's pictures, drawn here so that the look needs no image files.
// Toolbar and message pictures are 32 by 32, the About emblem 64 by 64 (logical pixels).
namespace norvix::app::pictures {

QPixmap registerBook();
QPixmap openPadlockWithKey();
QPixmap closedPadlock();
QPixmap backupDisk();
QPixmap aboutSheet();
QPixmap exitDoor();
QPixmap townHall();

// The icon of a message-dialog kind: 0 warning, 1 error, 2 information, 3 question.
QPixmap messageIcon(int kind);

} // namespace norvix::app::pictures
