#pragma once

#include <QWidget>

class QLabel;
class QStatusBar;
class TErori;

namespace norvix::platform {
class FlatSpeedButton;
class GradientPanel;
} // namespace norvix::platform

// The main window: a thin toolbar docked along the top of the screen, the program's hub. Its
// buttons say what the clerk asked for; the windows that answer are connected where the
// windows are created.
class TForm3 : public QWidget {
    Q_OBJECT

public:
    // `messages` asks before the program closes.
    explicit TForm3(TErori& messages, QWidget* parent = nullptr);

    // Shows whether access is granted: the padlock on "Administrare", "Evidenta" and
    // "Salvare" enabled together.
    void SetAccessState(bool granted);

    void MBut1Click();
    void MButAdmClick();
    void MBut3Click();
    void ToolButton3Click();
    void ModelFClick();

    norvix::platform::GradientPanel* ToolBar1;
    norvix::platform::FlatSpeedButton* MBut1;       // Evidenta
    norvix::platform::FlatSpeedButton* MButAdm;     // Administrare
    norvix::platform::FlatSpeedButton* MBut3;       // Salvare
    norvix::platform::FlatSpeedButton* ToolButton3; // Despre...
    norvix::platform::FlatSpeedButton* ModelF;      // Iesire
    QLabel* Label1;                                 // today's date
    QLabel* Image1;                                 // open padlock with a key: access granted
    QLabel* Image2;                                 // closed padlock: access withdrawn
    QStatusBar* StatusBar1;

signals:
    void registerRequested();  // "Evidenta"
    void admissionRequested(); // "Administrare"
    void backupRequested();    // "Salvare"
    void aboutRequested();     // "Despre..."

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void FormKeyDown(QKeyEvent* event);
    void FormClose(QCloseEvent* event);
    void dockToScreen();
    void fitFrameToWidth();

    TErori* const Erori;
    int dockedWidth_ = 0;
    bool ending_ = false;
};
