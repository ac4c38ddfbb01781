#pragma once

#include <QWidget>

class TForm3 : public QWidget {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    // The admission flow of "Administrare"; defined with the administration window.
    void MButAdmClick();
    // Shows whether access is granted: the padlock on "Administrare", "Evidenta" and
    // "Salvare" enabled together.
    void SetAccessState(bool granted);
};
