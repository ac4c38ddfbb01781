#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

// The export's format dialog: the format in a list, view or file in two radio buttons, the
// chosen format's picture beside them. The component that shows it fills it and reads it.
class Tfrm_Selection : public QDialog {
    Q_OBJECT

public:
    Tfrm_Selection();

    QGroupBox* GroupBox = nullptr;
    QComboBox* SelectionCombo = nullptr;
    QRadioButton* rdo_View = nullptr;
    QRadioButton* rdo_File = nullptr;
    QWidget* IconImage = nullptr; // paints the chosen format's picture
    QPushButton* btn_Selection = nullptr;
    QPushButton* btn_Cancel = nullptr;

    // Set by the component: which of the nine pictures IconImage shows.
    int iconIndex = 0;

    void centreOnDesktop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The nine 31 by 31 pictures of the formats, drawn here: 0 RTF, 1 CSV, 2 HTML, 3 text,
// 4 Word, 5 Excel, 6 other sheets and tab-separated text, 7 clipboard, 8 the xlsx workbook.
namespace norvix::exporting {
QPixmap formatPicture(int index);
}
