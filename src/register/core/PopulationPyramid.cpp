/*
 * Paints the age groups of the living as a two-sided bar chart and saves it as PNG. The layout is
 * in pixels: titles on top, a plot with one baseline on each side of a middle label column, and a
 * source note below. The longest bar of either sex sets a single scale, and one count-to-pixels
 * function places both the grid and the bars, so the two agree. Later painting covers earlier
 * painting, hence grid, bars, then axis lines. Saving draws at the default size and reports a
 * failed write as StoreError.
 */
#include "PopulationPyramid.h"

#include "platform/DateFormat.h"
#include "platform/SaveFile.h"
#include "platform/SystemError.h"
#include "store/StoreError.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace norvix::registering {

namespace {

const QColor menColour(0x2f, 0x6d, 0xb5);
const QColor womenColour(0xc8, 0x45, 0x5a);
const QColor textColour(0x22, 0x22, 0x22);
const QColor quietColour(0x6b, 0x72, 0x80);
const QColor gridColour(0xe3, 0xe6, 0xea);

// Sizes are in pixels, like the layout, so text does not grow or shrink with the image's
// resolution setting.
QFont font(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Groups thousands the Romanian way: 1234 is written "1.234".
QString number(int value) {
    static const QLocale romanian(QLocale::Romanian, QLocale::Romania);
    return romanian.toString(value);
}

// A count with its noun as Romanian writes it: "1 persoană", "19 persoane", "20 de persoane".
QString counted(int value, const QString& one, const QString& many) {
    if (value == 1)
        return QStringLiteral("1 ") + one;
    // The last two digits decide: 119 leaves 19 and takes no "de", while 120 leaves 20 and 200
    // leaves 0, so both take it. Zero itself is excluded.
    const int lastTwo = value % 100;
    const bool withDe = value != 0 && (lastTwo == 0 || lastTwo >= 20);
    return number(value) + (withDe ? QStringLiteral(" de ") : QStringLiteral(" ")) + many;
}

QString share(int part, int whole) {
    static const QLocale romanian(QLocale::Romanian, QLocale::Romania);
    // The 100.0 makes the division a floating-point one, so 1 of 3 gives "33,3%". An empty
    // population gives "0,0%" instead of a division by zero.
    return romanian.toString(whole > 0 ? 100.0 * part / whole : 0.0, 'f', 1) + QLatin1Char('%');
}

// The end of the scale and the step of its ticks: a round step (1, 2, 2.5 or 5 times a power
// of ten), three to seven of them, ending as close as they can beyond the longest bar and the
// room its count needs.
std::pair<double, double> scaleFor(int largest) {
    // The extra 18 percent is the room for the count beside the longest bar. The minimum of 4
    // gives an empty register a usable scale, 0 to 4 in steps of 1.
    const double wanted = std::max(4.0, largest * 1.18);
    double bestEnd = 0;
    double bestStep = 1;
    // For a longest bar of 100, wanted is 118. Step 20 needs 6 steps and ends at 120, step 25
    // needs 5 and ends at 125, step 50 needs 3 and ends at 150; the result is {120, 20}.
    for (double power = 1; power <= wanted; power *= 10)
        for (double factor : {1.0, 2.0, 2.5, 5.0}) {
            const double step = power * factor;
            const double steps = std::ceil(wanted / step);
            // A step of 2.5 is refused because it would put ticks at fractions of a person; 25 and
            // 250 are whole.
            if (steps < 3 || steps > 7 || (factor == 2.5 && power < 10))
                continue;
            // Candidate steps come in rising order and the comparison is strict, so of two with
            // the same end the smaller step stays.
            if (bestEnd == 0 || steps * step < bestEnd) {
                bestEnd = steps * step;
                bestStep = step;
            }
        }
    return {bestEnd, bestStep};
}

} // namespace

QImage drawPyramid(const PopulationStats& stats, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be filled before anything is painted.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const int width = size.width();
    const int height = size.height();
    const SexCounts total = stats.total();

    // Title and the totals beneath it.
    p.setPen(textColour);
    p.setFont(font(30, true));
    p.drawText(
        QRect(0, 24, width, 44), Qt::AlignCenter,
        QStringLiteral("Populația la %1: %2")
            .arg(platform::dates::toText(stats.at),
                 counted(total.total(), QStringLiteral("persoană"), QStringLiteral("persoane"))));
    p.setFont(font(18));
    p.setPen(quietColour);
    p.drawText(QRect(0, 70, width, 28), Qt::AlignCenter,
               QStringLiteral("Piramida vârstelor  ·  %1 (%2)  ·  %3 (%4)")
                   .arg(counted(total.men, QStringLiteral("bărbat"), QStringLiteral("bărbați")),
                        share(total.men, total.total()),
                        counted(total.women, QStringLiteral("femeie"), QStringLiteral("femei")),
                        share(total.women, total.total())));

    // The plot: the age labels in a middle column, the bars growing away from it.
    const int left = 60;
    const int right = width - 60;
    const int top = 160;
    const int bottom = height - 110;
    const int middle = 80;
    const int centre = width / 2;
    // At the default width of 1200 the centre is 600, the bars start at 560 and 640, and each side
    // has 500 pixels up to its 60-pixel margin.
    const int menBase = centre - middle / 2;
    const int womenBase = centre + middle / 2;
    const double halfWidth = menBase - left;

    // The largest count is taken over both sexes, so bars of equal length mean equal counts on
    // either side.
    int largest = 0;
    for (const SexCounts& group : stats.commune)
        largest = std::max({largest, group.men, group.women});
    const auto [scaleEnd, step] = scaleFor(largest);
    // A structured binding is captured through a copy: not every compiler takes it by name.
    const auto reach = [end = scaleEnd, halfWidth](double count) {
        // With a scale end of 120 and 500 pixels a side, 60 persons reach 250 pixels. The end is
        // at least 4, so the division is defined.
        return count / end * halfWidth;
    };

    p.setFont(font(20, true));
    p.setPen(menColour);
    p.drawText(QRect(left, top - 44, menBase - left, 30), Qt::AlignCenter,
               QStringLiteral("Bărbați"));
    p.setPen(womenColour);
    p.drawText(QRect(womenBase, top - 44, right - womenBase, 30), Qt::AlignCenter,
               QStringLiteral("Femei"));

    // Grid lines and the scale under them, the same on both sides.
    p.setFont(font(13));
    // The half step of slack includes the tick at the scale's end without relying on an exact
    // floating-point comparison.
    for (double tick = 0; tick <= scaleEnd + step / 2; tick += step) {
        const double offset = reach(tick);
        for (double x : {menBase - offset, womenBase + offset}) {
            p.setPen(QPen(gridColour, 1));
            p.drawLine(QPointF(x, top), QPointF(x, bottom));
            p.setPen(quietColour);
            // Steps are whole numbers, so the cast to int drops nothing from the label.
            p.drawText(QRectF(x - 50, bottom + 6, 100, 20), Qt::AlignHCenter | Qt::AlignTop,
                       number(int(tick)));
        }
    }
    p.setPen(quietColour);
    p.drawText(QRect(0, bottom + 30, width, 22), Qt::AlignCenter,
               QStringLiteral("Număr de persoane în viață, pe grupe de vârstă de câte 5 ani"));

    // One row per group, the oldest on top.
    const double rowHeight = double(bottom - top) / ageGroupCount;
    const double barHeight = rowHeight * 0.8;
    // At the default height a row is 630 / 18 = 35 pixels and a bar 28, which gives a count font
    // of 15. The clamp keeps the size between 10 and 15 for other heights.
    const QFont countFont = font(std::clamp(int(barHeight * 0.55), 10, 15));
    const QFontMetrics countMetrics(countFont);
    for (int group = 0; group < ageGroupCount; ++group) {
        const SexCounts& counts = stats.commune[size_t(group)];
        // Rows run downwards while groups run upwards in age, so group 17 takes the first row and
        // group 0 the last. The final term centres the bar in its row.
        const double y =
            top + (ageGroupCount - 1 - group) * rowHeight + (rowHeight - barHeight) / 2;

        // Without an outline a bar is exactly as long as its count, and a count of 0 paints
        // nothing.
        p.setPen(Qt::NoPen);
        p.setBrush(menColour);
        const double menLength = reach(counts.men);
        p.drawRect(QRectF(menBase - menLength, y, menLength, barHeight));
        p.setBrush(womenColour);
        const double womenLength = reach(counts.women);
        p.drawRect(QRectF(womenBase, y, womenLength, barHeight));

        // Text is drawn with the pen, which the bars switched off; without this line the labels
        // would not appear.
        p.setPen(textColour);
        p.setFont(font(std::clamp(int(barHeight * 0.6), 10, 16), true));
        p.drawText(QRectF(menBase, y, middle, barHeight), Qt::AlignCenter, ageGroupLabel(group));

        p.setFont(countFont);
        const QString men = number(counts.men);
        const QString women = number(counts.women);
        const double menText = countMetrics.horizontalAdvance(men);
        // The count ends 6 pixels outside the bar's tip, in the room scaleFor left.
        p.drawText(QRectF(menBase - menLength - 6 - menText, y, menText, barHeight),
                   Qt::AlignRight | Qt::AlignVCenter, men);
        p.drawText(QRectF(womenBase + womenLength + 6, y, countMetrics.horizontalAdvance(women),
                          barHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, women);
    }

    // The axis the bars grow from.
    p.setPen(QPen(quietColour, 1));
    p.drawLine(QPointF(menBase, top), QPointF(menBase, bottom));
    p.drawLine(QPointF(womenBase, top), QPointF(womenBase, bottom));

    p.setFont(font(13));
    p.setPen(quietColour);
    QString note = QStringLiteral("Sursa: registrul de evidență a populației");
    // A person lacking both values is counted under the birth date alone, so the sum counts no one
    // twice.
    const int uncounted = stats.withoutBirthDate + stats.withoutSex;
    if (uncounted > 0)
        note += QStringLiteral("  ·  %1 persoane fără data nașterii sau fără sex nu sunt cuprinse")
                    .arg(number(uncounted));
    p.drawText(QRect(left, height - 40, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter, note);
    // Painting must have ended before the image is handed to the caller.
    p.end();
    return image;
}

void savePyramid(const PopulationStats& stats, const QString& path) {
    QSaveFile file(path);
    const QImage image = drawPyramid(stats);
    // The order matters: each step runs only if the one before succeeded, and commit is what
    // replaces the target. After a failed open or save, the existing file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw store::StoreError(QStringLiteral("Imaginea %1 nu poate fi scrisă: %2")
                                    .arg(path, platform::fileErrorText(file)));
}

} // namespace norvix::registering
