#pragma once

#include <QDialog>

class QLabel;

namespace norvix::platform {
class FlatSpeedButton;
class GradientPanel;
} // namespace norvix::platform

// The About window, opened modally from the main window.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    void BE1Click();
    // The version in the title and its shadow.
    void SetVersionText(const QString& version);

    norvix::platform::GradientPanel* GradientPanel1;
    QLabel* Label3; // the title's shadow, drawn first
    QLabel* Label2; // the version title
    QLabel* Label1; // what the program is for
    QLabel* Image1;
    norvix::platform::FlatSpeedButton* BE1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
