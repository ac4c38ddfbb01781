#pragma once

#include <QDialog>

class TEvidente : public QDialog {
    Q_OBJECT

public:
    explicit TEvidente(QWidget* parent = nullptr);
};
