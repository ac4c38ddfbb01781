/*
 * Writes the same listing twice, once with norvix-cli and once with TmxCustomExport inside this
 * process, and compares the two documents. Both sides must use the same filter, order and screen
 * measure, or the bytes differ for reasons that have nothing to do with the command line.
 */
#include "CliRunner.h"
#include "FileContent.h"

#include "../export/ExportFixture.h"

#include "export/core/mxExport.h"
#include "platform/gui/ScreenDisplay.h"
#include "register/core/ListingSource.h"

#include <QDir>
#include <QTest>

using namespace norvix::exporting;

namespace {

// A document without its last paragraph, the export date, which names the moment of writing.
QByteArray withoutExportDate(const QByteArray& document) {
    // Cuts at the last paragraph mark, since the date is the last thing written.
    return document.left(document.lastIndexOf("\\par "));
}

} // namespace

// The register's documents written by norvix-cli are those of the register's export in file
// style, measured on a screen of 96 dots per inch (the offscreen one).
class TestCliDocuments : public QObject {
    Q_OBJECT

private slots:
    void writesTheRegistersDocument_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("extension");
        QTest::newRow("rtf") << "rtf" << int(xtRTF) << ".RTF";
        QTest::newRow("doc") << "doc" << int(xtWord) << ".DOC";
        QTest::newRow("dif") << "dif" << int(xtDIF) << ".DIF";
        QTest::newRow("slk") << "slk" << int(xtSYLK) << ".SLK";
    }
    void writesTheRegistersDocument() {
        QFETCH(QString, word);
        QFETCH(int, type);
        QFETCH(QString, extension);
        ExportFixture fixture;
        // The extension given here is replaced by that of the format: lista.txt becomes lista.RTF
        // for rtf.
        const QString output = fixture.file(QStringLiteral("lista.txt"));
        const CliResult result = runCli({"export", word, fixture.folder(), output, "--filter",
                                         "(LOCALIT='BRAN')", "--order", "DATAN"});
        QVERIFY2(result.exitCode == 0, qPrintable(describe(result)));
        const QString written = fixture.file(QStringLiteral("lista") + extension);
        QCOMPARE(result.outLines(), QStringList{QDir::toNativeSeparators(written)});

        const norvix::platform::display::ScreenDisplay screen;
        // The display is a local object installed by address, so it must be uninstalled before the
        // function ends. No checking macro stands between the two install calls, because a failing
        // one would return early and leave the address behind.
        norvix::platform::display::install(&screen);
        const auto listing = fixture.listing(QStringLiteral("DATAN"), "(LOCALIT='BRAN')");
        ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.setSource(&source);
        exporter.SetExportType(TmxExportType(type));
        exporter.ExportStyle = xsFile;
        exporter.FileName = fixture.file(QStringLiteral("fereastra"));
        // RunExport returns the name of the file it wrote, with its extension.
        const QByteArray expected = readFile(exporter.RunExport());
        norvix::platform::display::install(nullptr);

        // Guards against two empty or nearly empty documents passing as equal.
        QVERIFY(expected.size() > 200);
        // The DIF and SLK documents are compared whole, without cutting off a date.
        if (type == xtRTF || type == xtWord)
            QCOMPARE(withoutExportDate(readFile(written)), withoutExportDate(expected));
        else
            QCOMPARE(readFile(written), expected);
    }
};

QTEST_MAIN(TestCliDocuments)
#include "tst_cli_documents.moc"
