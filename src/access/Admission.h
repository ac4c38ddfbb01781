#pragma once

#include <QString>

#include <optional>

class TErori;
class TForm1;
class TForm4;
class TForm5;

namespace norvix::access {

// What "Administrare" does: once admitted, it opens the administration window; before, it
// admits the clerk at once when no password is set, or after the password prompt when the
// typed text matches the stored one.
class Admission {
public:
    Admission(TForm1& start, TErori& messages, TForm4& administration, TForm5& prompt);

    void Run();

private:
    // The stored form, or nothing when the record cannot be read. An unreadable record is not
    // "no password": the clerk is told and the admission refused.
    std::optional<QString> readStoredPassword() const;
    void grantAccess();

    TForm1* const Form1;
    TErori* const Erori;
    TForm4* const Form4;
    TForm5* const Form5;
};

} // namespace norvix::access
