/*
 * Turns a selection into filter text in two steps: filterTerms writes parenthesised terms for the
 * criteria in use, and joinFilterTerms puts AND between neighbouring ones. The typed name and
 * locality pass through quoteLiteral before they enter a term, which keeps the number of quotes
 * even. joinFilterTerms relies on that to tell quoted values from boundaries.
 */
#include "RegisterFilter.h"

#include "EntryText.h"
#include "platform/DateFormat.h"

namespace norvix::registering {

QString quoteLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return quoted;
}

QString joinFilterTerms(const QString& terms) {
    const QString trimmed = trimControls(terms);
    // A pair inside a quoted value is part of what was typed, not a boundary between terms.
    // A doubled quote flips the state twice, so it needs no case of its own.
    QString joined;
    joined.reserve(trimmed.size() + 16);
    bool quoted = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        joined += c;
        // Nothing is added when even a blank stands between the two parentheses, so the DECEDAT
        // and DATAD terms, already joined by filterTerms, do not get a second AND.
        if (!quoted && c == QLatin1Char(')') && i + 1 < trimmed.size() &&
            trimmed[i + 1] == QLatin1Char('('))
            joined += QStringLiteral(" AND ");
    }
    return joined;
}

QString filterTerms(const Selection& selection) {
    QString terms;
    if (!selection.name.isEmpty())
        terms += QStringLiteral("(NUMEP='%1*')").arg(quoteLiteral(selection.name.trimmed()));
    if (!selection.locality.isEmpty())
        terms += QStringLiteral("(LOCALIT='%1')").arg(quoteLiteral(selection.locality));
    if (selection.sex)
        terms += QStringLiteral("(SEX='%1')").arg(storedCode(*selection.sex));
    // Both bounds are inclusive, so equal dates select a single day.
    if (!selection.anyBirthDate)
        terms += QStringLiteral("(DATAN>='%1')(DATAN<='%2')")
                     .arg(platform::dates::toText(selection.bornFrom),
                          platform::dates::toText(selection.bornTo));
    // An empty optional equals neither value, so no term is written and DECEDAT is left
    // unrestricted.
    if (selection.deceased == Deceased::No)
        terms += QStringLiteral("(DECEDAT='%1')").arg(storedCode(Deceased::No));
    else if (selection.deceased == Deceased::Yes)
        terms += QStringLiteral("(DECEDAT='%1') AND (DATAD>='%2') AND (DATAD<='%3')")
                     .arg(storedCode(Deceased::Yes), platform::dates::toText(selection.diedFrom),
                          platform::dates::toText(selection.diedTo));
    return terms;
}

} // namespace norvix::registering
