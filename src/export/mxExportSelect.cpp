/*
 * Builds the dialog in which an export's format is chosen, and draws the format pictures with
 * QPainter instead of loading images. The constructor lays out the controls but gives them no
 * captions or list entries; the two buttons end the dialog as accepted or rejected. IconImage is a
 * plain widget whose paint events the dialog intercepts to draw the picture that iconIndex names
 * at that moment. Changing iconIndex repaints nothing by itself, so IconImage needs an update()
 * afterwards.
 */
#include "mxExportSelect.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cstring>

namespace {

struct Picture {
    QColor band;      // the format's colour
    const char* mark; // the letters on the page
};

constexpr int pictureSize = 31;

// A page with a folded corner, a coloured band with the format's letters and a few lines of
// text; the clipboard is a board with a clip.
void drawPage(QPainter& p, const Picture& picture) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon page{{5, 1}, {21, 1}, {27, 7}, {27, 29}, {5, 29}};
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    // The fold lies inside the page, its long side on the cut from (21, 1) to (27, 7).
    p.setBrush(QColor(0xDD, 0xDD, 0xDD));
    p.drawPolygon(QPolygon{{21, 1}, {21, 7}, {27, 7}});
    p.setPen(QColor(0xAA, 0xAA, 0xAA));
    // Three lines, at 20, 23 and 26, all below the band, which fills rows 9 to 17.
    for (int y = 20; y <= 26; y += 3)
        p.drawLine(8, y, 24, y);
    // With a pen set, drawRect() would add an outline and make the band one pixel wider and
    // higher.
    p.setPen(Qt::NoPen);
    p.setBrush(picture.band);
    p.drawRect(1, 9, 24, 9);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A mark of four letters takes a smaller size to stay inside the band.
    font.setPixelSize(std::strlen(picture.mark) > 3 ? 7 : 8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(1, 9, 24, 9), Qt::AlignCenter, QString::fromLatin1(picture.mark));
}

void drawClipboard(QPainter& p) {
    p.setPen(QColor(0x6B, 0x4A, 0x2B));
    p.setBrush(QColor(0xC8, 0x9B, 0x5E));
    p.drawRoundedRect(4, 3, 23, 27, 2, 2);
    p.setPen(QColor(0x88, 0x88, 0x88));
    p.setBrush(Qt::white);
    p.drawRect(7, 7, 17, 20);
    p.setPen(QColor(0xAA, 0xAA, 0xAA));
    for (int y = 12; y <= 24; y += 3)
        p.drawLine(9, y, 22, y);
    // The clip comes last because it overlaps the upper edge of the board and must cover it.
    p.setPen(QColor(0x44, 0x44, 0x44));
    p.setBrush(QColor(0xB0, 0xB0, 0xB8));
    p.drawRect(11, 1, 9, 5);
}

} // namespace

QPixmap norvix::exporting::formatPicture(int index) {
    static const Picture pictures[] = {
        {QColor(0x7A, 0x3E, 0x9D), "RTF"}, {QColor(0x2E, 0x8B, 0x57), "CSV"},
        {QColor(0xE3, 0x6C, 0x0A), "HTM"}, {QColor(0x60, 0x60, 0x60), "TXT"},
        {QColor(0x2B, 0x57, 0x9A), "W"},   {QColor(0x1D, 0x6F, 0x42), "X"},
        {QColor(0x4A, 0x7D, 0xB0), "TAB"}, {QColor(0x10, 0x7C, 0x41), "XLSX"},
    };
    QPixmap pixmap(pictureSize, pictureSize);
    // A new pixmap's contents are undefined, so it is cleared first; an index outside 0 to 8
    // returns it fully transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The clipboard has no entry in the table, so the indexes shift after it: 6 takes the entry
    // "TAB", 7 is drawn apart, and 8 takes entry 7, "XLSX".
    if (index == 7)
        drawClipboard(painter);
    else if (index >= 0 && index < 7)
        drawPage(painter, pictures[index]);
    else if (index == 8)
        drawPage(painter, pictures[7]);
    return pixmap;
}

Tfrm_Selection::Tfrm_Selection()
    : QDialog(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frm_Selection"));
    setModal(true);
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    setFixedSize(322, 123);

    // Each control has a Qt parent that deletes it, so the member pointers own nothing.
    GroupBox = new QGroupBox(this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    GroupBox->setGeometry(8, 8, 225, 113);
    SelectionCombo = new QComboBox(GroupBox);
    SelectionCombo->setObjectName(QStringLiteral("SelectionCombo"));
    SelectionCombo->setEditable(false);
    SelectionCombo->setGeometry(8, 24, 209, SelectionCombo->sizeHint().height());
    SelectionCombo->setProperty("tag", 30);
    // Both radio buttons need the same parent: Qt makes them exclude each other only among
    // siblings.
    rdo_View = new QRadioButton(GroupBox);
    rdo_View->setObjectName(QStringLiteral("rdo_View"));
    rdo_View->setGeometry(8, 60, 160, 17);
    rdo_View->setProperty("tag", 10);
    rdo_File = new QRadioButton(GroupBox);
    rdo_File->setObjectName(QStringLiteral("rdo_File"));
    rdo_File->setGeometry(8, 80, 160, 17);
    rdo_File->setProperty("tag", 20);
    IconImage = new QWidget(GroupBox);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setGeometry(176, 64, 40, 40);
    // Without the filter, IconImage would stay blank, as a plain QWidget draws no picture of its
    // own.
    IconImage->installEventFilter(this);

    btn_Selection = new QPushButton(this);
    btn_Selection->setObjectName(QStringLiteral("btn_Selection"));
    btn_Selection->setGeometry(240, 8, 75, 25);
    btn_Selection->setDefault(true);
    btn_Cancel = new QPushButton(this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Cancel->setGeometry(240, 40, 75, 25);
    connect(btn_Selection, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_Selection::centreOnDesktop() {
    const QScreen* screen = this->screen();
    if (screen == nullptr)
        return;
    // The frame is centred, not the client area, because move() places a window by its frame's
    // corner. The available area leaves out taskbars and the like.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

bool Tfrm_Selection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == IconImage && event->type() == QEvent::Paint) {
        QPainter painter(IconImage);
        painter.drawPixmap(0, 0, norvix::exporting::formatPicture(iconIndex));
        // The paint event ends here, so IconImage's own handler never sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
