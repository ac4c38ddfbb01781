/*
 * Looks up who holds a personal code by querying the person table and collecting each matching
 * row's identifier and name, minus the excepted person.
 */
#include "CodeHolders.h"

#include "PersonId.h"
#include "store/PersonTable.h"
#include "store/Query.h"

namespace norvix::registering {

QList<CodeHolder> codeHolders(const QString& tablePath, const QString& code,
                              std::optional<qlonglong> except) {
    store::Query query;
    query.addLine(QStringLiteral("SELECT *"));
    query.addLine(QStringLiteral("FROM ") + store::persontable::quotedPath(tablePath));
    query.addLine(QStringLiteral("WHERE CNP=:CNP"));
    query.addLine(QStringLiteral("ORDER BY NUMEP, IDOM"));
    query.bindParameter(QStringLiteral("CNP"), store::ParameterValue::fromText(code));
    query.open();
    QList<CodeHolder> holders;
    for (query.first(); !query.atEnd(); query.next()) {
        CodeHolder holder{personId(query.text(QStringLiteral("IDOM"))),
                          query.text(QStringLiteral("NUMEP"))};
        // A row without an identifier never equals a given `except`, so it stays in the list; with
        // no `except`, nobody is left out.
        if (except && holder.id == except)
            continue;
        holders.append(holder);
    }
    return holders;
}

} // namespace norvix::registering
