#include "PersonTable.h"

#include "platform/FileNames.h"

namespace norvix::store::persontable {

QString path(const QString& dataFolder) {
    return dataFolder + QLatin1Char('/') + fileName;
}

bool exists(const QString& dataFolder) {
    return files::existsIgnoringCase(dataFolder + QLatin1Char('/') + createdName);
}

QStringList createStatement(const QString& dataFolder) {
    return {
        QStringLiteral("CREATE TABLE \"%1/%2\"").arg(dataFolder, createdName),
        QStringLiteral("("),
        QStringLiteral("IDOM       DECIMAL(10,0),"),
        QStringLiteral("NUMEP      CHAR(50),"),
        QStringLiteral("TATA       CHAR(24),"),
        QStringLiteral("MAMA       CHAR(24),"),
        QStringLiteral("ADRESA     CHAR(60),"),
        QStringLiteral("LOCALIT    CHAR(24),"),
        QStringLiteral("CNP        CHAR(13),"),
        QStringLiteral("SEX        CHAR(1),"),
        QStringLiteral("DATAN      DATE,"),
        QStringLiteral("DECEDAT    CHAR(2),"),
        QStringLiteral("DATAD      DATE,"),
        QStringLiteral("OBS        CHAR(200) )"),
    };
}

} // namespace norvix::store::persontable
