#pragma once

#include <QDialog>

class QLabel;

namespace norvix::platform {
class GlassProgressBar;
}

// The progress window: a small borderless panel on top that names the current step of a save
// or restore and counts its files. Shown and hidden, never modal, it takes no input.
class TContor : public QDialog {
    Q_OBJECT

public:
    // Shown, it stands at the centre of `centre`, the start window, which keeps its place at
    // the centre of the desktop while hidden.
    explicit TContor(const QWidget& centre, QWidget* parent = nullptr);

    // Form waits: it is disabled and shows the hourglass while this window is up.
    void Arata(QWidget* Form);
    void Distruge(QWidget* Form);

    QWidget* GP1;
    QLabel* Descr;
    norvix::platform::GlassProgressBar* Bar;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const QWidget* const centre_;
};
