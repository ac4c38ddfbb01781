/*
 * Checks the file dialog functions in two ways: with answers queued beforehand, so that no window
 * is needed, and with the real QFileDialog driven by a timer. The real dialog blocks its caller,
 * so whenDialog() has to be called first; its action then runs inside the dialog's event loop and
 * must close it. The queue and the record of asked dialogs are shared by all tests in the process.
 */
#include "platform/widgets/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace dialogs = norvix::platform::dialogs;

namespace {

dialogs::FileDialogOptions archiveOptions() {
    dialogs::FileDialogOptions options;
    options.title = QStringLiteral("Unde salvam arhiva ?");
    options.filter = QStringLiteral("Arhiva Norvix|*.nvx|Toate fisierele|*.*");
    options.defaultSuffix = QStringLiteral("nvx");
    return options;
}

// Runs `act` on the real file dialog once it is up.
void whenDialog(std::function<void(QFileDialog*)> act, int tries = 200) {
    // Each try waits 10 ms and looks for a modal file dialog, giving up after 201 tries, or about
    // two seconds. The action is moved along from try to try.
    QTimer::singleShot(10, [act = std::move(act), tries]() mutable {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            act(dialog);
        else if (tries > 0)
            whenDialog(std::move(act), tries - 1);
    });
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void queuedAnswers_data();
    void queuedAnswers();
    void realSaveDialog();
    void realOpenDialogCancelled();
};

void TestFileDialogs::queuedAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    // The default suffix is added only to a name without one; an empty answer stands for a
    // cancelled dialog and must stay empty.
    QTest::newRow("typed without extension") << "/d/Copie"
                                             << "/d/Copie.nvx";
    QTest::newRow("with extension") << "/d/Copie.bak"
                                    << "/d/Copie.bak";
    QTest::newRow("cancelled") << ""
                               << "";
}

void TestFileDialogs::queuedAnswers() {
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    // Drops what earlier calls recorded, so that the count of one below is this test's own.
    dialogs::takeAsked();
    dialogs::queueAnswer(answer, 1);
    const dialogs::FileDialogAnswer got = dialogs::getSaveFileName(nullptr, archiveOptions());
    QCOMPARE(got.fileName, expected);
    QVERIFY(!dialogs::hasQueuedAnswers());
    const QList<dialogs::AskedDialog> asked = dialogs::takeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].save);
    QCOMPARE(asked[0].options.title, archiveOptions().title);
    // Taking the record also empties it.
    QVERIFY(dialogs::takeAsked().isEmpty());
}

void TestFileDialogs::realSaveDialog() {
    QTemporaryDir dir;
    dialogs::FileDialogOptions options = archiveOptions();
    options.directory = dir.path();
    QStringList filters;
    // Starts as true, so the check below fails if the action did not run.
    bool confirmsOverwrite = true;
    whenDialog([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        QCOMPARE(dialog->windowTitle(), options.title);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile(dir.filePath("Copie"));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const dialogs::FileDialogAnswer got = dialogs::getSaveFileName(nullptr, options);
    QCOMPARE(filters, QStringList({"Arhiva Norvix (*.nvx)", "Toate fisierele (*.*)"}));
    QVERIFY(!confirmsOverwrite);
    QCOMPARE(got.fileName, dir.filePath("Copie.nvx"));
    QCOMPARE(got.filterIndex, 0);
}

void TestFileDialogs::realOpenDialogCancelled() {
    // An empty name alone would not prove that a dialog came up.
    bool shown = false;
    whenDialog([&](QFileDialog* dialog) {
        shown = true;
        // The window checks that the file exists, so any name may be chosen.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        dialog->reject();
    });
    const dialogs::FileDialogAnswer got = dialogs::getOpenFileName(nullptr, archiveOptions());
    QVERIFY(shown);
    QCOMPARE(got.fileName, QString());
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
