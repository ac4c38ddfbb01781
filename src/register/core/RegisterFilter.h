#pragma once

#include <QDate>
#include <QString>

// What the register's selection panel asks for, and the filter text that selects it.
namespace norvix::population {

struct Selection {
    enum class Sex { Any, Male, Female };
    enum class Deceased { Any, Alive, Dead };

    QString name;     // as typed; blanks at the ends are dropped from the term
    QString locality; // empty: any locality
    Sex sex = Sex::Any;
    bool anyBirthDate = true;
    QDate bornFrom, bornTo;
    Deceased deceased = Deceased::Any;
    QDate diedFrom, diedTo;
};

// The terms in the register's order, each in parentheses, not yet joined: (A)(B)(C).
// A quote typed in a name or a locality is doubled, as the filter language writes it, so no
// typed text reaches beyond its own term.
QString filterTerms(const Selection& selection);

// A text written as a quoted filter literal, without the quotes.
QString quoteLiteral(const QString& text);

} // namespace norvix::population
