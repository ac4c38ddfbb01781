#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TErori;
class TForm1;

namespace norvix::platform {
class FlatSpeedButton;
}

// The administration window: changes or removes the administrator password and withdraws the
// admission. Every change takes effect when it is made; closing saves or undoes nothing.
class TForm4 : public QDialog {
    Q_OBJECT

public:
    // `start` holds the admission flag and reaches the machine record; `messages` asks and
    // tells.
    TForm4(TForm1& start, TErori& messages, QWidget* parent = nullptr);

    // The stored form of a password: a salted Argon2id string. Two calls for the same text give
    // different values; only PasswordHash::verify tells whether a text matches one.
    void CodeazaStr(const QString& text, QString& encoded);

    void BitBtn1Click();
    void CheckBox1Click();
    void LbSpeedButton1Click();
    void SpeedButton2Click();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;
    QCheckBox* CheckBox1;
    norvix::platform::FlatSpeedButton* LbSpeedButton1;
    norvix::platform::FlatSpeedButton* LbSpeedButton2;
    QStatusBar* StatusBar1;

signals:
    // The admission was granted or withdrawn, after the flag was set.
    void accessChanged(bool granted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Edit1KeyDown(QKeyEvent* event);
    void Edit2KeyDown(QKeyEvent* event);
    void FormKeyDown(QKeyEvent* event);

    TForm1* const Form1;
    TErori* const Erori;
};
