#pragma once

#include <QWidget>

class FlatSpeedButton;
class GradientPanel;
class QLabel;
class QStatusBar;

// The main window: a thin toolbar docked along the top of the screen, the program's hub.
class TForm3 : public QWidget {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    // The admission flow of "Administrare"; defined with the administration window.
    void MButAdmClick();
    // Shows whether access is granted: the padlock on "Administrare", "Evidenta" and
    // "Salvare" enabled together.
    void SetAccessState(bool granted);

    void MBut1Click();
    void MBut3Click();
    void ToolButton3Click();
    void ModelFClick();

    GradientPanel* ToolBar1;
    FlatSpeedButton* MBut1;       // Evidenta
    FlatSpeedButton* MButAdm;     // Administrare
    FlatSpeedButton* MBut3;       // Salvare
    FlatSpeedButton* ToolButton3; // Despre...
    FlatSpeedButton* ModelF;      // Iesire
    QLabel* Label1;               // today's date
    QLabel* Image1;               // open padlock with a key: access granted
    QLabel* Image2;               // closed padlock: access withdrawn
    QStatusBar* StatusBar1;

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

    int dockedWidth_ = 0;
    bool ending_ = false;
};
