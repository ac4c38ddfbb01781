#include "PersonTable.h"

#include "platform/FileNames.h"

namespace norvix::store::persontable {

QString path(const QString& dataFolder) {
    return dataFolder + QLatin1Char('/') + fileName;
}

bool exists(const QString& dataFolder) {
    return files::existsIgnoringCase(dataFolder + QLatin1Char('/') + createdName);
}

QString quotedPath(const QString& path) {
    QString inner = path;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QList<FieldDescriptor> fields() {
    const auto text = [](const char* name, int length) {
        return FieldDescriptor{QString::fromLatin1(name), FieldType::Character, length, 0, 0};
    };
    const auto date = [](const char* name) {
        return FieldDescriptor{QString::fromLatin1(name), FieldType::Date, 8, 0, 0};
    };
    return {{QStringLiteral("IDOM"), FieldType::Numeric, 10, 0, 0},
            text("NUMEP", 50),
            text("TATA", 24),
            text("MAMA", 24),
            text("ADRESA", 60),
            text("LOCALIT", 24),
            text("CNP", 13),
            text("SEX", 1),
            date("DATAN"),
            text("DECEDAT", 2),
            date("DATAD"),
            text("OBS", 200)};
}

QStringList createStatement(const QString& dataFolder) {
    return {
        QStringLiteral("CREATE TABLE ") + quotedPath(dataFolder + QLatin1Char('/') + createdName),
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
