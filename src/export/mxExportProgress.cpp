/*
 * Shows an export's progress in a window kept on top of the others: start() lays it out and shows
 * it, advance() moves the bar, finish() closes it. The options are held by reference and read
 * again at each start(), so they must outlive the window.
 */
#include "mxExportProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QScreen>

Tfrm_ProgressForm::Tfrm_ProgressForm(const norvix::exporting::TmxMessagesOptions& messages)
    : QDialog(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , messages_(messages) {
    setObjectName(QStringLiteral("frm_ProgressForm"));
    ProgressLabel = new QLabel(QStringLiteral("ProgressLabel"), this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->move(8, 8);
    ProgressLabel->adjustSize();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setOrientation(Qt::Horizontal);
    ProgressBar->setTextVisible(false);
}

void Tfrm_ProgressForm::start(int total) {
    setWindowTitle(messages_.Caption);
    // The window's size is its frame's; the client area is what the frame leaves.
    const QSize frameExtra = frameGeometry().size() - size();
    const int windowHeight = messages_.Height;
    resize(std::max(1, messages_.Width - frameExtra.width()),
           std::max(1, windowHeight - frameExtra.height()));
    const int clientHeight = height();
    constexpr int barHeight = 16;
    int barTop = 0;
    if (!messages_.Text.isEmpty()) {
        ProgressLabel->setText(messages_.Text);
        ProgressLabel->adjustSize();
        ProgressLabel->move(8, 8);
        // With a height of 120, a client height of 90 and a label 14 high, this gives 30 + (90 -
        // 14 - 16 - 16) / 2 = 52.
        barTop = (windowHeight - clientHeight) +
                 (clientHeight - ProgressLabel->height() - barHeight - 16) / 2;
    } else {
        barTop = (windowHeight - barHeight - 16) / 2;
    }
    ProgressBar->setGeometry(8, barTop, width() - 16, barHeight);
    // A total of 0 gives the range 0 to 0, which Qt shows as a busy indicator.
    ProgressBar->setRange(0, std::max(total, 0));
    ProgressBar->setValue(0);
    // No percentage equals -1, so the first advance() draws the bar even at 0.
    shownPercent_ = -1;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    repaint();
}

void Tfrm_ProgressForm::advance(int visited) {
    ProgressBar->setValue(visited);
    // The export lets no messages run, so the bar is drawn here, once a percent.
    const int maximum = std::max(ProgressBar->maximum(), 1);
    // The product is 64-bit because visited * 100 could overflow an int. Of 2000 records, 59 still
    // give 2 and 60 give 3.
    const int percent = int(qint64(visited) * 100 / maximum);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        ProgressBar->repaint();
    }
}

void Tfrm_ProgressForm::finish() {
    close();
}
