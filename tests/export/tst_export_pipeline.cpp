#include "FileContent.h"
#include "MemorySource.h"
#include "ProbeWriter.h"
#include "SmallDisk.h"

#include "export/core/DocumentOutput.h"
#include "export/core/DocumentWriter.h"
#include "export/core/WriterRegistry.h"
#include "export/core/mxExport.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace norvix::exporting;

namespace {

using Kind = RowSource::FieldKind;

// Three columns and two persons, the second column right-aligned and narrower than its text.
MemorySource smallSource() {
    MemorySource source;
    source.columns = {{QStringLiteral("Nume"), Kind::Text, 6, 1, true},
                      {QStringLiteral("Varsta"), Kind::Number, 15, 2, true},
                      {QStringLiteral("Nascut"), Kind::Date, 0, 3, true}};
    source.rows = {{QStringLiteral("ION"), QStringLiteral("42"), QStringLiteral("01.02.1983")},
                   {QStringLiteral("ANA"), QVariant(), QStringLiteral("")}};
    return source;
}

QDateTime fixedMoment() {
    return QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7));
}

QByteArray lines(const QStringList& list) {
    return (list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace

class ExportPipeline : public QObject {
    Q_OBJECT

private slots:
    void init() {
        overrideWriterForTesting(xtTXT, ProbeWriter::make);
        ProbeWriter::failAfterRows = -1;
    }
    void cleanup() { overrideWriterForTesting(xtTXT, nullptr); }

    void writesThePartsInOrder() {
        QTemporaryDir dir;
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exportToFile(exporter, source, xtTXT, dir.filePath(QStringLiteral("lista.xls")));
        exporter.Clock = fixedMoment;
        exporter.OnGetHeader = [](quint32 count, QString& header) {
            header = QStringLiteral("Persoane: %1\r\nSat").arg(count);
        };
        QStringList events;
        exporter.OnBeginExport = [&] {
            events << QStringLiteral("begin");
        };
        exporter.OnEndExport = [&] {
            events << QStringLiteral("end");
        };
        exporter.OnExport = [&](quint32 current, quint32 total, const TmxValues& values, bool) {
            events << QStringLiteral("%1/%2 %3").arg(current).arg(total).arg(values[0].toString());
        };

        const QString written = exporter.RunExport();
        QCOMPARE(written, dir.filePath(QStringLiteral("lista.TXT")));
        // Widths: the text column's size, 15 for a number, the date format's length; the line
        // is 6 + 15 + 10, two separators and the row-number cell with its separator.
        const QString separator(6 + 15 + 10 + 2 + 1 + 1, u'=');
        QCOMPARE(readFile(written),
                 lines({"<start>", "Persoane: 2", "Sat", "<header>",
                        "#|[Nume/6/1h]|[Varsta/15/2h]|[Nascut/10/3h]", "</header>", separator,
                        "<row 0>", "1|[ION/6/1]|[42/15/2]|[01.02.1983/10/3]", "</row>", "<row 1>",
                        "2|[ANA/6/1]|[** NUL **/15/2]|[/10/3]", "</row>", "<after>", separator,
                        "Creat la 21.12.2026 09:05:07", "<end>"}));
        QCOMPARE(events, QStringList({"begin", "0/2 ION", "1/2 ANA", "end"}));
        QCOMPARE(source.saved, 1);
        QCOMPARE(source.restored, 1);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files) == QStringList{"lista.TXT"});
    }

    void leavesOutWhatTheOptionsTurnOff() {
        QTemporaryDir dir;
        MemorySource source = smallSource();
        source.columns[1].visible = false;
        source.selectedRows = {1}; // ANA, read second
        TmxCustomExport exporter;
        exportToFile(exporter, source, xtTXT, dir.filePath(QStringLiteral("lista")));
        exporter.Options =
            xoSelectedRowsOnly | xoRowNumbers | xoShowHeader | xoHeaderLine | xoTruncate;
        exporter.ColumnWidths = {QStringLiteral("2"), QString(), QStringLiteral("lat")};
        exporter.Captions = {QStringLiteral("N")};

        const QString written = exporter.RunExport();
        // The hidden column still counts one separator in the line width; the only selected
        // row is numbered 1; "ION" cut to 2 characters is the truncation symbol alone.
        QCOMPARE(readFile(written),
                 lines({"<start>", "<header>", "#|[N/2/1h]|[Nascut/10/3h]", "</header>",
                        QString(2 + 10 + 2 + 1 + 1, u'='), "<row 1>", "1|[.../2/1]|[/10/3]",
                        "</row>", "<after>", "<end>"}));
    }

    void rowNumbersFollowTheFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("first");
        QTest::newRow("plain") << "%d" << 120 << "  1";
        QTest::newRow("full stop") << "%d." << 120 << "  1.";
        QTest::newRow("words") << "Nr %d" << 120 << "  Nr 1";
        QTest::newRow("few") << "%d" << 7 << "1";
    }
    void rowNumbersFollowTheFormat() {
        QFETCH(QString, format);
        QFETCH(int, records);
        QFETCH(QString, first);
        QTemporaryDir dir;
        MemorySource source = smallSource();
        const TmxValues person = source.rows.first();
        source.rows.resize(records, person);
        TmxCustomExport exporter;
        exportToFile(exporter, source, xtTXT, dir.filePath(QStringLiteral("n")));
        exporter.Options = xoRowNumbers;
        exporter.SetRowNumberFormat(format);
        const QList<QByteArray> written = readFile(exporter.RunExport()).split('\n');
        QCOMPARE(written.value(2), (first + QStringLiteral("|[ION/6/1]|[42/15/2]|[01.02.1983/10/"
                                                           "3]\r"))
                                       .toLatin1());
    }

    void refusesARowNumberFormatWithoutTheNumber() {
        TmxCustomExport exporter;
        exporter.SetRowNumberFormat(QStringLiteral("%d."));
        QVERIFY_THROWS_EXCEPTION(ExportError, exporter.SetRowNumberFormat(QStringLiteral("%D")));
        QCOMPARE(exporter.RowNumberFormat(), QStringLiteral("%d."));
    }

    void defaultWidthsByFieldKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("width");
        QTest::newRow("unknown") << int(Kind::Unknown) << "" << 16;
        QTest::newRow("binary") << int(Kind::Binary) << "" << 11;
        QTest::newRow("date") << int(Kind::Date) << "dd.MM.yyyy" << 10;
        QTest::newRow("short year") << int(Kind::Date) << "d/m/yy" << 8;
        QTest::newRow("time") << int(Kind::Time) << "h:mm AMPM" << 8;
        QTest::newRow("date and time") << int(Kind::DateTime) << "h:mm AMPM dd.MM.yyyy" << 19;
        QTest::newRow("long month") << int(Kind::Date) << "d mmmm yyyy" << 16;
        QTest::newRow("number") << int(Kind::Number) << "" << 15;
        QTest::newRow("boolean") << int(Kind::Boolean) << "" << 5;
        QTest::newRow("text") << int(Kind::Text) << "" << 7;
        QTest::newRow("other") << int(Kind::Other) << "" << 0;
    }
    void defaultWidthsByFieldKind() {
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(int, width);
        MemorySource source;
        source.columns = {{QStringLiteral("x"), Kind(kind), 7, 1, true}};
        TmxCustomExport exporter;
        exporter.setSource(&source);
        exporter.DateFormat = exporter.TimeFormat = exporter.DateTimeFormat = format;
        QCOMPARE(exporter.DefaultColumnWidth(0), width);
        QCOMPARE(exporter.DefaultColumnWidth(1), 0);
        exporter.ColumnWidths = {QStringLiteral(" 9")};
        QCOMPARE(exporter.ColumnTextWidth(0, width), 9);
    }

    void failureLeavesTheEarlierFileWhole() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("lista.TXT"));
        writeFile(target, "earlier");
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        exportToFile(exporter, source, xtTXT, target);
        QList<TmxExportError> errors;
        exporter.OnError = [&](TmxExportError error) {
            errors << error;
        };
        bool ended = false;
        exporter.OnEndExport = [&] {
            ended = true;
        };
        ProbeWriter::failAfterRows = 1;

        try {
            exporter.RunExport();
            QFAIL("the failure was not reported");
        } catch (const ExportError& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(target)),
                     qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("disk full")));
        }
        QCOMPARE(readFile(target), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.TXT"});
        QCOMPARE(errors, QList<TmxExportError>{xeGeneralExportError});
        QVERIFY(ended);
        QCOMPARE(source.restored, 1);
    }

    void anExistingFileIsKeptWhenTheHandlerSaysSo() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("lista.TXT"));
        writeFile(target, "earlier");
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        exportToFile(exporter, source, xtTXT, target);
        QString asked;
        exporter.OnFileExist = [&](const QString& name, bool& canOverWrite) {
            asked = name;
            canOverWrite = false;
        };
        QList<TmxExportError> errors;
        exporter.OnError = [&](TmxExportError error) {
            errors << error;
        };
        QCOMPARE(exporter.RunExport(), QString());
        QCOMPARE(asked, target);
        QCOMPARE(readFile(target), QByteArray("earlier"));
        QCOMPARE(errors, (QList<TmxExportError>{xeFileExist, xeGeneralExportError}));
    }

    void viewStyleTakesTheFirstFreeName() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("ZEP1.TXT")), "taken");
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        exporter.setSource(&source);
        exporter.SetExportType(xtTXT);
        exporter.SetTempDir(dir.path());
        QStringList opened;
        exporter.OpenDocument = [&](const QString& name) {
            opened << name;
        };

        QCOMPARE(exporter.RunExport(), dir.filePath(QStringLiteral("ZEP2.TXT")));
        QCOMPARE(exporter.RunExport(), dir.filePath(QStringLiteral("ZEP3.TXT")));
        QCOMPARE(opened, QStringList({dir.filePath(QStringLiteral("ZEP2.TXT")),
                                      dir.filePath(QStringLiteral("ZEP3.TXT"))}));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("ZEP1.TXT"))), QByteArray("taken"));

        // A document that fails is neither opened nor left behind.
        ProbeWriter::failAfterRows = 0;
        QVERIFY_THROWS_EXCEPTION(ExportError, exporter.RunExport());
        QCOMPARE(opened.size(), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ZEP4.TXT"))));
    }

    void writesNothingWithoutColumnsOrSource() {
        QTemporaryDir dir;
        MemorySource source;
        TmxCustomExport exporter;
        exporter.SetExportType(xtTXT);
        exporter.ExportStyle = xsFile;
        exporter.FileName = dir.filePath(QStringLiteral("x"));
        QList<TmxExportError> errors;
        exporter.OnError = [&](TmxExportError error) {
            errors << error;
        };
        bool ended = false;
        exporter.OnEndExport = [&] {
            ended = true;
        };

        QCOMPARE(exporter.RunExport(), QString());
        QCOMPARE(errors, QList<TmxExportError>{xeComponentIsNull});
        exporter.setSource(&source);
        QCOMPARE(exporter.RunExport(), QString());
        exporter.FileName.clear();
        QCOMPARE(exporter.RunExport(), QString());
        QCOMPARE(errors, (QList<TmxExportError>{xeComponentIsNull, xeInvalidFileName}));
        QVERIFY(!ended);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Every format of the dialog and of the command line is written: none reaches the refusal
    // of a format without a writer.
    void everyFormatHasItsWriter() {
        for (int type = 0; type < exportTypeCount; ++type)
            QVERIFY2(isRegistered(TmxExportType(type)), formatInfo(TmxExportType(type)).label);
    }

    void settingsKeepTheirRules() {
        TmxCustomExport exporter;
        TmxExportTypeSet none;
        exporter.SetExportTypes(none);
        QVERIFY(exporter.ExportTypes().contains(xtExcel));
        exporter.SetExportType(xtDIF);
        QVERIFY(exporter.ExportTypes().contains(xtDIF));
        QCOMPARE(exporter.FileFilter(), QStringLiteral("Data Interchange Format (*.dif)|*.DIF"));
        exporter.SetExportType(xtExcel);
        QCOMPARE(exporter.FileFilter(), QStringLiteral("Excel Files (*.xls)|*.XLS"));
        exporter.SetExportType(xtHTML);
        exporter.HTML.Extension = exHTM;
        QCOMPARE(exporter.FileExtension(), QStringLiteral("HTM"));

        exporter.SetTempDir(QStringLiteral("C:\\Temp\\"));
        exporter.SetTempDir(QStringLiteral("c:\\temp"));
        QCOMPARE(exporter.TempDir(), QStringLiteral("C:\\Temp\\"));
        exporter.SetTempDir(QStringLiteral("C:\\"));
        QCOMPARE(exporter.TempDir(), QStringLiteral("C:\\"));
    }

    void splitsTextIntoLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one") << "a" << QStringList{"a"};
        QTest::newRow("break at the end") << "a\r\n" << QStringList{"a"};
        QTest::newRow("empty line kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        QTest::newRow("lone breaks") << "a\nb\rc" << QStringList{"a", "b", "c"};
        QTest::newRow("breaks only") << "\r\r\n\n" << QStringList{"", "", ""};
        QTest::newRow("lone break at the end") << "a\r" << QStringList{"a"};
        QTest::newRow("romanian letters")
            << QStringLiteral("ŞTEFĂNESCU\nȚara") << QStringList{"ŞTEFĂNESCU", "Țara"};
    }
    // A row's text goes out as these lines, each in the code page and ended by CR LF.
    void splitsTextIntoLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(splitLines(text), expected);
        DocumentOutput asLines(QString{});
        for (const QString& line : expected)
            asLines.writeLine(line);
        DocumentOutput asText(QString{});
        asText.writeLinesOf(text);
        QCOMPARE(asText.bytes(), asLines.bytes());
    }

    // The bytes reach the file in pieces; the file holds them all, in order, once committed.
    void aLongDocumentReachesTheFileWhole() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("lung.TXT"));
        DocumentOutput file(target);
        DocumentOutput memory(QString{});
        for (int line = 0; line < 60000; ++line) {
            const QString text = QStringLiteral("rand %1 ŞĂ").arg(line);
            for (DocumentOutput* output : {&file, &memory}) {
                output->writeLine(text);
                output->write("|", 1);
                output->writeText(text);
            }
        }
        QVERIFY(memory.bytes().size() > 1024 * 1024);
        // Bytes put again over what went out long ago and over what was just written.
        const qint64 end = memory.bytes().size();
        for (DocumentOutput* output : {&file, &memory}) {
            output->overwrite(10, "AB", 2);
            output->overwrite(end - 3, "CD", 2);
            output->writeLine(u"sfarsit");
        }
        QVERIFY_THROWS_EXCEPTION(ExportError, memory.overwrite(end + 8, "EF", 2));
        QVERIFY(memory.bytes().mid(10, 2) == "AB" && memory.bytes().mid(end - 3, 2) == "CD");
        QVERIFY(!QFile::exists(target));
        file.commit();
        QCOMPARE(readFile(target), memory.bytes());
    }

    // Also when some of the document had gone to the temporary file before the failure.
    void failureAfterAPieceWasWrittenLeavesTheEarlierFileWhole() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("lista.TXT"));
        writeFile(target, "earlier");
        MemorySource source = smallSource();
        const auto twoRows = source.rows;
        for (int copy = 0; copy < 10000; ++copy)
            source.rows += twoRows;
        TmxCustomExport exporter;
        exportToFile(exporter, source, xtTXT, target);
        ProbeWriter::failAfterRows = 19000; // about a megabyte written by then
        QVERIFY_THROWS_EXCEPTION(ExportError, exporter.RunExport());
        QCOMPARE(readFile(target), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.TXT"});
    }

    // The document's name is never written through: a link there is refused, whatever it
    // points at, and what it points at stays as it was.
    void aLinkAtTheTargetIsRefused_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file in another folder") << false;
        QTest::newRow("dangling") << true;
    }
    void aLinkAtTheTargetIsRefused() {
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString pointed = elsewhere.filePath(QStringLiteral("altceva.txt"));
        if (!dangling)
            writeFile(pointed, "someone else's");
        const QString target = dir.filePath(QStringLiteral("lista.TXT"));
        QVERIFY(QFile::link(pointed, target));
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        exportToFile(exporter, source, xtTXT, target);
        try {
            exporter.RunExport();
            QFAIL("a link at the target was written through");
        } catch (const ExportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("legatura simbolica")),
                     qPrintable(error.message()));
        }
        QVERIFY(QFileInfo(target).isSymLink());
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files),
                 dangling ? QStringList() : QStringList{"altceva.txt"});
        if (!dangling)
            QCOMPARE(readFile(pointed), QByteArray("someone else's"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"lista.TXT"});
    }

    // A file that may not be written is named so, in the clerk's language, and stays.
    void aReadOnlyTargetIsNamed() {
        ReadOnlyFolder folder;
        const QString target = folder.path() + QStringLiteral("/lista.TXT");
        writeFile(target, "earlier");
        if (const QString why = folder.seal(); !why.isEmpty())
            QSKIP(qPrintable(why));
        MemorySource source = smallSource();
        TmxCustomExport exporter;
        exportToFile(exporter, source, xtTXT, target);
        try {
            exporter.RunExport();
            QFAIL("a read-only file was replaced");
        } catch (const ExportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("doar pentru citire")),
                     qPrintable(error.message()));
            QVERIFY2(!error.message().contains(QStringLiteral("writable")),
                     qPrintable(error.message()));
        }
        QCOMPARE(readFile(target), QByteArray("earlier"));
    }

    // Without its private folder the view style writes nowhere else: never into the system's
    // shared temporary folder, which everybody may read.
    void viewStyleWithoutItsPrivateFolderFails() {
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("cache"));
        writeFile(notAFolder, "a file where the cache folder should be");
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(notAFolder));
        const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cache); });
        const QStringList sharedBefore =
            QDir(QDir::tempPath()).entryList({QStringLiteral("ZEP*")}, QDir::Files);

        MemorySource source = smallSource();
        TmxCustomExport exporter;
        exporter.setSource(&source);
        exporter.SetExportType(xtTXT);
        QCOMPARE(exporter.TempDir(), QString());
        QStringList opened;
        exporter.OpenDocument = [&](const QString& name) {
            opened << name;
        };
        try {
            exporter.RunExport();
            QFAIL("the view style wrote without its private folder");
        } catch (const ExportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("folderul privat")),
                     qPrintable(error.message()));
        }
        QCOMPARE(opened, QStringList());
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("ZEP*")}, QDir::Files),
                 sharedBefore);
    }

    // What a killed export left beside its document goes with the next export there; a
    // temporary that another export is writing right now stays.
    void leftoversOfAKilledExportAreRemoved() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral(".norvix-a1B2c3.TXT")), "half a register");
        writeFile(dir.filePath(QStringLiteral(".norvix-q8W7e6.xlsx")), "half a workbook");
        writeFile(dir.filePath(QStringLiteral(".norvix-notes.txt")), "the clerk's own");
        writeFile(dir.filePath(QStringLiteral(".norvix-z0X9y8.TXT")), "another export's");
        QFile busy(dir.filePath(QStringLiteral(".norvix-z0X9y8.TXT")));
        QVERIFY(busy.open(QIODevice::ReadOnly));
        QVERIFY(norvix::platform::holdInUse(busy));

        MemorySource source = smallSource();
        TmxCustomExport exporter;
        exportToFile(exporter, source, xtTXT, dir.filePath(QStringLiteral("lista.TXT")));
        QCOMPARE(exporter.RunExport(), dir.filePath(QStringLiteral("lista.TXT")));
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, QStringList({".norvix-notes.txt", ".norvix-z0X9y8.TXT", "lista.TXT"}));
    }
};

QTEST_GUILESS_MAIN(ExportPipeline)
#include "tst_export_pipeline.moc"
