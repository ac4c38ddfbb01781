#pragma once

#include "PopulationStats.h"

#include <QImage>
#include <QSize>
#include <QString>

// The population pyramid of the commune, as a picture for a report: men to the left, women to
// the right, one bar per age group with its count, the date and the total in the title. Drawn
// with QPainter into an image, so no display is needed (a QGuiApplication must exist, for the
// fonts).
namespace norvix::registering {

inline constexpr QSize pyramidSize{1200, 900};

QImage drawPyramid(const PopulationStats& stats, QSize size = pyramidSize);

// Writes the pyramid as PNG through a temporary file that replaces `path` only when complete.
// Throws StoreError naming the file when it cannot be written.
void savePyramid(const PopulationStats& stats, const QString& path);

} // namespace norvix::registering
