#pragma once

#include <QDialog>

class TErori : public QDialog {
    Q_OBJECT

public:
    explicit TErori(QWidget* parent = nullptr);
};
