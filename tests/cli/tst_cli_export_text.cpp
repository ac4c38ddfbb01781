/*
 * Exports the sample register as text, CSV, tab-separated text and HTML, both with norvix-cli and
 * with TmxCustomExport in this process, and compares the lines. The export-date line is taken out
 * on both sides, because the two documents are written at different moments.
 */
#include "CliRunner.h"
#include "FileContent.h"

#include "../export/ExportFixture.h"

#include "export/core/mxExport.h"
#include "register/core/ListingSource.h"

#include <QTest>

using namespace norvix::exporting;

namespace {

// The lines of a document without its export-date line, which names the moment of the export.
QList<QByteArray> withoutExportDate(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    const qsizetype before = lines.size();
    lines.removeIf([](const QByteArray& line) { return line.startsWith("Creat la "); });
    // Exactly one line must have gone. Otherwise a marker is returned in place of the lines, so a
    // document with no date line, or with two, does not match a proper one.
    return lines.size() == before - 1 ? lines : QList<QByteArray>{"no export-date line"};
}

} // namespace

class TestCliExportText : public QObject {
    Q_OBJECT

private slots:
    void writesAsTheRegister_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("filter");
        QTest::newRow("txt") << "txt" << int(xtTXT) << ".TXT" << QString();
        QTest::newRow("csv") << "csv" << int(xtCSV) << ".CSV" << QString();
        QTest::newRow("tab") << "tab" << int(xtTAB) << ".TXT" << QString();
        QTest::newRow("html") << "html" << int(xtHTML) << ".HTML" << QString();
        QTest::newRow("htm, narrowed") << "htm" << int(xtHTML) << ".HTM"
                                       << "(LOCALIT='BRAN')";
    }

    void writesAsTheRegister() {
        QFETCH(QString, word);
        QFETCH(int, type);
        QFETCH(QString, extension);
        QFETCH(QString, filter);
        ExportFixture fixture;
        // The given extension gives way to that of the format: lista.old becomes lista.CSV for
        // csv.
        QStringList args{"export", word, fixture.folder(), fixture.file("lista.old")};
        if (!filter.isEmpty())
            args << "--filter" << filter;
        const CliResult result = runCli(args);
        QVERIFY2(result.exitCode == 0, qPrintable(describe(result)));
        const QString written = fixture.file("lista" + extension);
        QCOMPARE(result.outText().trimmed(), written);

        // The command line names no order, so this also fixes NUMEP as its default.
        const auto listing = fixture.listing(QStringLiteral("NUMEP"), filter);
        ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.setSource(&source);
        exporter.SetExportType(TmxExportType(type));
        // The words htm and html share one export type and differ only in the extension, which has
        // to be set apart from the type.
        exporter.HTML.Extension = extension == ".HTM" ? exHTM : exHTML;
        exporter.ExportStyle = xsFile;
        exporter.FileName = fixture.file("register");
        const QByteArray cli = readFile(written);
        QCOMPARE(withoutExportDate(cli), withoutExportDate(readFile(exporter.RunExport())));
        QVERIFY(cli.contains("POP ANA"));
        // Equal documents could both ignore the filter. ANDREI must therefore be missing exactly
        // when the filter asks for BRAN, while POP ANA is there in both cases.
        QCOMPARE(cli.contains("ANDREI"), filter.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliExportText)
#include "tst_cli_export_text.moc"
