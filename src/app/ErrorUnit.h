#pragma once

#include <QDialog>

class QLabel;

namespace norvix::platform {
class FlatSpeedButton;
class GradientPanel;
} // namespace norvix::platform

// The message dialog: every question and notice of the program's windows. One instance lives
// for the whole run, handed to each window that asks or tells, and is dressed afresh by every
// call of Mesaj.
class TErori : public QDialog {
    Q_OBJECT

public:
    // Members of the button set: the bits of the standard message-dialog button set. The
    // buttons stand left to right as DA, NU, RENUNT, OK whatever the bit order.
    static constexpr quint16 mbYes = 0x0001;
    static constexpr quint16 mbNo = 0x0002;
    static constexpr quint16 mbOK = 0x0004;
    static constexpr quint16 mbCancel = 0x0008;

    // Kinds, numbered as the standard message-dialog kinds. Any other number is an error.
    static constexpr int mtWarning = 0;
    static constexpr int mtError = 1;
    static constexpr int mtInformation = 2;
    static constexpr int mtConfirmation = 3;

    // Results: the standard modal results. Every way out but a button gives mrCancel.
    static constexpr quint16 mrOk = 1;
    static constexpr quint16 mrCancel = 2;
    static constexpr quint16 mrYes = 6;
    static constexpr quint16 mrNo = 7;

    explicit TErori(QWidget* parent = nullptr);

    // Shows `text` (plain text; every CR LF starts a new centred line) under `heading` with
    // the buttons of the set, modally, and returns the result of the button that ended it.
    // An empty set shows nothing and returns mrCancel.
    quint16 Mesaj(const QString& heading, const QString& text, quint16 buttons, int kind);

    norvix::platform::GradientPanel* GradientPanel1; // header band
    QLabel* Image1;                                  // the kind's icon
    QLabel* Label1;                                  // heading
    QLabel* Label2;                                  // text
    norvix::platform::GradientPanel* GradientPanel2; // footer band
    norvix::platform::FlatSpeedButton* BE1;          // DA
    norvix::platform::FlatSpeedButton* BE2;          // NU
    norvix::platform::FlatSpeedButton* BE3;          // RENUNT
    norvix::platform::FlatSpeedButton* BE4;          // OK

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dressFor(int kind);
    void layOutButtons(quint16 buttons, int& shown);

    quint16 result_ = mrCancel;
};
