#include "RegisterFilter.h"

#include "platform/DateFormat.h"

namespace norvix::population {

QString quoteLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return quoted;
}

QString filterTerms(const Selection& selection) {
    QString terms;
    if (!selection.name.isEmpty())
        terms += QStringLiteral("(NUMEP='%1*')").arg(quoteLiteral(selection.name.trimmed()));
    if (!selection.locality.isEmpty())
        terms += QStringLiteral("(LOCALIT='%1')").arg(quoteLiteral(selection.locality));
    if (selection.sex)
        terms += QStringLiteral("(SEX='%1')").arg(storedCode(*selection.sex));
    if (!selection.anyBirthDate)
        terms += QStringLiteral("(DATAN>='%1')(DATAN<='%2')")
                     .arg(dates::toText(selection.bornFrom), dates::toText(selection.bornTo));
    if (selection.deceased == Deceased::No)
        terms += QStringLiteral("(DECEDAT='%1')").arg(storedCode(Deceased::No));
    else if (selection.deceased == Deceased::Yes)
        terms += QStringLiteral("(DECEDAT='%1') AND (DATAD>='%2') AND (DATAD<='%3')")
                     .arg(storedCode(Deceased::Yes), dates::toText(selection.diedFrom),
                          dates::toText(selection.diedTo));
    return terms;
}

} // namespace norvix::population
