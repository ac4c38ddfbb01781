#include "Unit4.h"
#include "Unit5.h"
#include "access/core/PasswordHash.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "app/Unit3.h"
#include "app/Windows.h"
#include "store/MachineRecord.h"

#include <QCheckBox>

#include <exception>
#include <optional>

using norvix::access::PasswordHash;

namespace {

// The stored form, or nothing when the record cannot be read. An unreadable record is not
// "no password": the clerk is told and the admission refused.
std::optional<QString> readStoredPassword() {
    try {
        return Form1->ReadRegistryValue(norvix::store::machinerecord::passwordName);
    } catch (const std::exception& error) {
        Mesaj(QStringLiteral("Administrare"),
              QStringLiteral("Parola de administrator nu poate fi citita.\r\n") +
                  QString::fromUtf8(error.what()),
              TErori::mbOK, TErori::mtError);
        return std::nullopt;
    }
}

void grantAccess() {
    Form4->CheckBox1->setChecked(true);
    Form4->CheckBox1Click();
}

} // namespace

void TForm3::MButAdmClick() {
    if (Form1->AccessGranted) {
        Form4->exec();
        return;
    }
    const std::optional<QString> stored = readStoredPassword();
    if (!stored)
        return;
    if (stored->isEmpty()) {
        Mesaj(QStringLiteral("Administrare"),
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
    const bool matches = current && PasswordHash::verify(typed, *current);
    typed.fill(QChar(0));
    if (!current)
        return;
    if (!matches) {
        Mesaj(QStringLiteral("Greseala!"), QStringLiteral("PAROLA INCORECTA !"), TErori::mbOK,
              TErori::mtError);
        return;
    }
    grantAccess();
}
