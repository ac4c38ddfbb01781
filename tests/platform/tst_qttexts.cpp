/*
 * Compares wording that Qt and the operating system supply with the Romanian expected of it. The
 * translation is installed once, before the tests build their widgets, because Qt's widgets look
 * up their texts as they are created. The dialog and menu tests read captions out of Qt's own
 * widgets. The error tests provoke real failures, or start from a known error, and hand the failed
 * file, the text or the number to the platform's error functions.
 */
#include "SmallDisk.h"

#include "platform/SystemError.h"
#include "platform/widgets/Application.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include <unistd.h>

namespace {

// Separators carry no caption and would put empty entries in the list. A text without a tab comes
// through section() whole.
QStringList actionTexts(QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    return texts;
}

} // namespace

// What Qt draws for us is Romanian too.
class TestQtTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { norvix::platform::Application::installQtTranslation(); }

    // The save dialog as the backup and the export show it.
    void theSaveDialog() {
        QFileDialog dialog(nullptr, QStringLiteral("Unde salvam arhiva ?"));
        // The labels and buttons looked up below exist as child widgets in Qt's own dialog, not in
        // a native one.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Arhiva Norvix (*.nvx)"));
        dialog.show();
        const auto label = [&](const char* name) {
            return dialog.findChild<QLabel*>(QLatin1String(name))->text();
        };
        QCOMPARE(label("lookInLabel"), QStringLiteral("Cauta in:"));
        QCOMPARE(label("fileNameLabel"), QStringLiteral("&Nume fisier:"));
        QCOMPARE(label("fileTypeLabel"), QStringLiteral("Fisiere de tipul:"));
        QStringList buttons;
        for (const QAbstractButton* button :
             dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->buttons())
            buttons << button->text();
        // The button box orders its buttons by platform style, so they are sorted before
        // comparing; '&' sorts ahead of 'R'.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Salveaza", "Renunt"}));
        QCOMPARE(dialog.findChild<QAbstractButton*>(QStringLiteral("backButton"))->toolTip(),
                 QStringLiteral("Inapoi"));
    }

    void theContextMenusOfTheEdits() {
        const QStringList edit{"&Anuleaza", "&Refa",  "&Taie",         "&Copiaza",
                               "&Lipeste",  "Sterge", "Selecteaza tot"};
        QLineEdit line;
        // The caller owns the menu. Declared after its edit, it is destroyed before it.
        const std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
        QCOMPARE(actionTexts(lineMenu.get()), edit);
        QPlainTextEdit memo;
        const std::unique_ptr<QMenu> memoMenu(memo.createStandardContextMenu());
        QCOMPARE(actionTexts(memoMenu.get()), edit);
    }

    void systemErrors() {
        QFile missing(QStringLiteral("/nu/exista/Om.dbf"));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(norvix::platform::fileErrorText(missing), QStringLiteral("fisierul nu exista"));
        QFile full(QStringLiteral("/dev/full"));
        // Unbuffered, the write reaches the device and fails at once; a buffered one would accept
        // the byte and fail at the flush. A system without /dev/full passes over this part.
        if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            QCOMPARE(full.write("x", 1), -1);
            QCOMPARE(norvix::platform::fileErrorText(full), QStringLiteral("discul este plin"));
        }
        QCOMPARE(norvix::platform::errorText(qt_error_string(EPERM)),
                 QStringLiteral("accesul este interzis"));
        QCOMPARE(norvix::platform::errorText(QStringLiteral("Unknown error")),
                 QStringLiteral("eroare necunoscuta a sistemului"));
        // An error number without a wording of its own is shown as the number: 75 on Linux gives
        // "eroarea de sistem 75".
        QCOMPARE(norvix::platform::systemErrorText(EOVERFLOW),
                 QStringLiteral("eroarea de sistem %1").arg(EOVERFLOW));
    }

    // Qt's own text for a file it will not replace comes out in Romanian too.
    void aFileThatMayNotBeReplaced() {
        ReadOnlyFolder folder;
        const QString path = folder.path() + "/Norvix.ini";
        QFile made(path);
        // The file has to exist before the folder is sealed, since the expected text is about an
        // existing file.
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        // seal() returns an empty string on success, otherwise the reason, which becomes the skip
        // message.
        if (const QString why = folder.seal(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QSaveFile save(path);
        QVERIFY(!save.open(QIODevice::WriteOnly));
        QCOMPARE(norvix::platform::fileErrorText(save),
                 QStringLiteral("fisierul existent este doar pentru citire"));
    }
};

QTEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
