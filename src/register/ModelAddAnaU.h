#pragma once

#include "platform/widgets/DatePicker.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCNPEdit;
class TErori;
class TForm1;

namespace norvix::platform {
class FlatSpeedButton;
}

// The person form: the register fills it, shows it with EditModal and, when that returns
// true, reads the fields and writes the table. The form only holds and checks the entries.
class TAddOm : public QDialog {
    Q_OBJECT

public:
    // `start` gives the localities already typed and shows what is wrong with an entry;
    // `messages` asks before a code that another person holds is saved.
    TAddOm(TForm1& start, TErori& messages, QWidget* parent = nullptr);

    // Every field to its empty state; the locality list is read again from the person table.
    void ResetFields();
    // Shows the form modally under `title`; true when "Memoreaza" accepted the entries.
    bool EditModal(const QString& title);

    bool Saved = false;
    // The person being changed, set by the register after ResetFields; none while adding. A
    // code that only this person holds is no repeated code.
    std::optional<qlonglong> PersonId;

    QLabel* Label2 = nullptr; // the title
    QLineEdit* Nume = nullptr;
    QLineEdit* Tata = nullptr;
    QLineEdit* Mama = nullptr;
    QLineEdit* Adresa = nullptr;
    QComboBox* Localit = nullptr;
    TCNPEdit* CNP = nullptr;
    QComboBox* Sex = nullptr;
    norvix::platform::DatePicker* DataN =
        nullptr; // empty for a person whose birth date is not known
    QComboBox* Decedat = nullptr;
    norvix::platform::DatePicker* DataD = nullptr;
    QPlainTextEdit* Obs = nullptr;
    norvix::platform::FlatSpeedButton* LbSpeedButton1 = nullptr; // "Memoreaza"
    norvix::platform::FlatSpeedButton* BitBtn1 = nullptr;        // "Renunt"

    void LbSpeedButton1Click();
    void BitBtn1Click();
    void CNPChange();
    // Enter (13) moves to the next field and becomes 0.
    void EnterTab(int& Key);
    // Escape (27) closes the form unsaved.
    void FormKeyDown(int& Key);

private:
    // True when no other person holds the code, or the clerk confirms the save.
    bool codeConfirmed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TForm1* const Form1;
    TErori* const Erori;
};
