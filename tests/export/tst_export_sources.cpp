/*
 * Checks what a register listing hands to the export, without depending on a real text format. A
 * probe writer takes the place of the xtTXT writer around each test, and the tests read back the
 * file it wrote as plain lines. The path runs from fixture to listing, through ListingSource into
 * the exporter, and RunExport returns the path of the file to read.
 */
#include "ExportFixture.h"
#include "FileContent.h"
#include "ProbeWriter.h"

#include "export/core/WriterRegistry.h"
#include "export/core/mxExport.h"
#include "platform/CodePage.h"
#include "register/core/ListingSource.h"

#include <QTest>

using namespace norvix::exporting;

class ExportSources : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and cleanup after it, also when a check failed.
    void init() { overrideWriterForTesting(xtTXT, ProbeWriter::make); }
    void cleanup() { overrideWriterForTesting(xtTXT, nullptr); }

    void listingGivesTheRegistersColumnsAndTexts() {
        ExportFixture fixture;
        const auto listing = fixture.listing();
        // Set before the export so that the position check at the end has a known row to compare
        // with.
        listing->moveTo(1);
        ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exportToFile(exporter, source, xtTXT, fixture.file(QStringLiteral("lista")));
        exporter.Options &= ~xoShowExportDate;

        // Rows start at index 6 and come three lines apart: 6, 9, 12. value() gives an empty
        // string past the end, so a short file fails a check instead of asserting.
        const QStringList written =
            norvix::platform::codepage::decode(readFile(exporter.RunExport()))
                .split(QStringLiteral("\r\n"));
        QCOMPARE(written.value(2),
                 QStringLiteral("#|[Numele si prenumele/50/1h]|[Tatal/24/1h]|[Mama/24/1h]|"
                                "[Localitatea/24/1h]|[Adresa/60/1h]|[C.N.P./13/3h]|[Sex/1/3h]|"
                                "[Data nasterii/10/3h]|[Decedat/2/3h]|[Data decesului/10/3h]|"
                                "[Observatii/200/1h]"));
        // In the listing's order, by Romanian collation: Ş after P.
        QCOMPARE(written.value(6), QStringLiteral("1|[ANDREI ŢIPLEA/50/1]|[/24/1]|[/24/1]|"
                                                  "[ÎNTORSURA/24/1]|[Nr. 12, ap. 4/60/1]|"
                                                  "[2750101080021/13/3]|[F/1/3]|[01.01.1975/10/3]|"
                                                  "[DA/2/3]|[04.03.2020/10/3]|[/200/1]"));
        QVERIFY(written.value(9).startsWith(QStringLiteral("2|[POP ANA/50/1]")));
        QVERIFY(written.value(12).startsWith(QStringLiteral("3|[ŞTEFĂNESCU ION/50/1]")));
        // An empty date of death still gets its cell, with the column's 10/3 kept.
        QVERIFY(written.value(12).contains(QStringLiteral("|[NU/2/3]|[/10/3]|")));
        // The listing stands where it stood, and its views follow it again.
        QCOMPARE(listing->position(), 1);
        QVERIFY(!listing->viewsSuspended());
    }

    void listingExportsWhatItsFilterShows() {
        ExportFixture fixture;
        const auto listing = fixture.listing(QStringLiteral("DATAN"), "(LOCALIT='BRAN')");
        ListingSource source(*listing);
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exportToFile(exporter, source, xtTXT, fixture.file(QStringLiteral("lista")));
        const QString text = norvix::platform::codepage::decode(readFile(exporter.RunExport()));
        QVERIFY(!text.contains(QStringLiteral("ANDREI")));
        // Reverses the name order of the other test, where POP precedes ŞTEFĂNESCU, so it shows
        // that the DATAN order reached the file.
        QVERIFY(text.indexOf(QStringLiteral("ŞTEFĂNESCU")) < text.indexOf(QStringLiteral("POP")));
    }
};

QTEST_GUILESS_MAIN(ExportSources)
#include "tst_export_sources.moc"
