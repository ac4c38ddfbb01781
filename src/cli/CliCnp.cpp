#include "Commands.h"

#include "platform/DateFormat.h"
#include "register/core/CnpCode.h"

using norvix::registering::CnpCode;

// One line per code: the code, "corect" or "incorect", the sex word and the birth date, as
// the person form would derive them.
int norvix::cli::runCnp(const QStringList& args, Streams io) {
    if (args.isEmpty())
        return usageError(io, QStringLiteral("cnp CODE..."));
    const QDate today = QDate::currentDate();
    const QChar tab = QLatin1Char('\t');
    for (const QString& code : args) {
        io.out << code << tab
               << (CnpCode::Corect(code, false) ? QStringLiteral("corect")
                                                : QStringLiteral("incorect"))
               << tab << CnpCode::Sex(code) << tab
               << norvix::platform::dates::toText(CnpCode::NascutLa(code, today)) << '\n';
    }
    return outputWritten(io, QStringLiteral("cnp"));
}
