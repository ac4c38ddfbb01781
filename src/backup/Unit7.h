#pragma once

#include <QDialog>

class TContor : public QDialog {
    Q_OBJECT

public:
    explicit TContor(QWidget* parent = nullptr);
};
