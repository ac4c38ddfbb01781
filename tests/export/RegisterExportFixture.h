#pragma once

#include "ExportFixture.h"
#include "export/core/mxExport.h"
#include "register/core/ListingSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// A small register exported as the register's window exports it, in file style: a name with
// Romanian letters, remarks with a comma, a double quote, a line break and markup, an empty
// remark, and a person deleted before the export. The export date is fixed, so whole
// documents compare byte for byte.
class RegisterExportFixture {
public:
    RegisterExportFixture();

    // Exports the listing to `type` and gives the path written (empty for the clipboard).
    QString exportTo(norvix::exporting::TmxExportType type);

    norvix::exporting::TmxCustomExport& exporter() { return exporter_; }
    QString folder() const { return table_.folder(); }

    // Narrows the listing as the register's selection does.
    void filter(const QString& text);

private:
    ExportFixture table_;
    std::unique_ptr<norvix::store::Query> listing_;
    std::unique_ptr<norvix::exporting::ListingSource> source_;
    norvix::exporting::TmxCustomExport exporter_;
};

// The Windows-1250 text of a file, as lines without their CR LF.
QStringList fileLines(const QString& path);
// The text of an exported text file (in the platform's character set for them), as lines
// without their CR LF.
QStringList textFileLines(const QString& path);
// `text` in the platform's character set for exported text files.
QByteArray textFileBytes(const QString& text);

// The bytes of a file of tests/export/expected.
QByteArray expectedBytes(const char* name);
// The same of an expected text file, which is kept in UTF-8, in the platform's character set for
// exported text files.
QByteArray expectedTextBytes(const char* name);
