#include "Commands.h"

#include "register/core/RegisterAudit.h"

using namespace norvix::registering;

// The register's audit: one line per finding, then the count of each kind. Exits with 1 when
// anything is found, so that a scheduled job can warn.
int norvix::cli::runCheck(const QStringList& args, Streams io) {
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return usageError(io, QStringLiteral("check DATAFOLDER"));
    const AuditReport report = auditRegister(args[0], QDate::currentDate());
    for (const QString& line : reportLines(report))
        io.out << line << '\n';
    io.out.flush();
    return report.clean() ? 0 : 1;
}
