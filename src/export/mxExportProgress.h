#pragma once

#include "export/core/mxExport.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// The window that follows an export: a label and a bar that follows the visited records.
class Tfrm_ProgressForm : public QDialog, public norvix::exporting::ExportProgress {
    Q_OBJECT

public:
    explicit Tfrm_ProgressForm(const norvix::exporting::TmxMessagesOptions& messages);

    QLabel* ProgressLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;

    void start(int total) override;
    void advance(int visited) override;
    void finish() override;

private:
    const norvix::exporting::TmxMessagesOptions& messages_;
    int shownPercent_ = -1;
};
