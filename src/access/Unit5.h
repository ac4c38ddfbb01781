#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// The password prompt: caption and prompt set on every use, the typed text handed back only
// on "Verifica".
class TForm5 : public QDialog {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);

    // Shows the prompt modally with an empty edit. On "Verifica" stores the typed text in value
    // and gives true; on "Renunt" or Escape gives false and leaves value as it was.
    bool InputQuery2(const QString& caption, const QString& prompt, QString& value);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QStatusBar* StatusBar1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Edit1KeyDown(QKeyEvent* event);
    void FormKeyDown(QKeyEvent* event);
};
