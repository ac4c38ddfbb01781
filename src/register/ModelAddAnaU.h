#pragma once

#include <QDialog>

class TAddOm : public QDialog {
    Q_OBJECT

public:
    explicit TAddOm(QWidget* parent = nullptr);
};
