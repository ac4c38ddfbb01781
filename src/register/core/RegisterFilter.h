#pragma once

#include "PersonRecord.h"

#include <QDate>
#include <QString>

#include <optional>

// What the register's selection panel asks for, and the filter text that selects it.
namespace norvix::registering {

struct Selection {
    QString name;           // as typed; blanks at the ends are dropped from the term
    QString locality;       // empty: any locality
    std::optional<Sex> sex; // none: either
    bool anyBirthDate = true;
    QDate bornFrom, bornTo;
    std::optional<Deceased> deceased; // none: either; dead ones within diedFrom to diedTo
    QDate diedFrom, diedTo;
};

// The terms in the register's order, each in parentheses, not yet joined: (A)(B)(C).
// A quote typed in a name or a locality is doubled, as the filter language writes it, so no
// typed text reaches beyond its own term.
QString filterTerms(const Selection& selection);

// The terms joined into one filter: "(A)(B)(C)" becomes "(A) AND (B) AND (C)". Control
// characters and blanks at the ends are dropped; a ")(" inside a quoted value stays as typed.
QString joinFilterTerms(const QString& terms);

// A text written as a quoted filter literal, without the quotes.
QString quoteLiteral(const QString& text);

} // namespace norvix::registering
