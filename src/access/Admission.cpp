/*
 * Decides whether the clerk gets into the administration functions. The stored value is read
 * first; an empty one admits with a warning, any other leads to the prompt and a comparison by
 * PasswordHash. Admission itself is recorded through the check box of Form4, whose handler sets
 * the flag in Form1 that the next Run looks at.
 */
#include "Admission.h"

#include "Unit4.h"
#include "Unit5.h"
#include "access/core/PasswordHash.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "store/MachineRecord.h"

#include <QCheckBox>

#include <exception>

namespace norvix::access {

// Only the addresses are kept, so the four windows must outlive this object.
Admission::Admission(TForm1& start, TErori& messages, TForm4& administration, TForm5& prompt)
    : Form1(&start)
    , Erori(&messages)
    , Form4(&administration)
    , Form5(&prompt) {}

std::optional<QString> Admission::readStoredPassword() const {
    try {
        return Form1->ReadRegistryValue(store::machinerecord::passwordName);
    } catch (const std::exception& error) {
        Erori->Mesaj(QStringLiteral("Administrare"),
                     QStringLiteral("Parola de administrator nu poate fi citita.\r\n") +
                         QString::fromUtf8(error.what()),
                     TErori::mbOK, TErori::mtError);
        return std::nullopt;
    }
}

// setChecked runs CheckBox1Click through toggled only when the state changes; the direct call sets
// the flag even if the box was already checked.
void Admission::grantAccess() {
    Form4->CheckBox1->setChecked(true);
    Form4->CheckBox1Click();
}

void Admission::Run() {
    if (Form1->AccessGranted) {
        Form4->exec();
        return;
    }
    const std::optional<QString> stored = readStoredPassword();
    if (!stored)
        return;
    if (stored->isEmpty()) {
        Erori->Mesaj(QStringLiteral("Administrare"),
                     QStringLiteral("        ATENTIE!\r\nNu aveti nici o parola!"), TErori::mbOK,
                     TErori::mtWarning);
        grantAccess();
        return;
    }
    QString typed;
    if (!Form5->InputQuery2(QStringLiteral("IDENTIFICARE ADMIN"), QStringLiteral("PAROLA :"),
                            typed))
        return;
    // Read again: the value may have changed while the prompt was open.
    const std::optional<QString> current = readStoredPassword();
    // A value emptied while the prompt was open is no hash and matches nothing, so it refuses here
    // instead of admitting.
    const bool matches = current && PasswordHash::verify(typed, *current);
    // Comes after the comparison, which needs the text, and before the returns, so it runs on each
    // outcome.
    typed.fill(QChar(0));
    if (!current)
        return;
    if (!matches) {
        Erori->Mesaj(QStringLiteral("Greseala!"), QStringLiteral("PAROLA INCORECTA !"),
                     TErori::mbOK, TErori::mtError);
        return;
    }
    grantAccess();
}

} // namespace norvix::access
