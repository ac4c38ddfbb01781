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
    if (selection.sex == Selection::Sex::Male)
        terms += QStringLiteral("(SEX='B')");
    else if (selection.sex == Selection::Sex::Female)
        terms += QStringLiteral("(SEX='F')");
    if (!selection.anyBirthDate)
        terms += QStringLiteral("(DATAN>='%1')(DATAN<='%2')")
                     .arg(dates::toText(selection.bornFrom), dates::toText(selection.bornTo));
    if (selection.deceased == Selection::Deceased::Alive)
        terms += QStringLiteral("(DECEDAT='NU')");
    else if (selection.deceased == Selection::Deceased::Dead)
        terms += QStringLiteral("(DECEDAT='DA') AND (DATAD>='%1') AND (DATAD<='%2')")
                     .arg(dates::toText(selection.diedFrom), dates::toText(selection.diedTo));
    return terms;
}

} // namespace norvix::population
