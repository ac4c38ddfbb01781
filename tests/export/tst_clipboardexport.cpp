/*
 * Exports the register to the clipboard and checks the text that arrives there, the message shown
 * to the user and the failure when no clipboard is connected. The message box blocks the export in
 * its own event loop, so answeredMessages lets timers running in that loop find the box and click
 * it away. useSystemClipboard has to be called on the exporter before a clipboard export can
 * succeed.
 */
#include "FileContent.h"
#include "RegisterExportFixture.h"
#include "export/SystemClipboard.h"
#include "platform/CodePage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace norvix::exporting;

namespace {

// The message boxes that came up while `action` ran, each answered with its first button.
QStringList answeredMessages(const std::function<void()>& action) {
    // The polling function refers to these locals. `guard` is the timers' context object: once it
    // is destroyed, a pending shot is dropped instead of calling into a stack frame that is gone.
    QStringList seen;
    QObject guard;
    std::function<void()> poll = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            QStringList buttons;
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            seen << box->text() + " | " + buttons.join(u',') +
                        (box->icon() == QMessageBox::Information ? " | information" : "");
            box->buttons().first()->click();
        }
        // Arms itself again whether or not a box was found, so several boxes in a row are answered
        // too.
        QTimer::singleShot(10, &guard, poll);
    };
    QTimer::singleShot(0, &guard, poll);
    action();
    return seen;
}

} // namespace

class TestClipboardExport : public QObject {
    Q_OBJECT

private slots:
    void copiesTheFixedWidthText() {
        RegisterExportFixture fixture;
        useSystemClipboard(fixture.exporter());
        // Old content, so that a text left from before cannot pass for the export.
        QGuiApplication::clipboard()->setText(QStringLiteral("ceva vechi"));
        const QStringList before = QDir(fixture.folder()).entryList(QDir::Files);

        // Starts as something other than empty, so the comparison below shows that the export
        // returned an empty path.
        QString written = QStringLiteral("none");
        const QStringList messages =
            answeredMessages([&] { written = fixture.exportTo(xtClipboard); });

        QCOMPARE(written, QString());
        QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files), before);
        QCOMPARE(messages, QStringList{"Tabelul a fost copiat in Clipboard! | OK | information"});
        // The same text as the fixed-width file.
        const QString text = QGuiApplication::clipboard()->text();
        QCOMPARE(text, QString::fromUtf8(expectedBytes("register.txt")));
    }

    void withoutTheMessage() {
        RegisterExportFixture fixture;
        useSystemClipboard(fixture.exporter());
        // Clears this one option and leaves the register's others as they were.
        fixture.exporter().Options &= ~TmxExportOptionSet(xoClipboardMessage);
        const QStringList messages = answeredMessages([&] { fixture.exportTo(xtClipboard); });
        QCOMPARE(messages, QStringList());
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("  Numele si prenumele"));
    }

    void noClipboardIsAFailure() {
        // useSystemClipboard is left out on purpose here: the export must report the error once
        // through OnError and also throw.
        RegisterExportFixture fixture;
        QList<TmxExportError> errors;
        fixture.exporter().OnError = [&](TmxExportError error) {
            errors << error;
        };
        QVERIFY_THROWS_EXCEPTION(ExportError, fixture.exportTo(xtClipboard));
        QCOMPARE(errors, QList<TmxExportError>{xeGeneralExportError});
    }
};

// Message boxes and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestClipboardExport)
#include "tst_clipboardexport.moc"
