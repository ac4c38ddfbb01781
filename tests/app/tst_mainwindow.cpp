/*
 * Drives the main window with simulated clicks, keys and window-system closes, and compares what
 * the user would see or be asked. init gives each test a fresh message dialog and form; tests that
 * need the windows behind the buttons build a Windows object of their own. A modal dialog blocks
 * the call that opens it, so its answer is set up beforehand, through whenModal or a polling
 * timer. main fixes the screen size before Qt starts, which the width test relies on.
 */
#include "ModalAnswer.h"

#include "ProgramFolderFixture.h"

#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "backup/Unit6.h"
#include "platform/DateFormat.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "program/Unit2.h"
#include "program/Unit3.h"
#include "program/Windows.h"
#include "register/EvidenteU.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using norvix::platform::FlatSpeedButton;

namespace {

// Shared by the screen description main writes and the width test, so the two can't drift apart.
constexpr int screenWidth = 1024;

// Way is how the closing of the window is started, Answer how the question that follows is
// answered; closeConfirmation pairs them.
enum class Way { Button, Escape, F12, WindowSystem };
enum class Answer { Da, Nu, Escape, CloseBox };

} // namespace

// QTest stores column values in QVariant, which needs the enums registered as metatypes. The macro
// specialises a Qt template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Answer)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // The main window alone: its buttons lead nowhere.
    void init() {
        // The form is built on a reference to the dialog, so the dialog must exist first.
        messages_ = std::make_unique<TErori>();
        form_ = new TForm3(*messages_);
    }

    void cleanup() {
        // The form goes before the dialog it refers to. Clearing the pointer keeps a stale address
        // from surviving into the next init.
        delete form_;
        form_ = nullptr;
        messages_.reset();
    }

    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("1") << "MBut1"
                           << "Evidenta"
                           << "Evidenta analize." << false;
        QTest::newRow("2") << "MButAdm"
                           << "Administrare"
                           << "Administrare program." << true;
        QTest::newRow("3") << "MBut3"
                           << "Salvare"
                           << "Salvare sau restaurare date." << false;
        QTest::newRow("4") << "ToolButton3"
                           << "Despre..."
                           << "Date despre program." << true;
        QTest::newRow("5") << "ModelF"
                           << "Iesire"
                           << "Inchide programul." << true;
    }

    void buttons() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        form_->show();
        auto* button = form_->findChild<FlatSpeedButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->size(), QSize(90, 61));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button->glyphPlacement(), FlatSpeedButton::GlyphPlacement::Above);
        QVERIFY(!button->glyph().isNull());

        // Left to right in the order of the table.
        const int position = QString(QTest::currentDataTag()).toInt() - 1;
        // The row tag doubles as a position: tag 3 gives 2, so MBut3 is compared with order[1],
        // MButAdm. The first button has no neighbour to its left. A new button needs a place both
        // here and in the numbered rows.
        const char* order[] = {"MBut1", "MButAdm", "MBut3", "ToolButton3", "ModelF"};
        if (position > 0) {
            // right() is x + width - 1, so a 90-pixel button at 0 ends at 89 and one starting at
            // 90 passes: touching is allowed, overlapping isn't.
            auto* left = form_->findChild<QWidget*>(QLatin1String(order[position - 1]));
            QVERIFY(left->geometry().right() < button->x());
        }
    }

    void windowAndStatusBar() {
        form_->show();
        QCOMPARE(form_->height(), 79);
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        auto* status = form_->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        QVERIFY(status);
        QCOMPARE(status->findChild<QLabel*>()->text(), QStringLiteral("ESC - Iesire din program"));
        QVERIFY(status->geometry().bottom() == form_->height() - 1);
    }

    void asWideAsTheScreenAtEveryShow() {
        QCOMPARE(form_->screen()->geometry().width(), screenWidth);
        form_->show();
        QCOMPARE(form_->frameGeometry().width(), screenWidth);
        QCOMPARE(form_->frameGeometry().topLeft(), QPoint(0, 0));

        // Width and position are spoilt while the window is hidden; only a show that sets them
        // again, rather than the constructor alone, brings back the full width at the corner.
        form_->hide();
        form_->setFixedWidth(400);
        form_->move(200, 300);
        form_->show();
        QCOMPARE(form_->frameGeometry().width(), screenWidth);
        QCOMPARE(form_->frameGeometry().topLeft(), QPoint(0, 0));
        QCOMPARE(form_->height(), 79);
    }

    void dateLabelIsSetAtEveryShow() {
        auto* label = form_->findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(label);
        form_->show();
        const QString today = norvix::platform::dates::toText(QDate::currentDate());
        QCOMPARE(label->text(), today);
        // The tests run without a locale, where the program writes day.month.year.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"))
                    .match(today)
                    .hasMatch());
        QVERIFY(label->alignment().testFlag(Qt::AlignRight));
        QVERIFY(label->font().bold());

        // A stale date planted while hidden shows that the label is refreshed at the second show
        // as well.
        form_->hide();
        label->setText(QStringLiteral("20.01.2007"));
        form_->show();
        QCOMPARE(label->text(), today);
    }

    void closeConfirmation_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("ends");
        const std::pair<const char*, Way> ways[] = {{"Iesire", Way::Button},
                                                    {"Escape", Way::Escape},
                                                    {"F12", Way::F12},
                                                    {"close box", Way::WindowSystem}};
        const std::tuple<const char*, Answer, bool> answers[] = {
            {"DA", Answer::Da, true},
            {"NU", Answer::Nu, false},
            {"Escape", Answer::Escape, false},
            {"dialog closed", Answer::CloseBox, false}};
        // Four ways times four answers give sixteen rows, tagged like "F12, NU". Only DA ends the
        // program.
        for (const auto& [wayName, way] : ways)
            for (const auto& [answerName, answer, ends] : answers)
                QTest::addRow("%s, %s", wayName, answerName) << way << answer << ends;
    }

    void closeConfirmation() {
        QFETCH(Way, way);
        QFETCH(Answer, answer);
        QFETCH(bool, ends);

        form_->show();
        const QRect before = form_->geometry();
        QString caption, heading, text;
        QStringList buttons;
        QWidget* asking = nullptr;
        // Set up before the loop runs, because the close request blocks inside the dialog until
        // this handler answers. If no dialog comes up, asking stays null and the comparison after
        // the loop fails.
        whenModal([&, answer](QWidget* modal) {
            if (!modal)
                return;
            asking = modal;
            caption = modal->windowTitle();
            heading = modal->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            text = modal->findChild<QLabel*>(QStringLiteral("Label2"))->text();
            // Buttons not asked for are still children of the dialog but hidden, so just the
            // visible ones count. findChildren follows the object tree and not the screen, which
            // is why the list is sorted before it is compared.
            for (auto* button : modal->findChildren<FlatSpeedButton*>())
                if (button->isVisible())
                    buttons.append(button->text());
            switch (answer) {
            case Answer::Da:
                clickChild(modal, "BE1");
                break;
            case Answer::Nu:
                clickChild(modal, "BE2");
                break;
            case Answer::Escape:
                pressEscape(modal);
                break;
            case Answer::CloseBox:
                closeFromWindowSystem(modal);
                break;
            }
        });
        // The program's end is the end of the application's event loop: run one, and let a
        // window that stays end it with a code of its own.
        constexpr int kept = 2;
        // A zero timer fires once exec is running; exit called before that would have no effect.
        // The value 2 can't be confused with 0, the code of a normal quit.
        QTimer::singleShot(0, form_, [this, way] {
            switch (way) {
            case Way::Button:
                clickChild(form_, "ModelF");
                break;
            case Way::Escape:
                pressKey(form_, Qt::Key_Escape);
                break;
            case Way::F12:
                pressKey(form_, Qt::Key_F12);
                break;
            case Way::WindowSystem:
                closeFromWindowSystem(form_);
                break;
            }
            // The switch returns after the question has been answered. A visible window means the
            // close was refused, and the loop has to be ended by hand or exec wouldn't return.
            if (form_->isVisible())
                QCoreApplication::exit(kept);
        });
        const int code = QCoreApplication::exec();

        // The question goes through the message dialog the window was given.
        QCOMPARE(asking, static_cast<QWidget*>(messages_.get()));
        QCOMPARE(caption, QStringLiteral("Confirmare"));
        QCOMPARE(heading, QStringLiteral("Inchidere program"));
        QCOMPARE(text, QStringLiteral("Vreti sa inchideti programul?"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"DA", "NU"}));
        // DA lets the last window close, so the loop quits with 0; the other answers leave the
        // window up and give 2.
        QCOMPARE(code, ends ? 0 : kept);
        QCOMPARE(form_->isVisible(), !ends);
        if (!ends)
            QCOMPARE(form_->geometry(), before);
    }

    void theApplicationClosingItsWindowsAsksNothingMore() {
        form_->show();
        whenModal([](QWidget* modal) {
            if (modal)
                clickChild(modal, "BE1");
        });
        QTimer::singleShot(0, form_, [this] { form_->close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        // After "DA", and for a window that is not on screen, closing asks no question.
        bool asked = false;
        // A repeating timer still fires inside a dialog's own loop, so an unwanted question is
        // noted and answered with NU instead of hanging the test.
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&asked] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                asked = true;
                clickChild(modal, "BE2");
            }
        });
        answerer.start(0);
        QVERIFY(form_->close());
        TForm3 hidden(*messages_);
        QVERIFY(hidden.close());
        QVERIFY(!asked);
    }

    void f1PressesEvidenta_data() {
        QTest::addColumn<bool>("granted");
        QTest::newRow("access withdrawn") << false;
        QTest::newRow("access granted") << true;
    }

    void f1PressesEvidenta() {
        QFETCH(bool, granted);
        form_->show();
        form_->SetAccessState(granted);
        // A disabled button emits no clicked, so the count tells whether F1 honours the access
        // state rather than bypassing the button.
        QSignalSpy presses(form_->findChild<FlatSpeedButton*>(QStringLiteral("MBut1")),
                           &QAbstractButton::clicked);
        pressKey(form_, Qt::Key_F1);
        QCOMPARE(presses.count(), granted ? 1 : 0);
        QVERIFY(form_->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The windows behind the buttons, over an empty register.
    void grantedButtonsOpenTheirWindows_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("window");
        QTest::newRow("F1") << "F1"
                            << "Evidente";
        QTest::newRow("Evidenta") << "MBut1"
                                  << "Evidente";
        QTest::newRow("Salvare") << "MBut3"
                                 << "Form21";
    }

    void grantedButtonsOpenTheirWindows() {
        QFETCH(QString, press);
        QFETCH(QString, window);
        // Declared before windows, so that it is destroyed after them and the folder outlasts the
        // objects using it.
        ProgramFolderFixture folder;
        norvix::program::Windows windows;
        windows.Form1->ProgramFolder = folder.path();
        windows.Form1->DataFolder = folder.dataFolder();
        QVERIFY(QDir().mkpath(windows.Form1->DataFolder));
        windows.Form1->CreatePersonTable();
        TForm3* const main = windows.Form3.get();

        main->show();
        QString opened;
        // Refused access comes first: opened must stay empty. The same window is then granted
        // access and the same press must bring up the expected one.
        for (bool granted : {false, true}) {
            main->SetAccessState(granted);
            opened.clear();
            // Lives for one pass of the loop. It notes the name of the modal window and closes it,
            // which lets the blocking key press or click below return.
            QTimer leave;
            connect(&leave, &QTimer::timeout, [&opened] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    opened = modal->objectName();
                    modal->close();
                }
            });
            leave.start(0);
            if (press == QLatin1String("F1"))
                pressKey(main, Qt::Key_F1);
            else
                QTest::mouseClick(main->findChild<QWidget*>(press), Qt::LeftButton);
            QCOMPARE(opened, granted ? window : QString());
            QVERIFY(main->isVisible());
        }
    }

    void setAccessState() {
        auto* image1 = form_->findChild<QLabel*>(QStringLiteral("Image1"));
        auto* image2 = form_->findChild<QLabel*>(QStringLiteral("Image2"));
        auto* admin = form_->findChild<FlatSpeedButton*>(QStringLiteral("MButAdm"));
        auto* evidenta = form_->findChild<FlatSpeedButton*>(QStringLiteral("MBut1"));
        auto* salvare = form_->findChild<FlatSpeedButton*>(QStringLiteral("MBut3"));
        QVERIFY(image1 && image2 && admin && evidenta && salvare);
        form_->show();
        // The two labels hold the pictures for the access states and are not shown themselves; the
        // button's glyph is compared with them.
        QVERIFY(image1->isHidden() && image2->isHidden());
        QCOMPARE(image1->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
        QCOMPARE(image2->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
        const QImage open = image1->pixmap().toImage();
        const QImage closed = image2->pixmap().toImage();
        QVERIFY(open != closed);

        // Withdrawn when the window is made.
        QCOMPARE(admin->glyph().toImage(), closed);
        // The order covers both changes as well as true after true and false after false, so
        // repeating a state must not toggle it.
        for (bool granted : {true, true, false, true, false, false}) {
            form_->SetAccessState(granted);
            QCOMPARE(admin->glyph().toImage(), granted ? open : closed);
            QCOMPARE(evidenta->isEnabled(), granted);
            QCOMPARE(salvare->isEnabled(), granted);
            QVERIFY(image1->isHidden() && image2->isHidden());
        }
    }

    void aboutWindowAndItsWayBack_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("CONTINUARE") << false;
        QTest::newRow("Escape") << true;
    }

    void aboutWindowAndItsWayBack() {
        QFETCH(bool, byEscape);
        norvix::program::Windows windows;
        TForm3* const main = windows.Form3.get();
        main->show();
        // A new window starts with access withdrawn, so granting it here lets the last check show
        // that the About window left the state alone.
        main->SetAccessState(true);
        const QRect before = main->geometry();
        QWidget* shown = nullptr;
        QString caption, title, shadow, line, button;
        bool onTop = false;
        // The texts are copied while the window is up, then it is left by the row's way.
        // clickChild below returns once it has closed, so the comparisons run afterwards, outside
        // the handler.
        whenModal([&](QWidget* modal) {
            shown = modal;
            if (!modal)
                return;
            caption = modal->windowTitle();
            onTop = modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            title = modal->findChild<QLabel*>(QStringLiteral("Label2"))->text();
            shadow = modal->findChild<QLabel*>(QStringLiteral("Label3"))->text();
            line = modal->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            button = modal->findChild<QAbstractButton*>(QStringLiteral("BE1"))->text();
            if (byEscape)
                pressEscape(modal);
            else
                clickChild(modal, "BE1");
        });
        clickChild(main, "ToolButton3");

        QCOMPARE(shown, static_cast<QWidget*>(windows.Form2.get()));
        QCOMPARE(caption, QStringLiteral("Despre program"));
        QVERIFY(onTop);
        QCOMPARE(title, QStringLiteral("Norvix v.1.01"));
        QCOMPARE(shadow, title);
        QCOMPARE(line, QStringLiteral("Program pentru evidenta populatiei."));
        QCOMPARE(button, QStringLiteral("CONTINUARE"));
        QVERIFY(!windows.Form2->isVisible());
        QVERIFY(main->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(main->geometry(), before);
        QVERIFY(main->findChild<QWidget*>(QStringLiteral("MBut1"))->isEnabled());
    }

    void aboutIsCentredOnTheScreen() {
        TForm2 about;
        about.show();
        const QRect screen = about.screen()->availableGeometry();
        // Centres are compared with some slack, 3 pixels across and 12 down: on the 1024-wide
        // screen the middle is 511, so 508 to 514 passes.
        QVERIFY(qAbs(about.frameGeometry().center().x() - screen.center().x()) <= 3);
        QVERIFY(qAbs(about.frameGeometry().center().y() - screen.center().y()) <= 12);
    }

private:
    std::unique_ptr<TErori> messages_;
    TForm3* form_ = nullptr;
};

// Written out instead of using QTEST_MAIN because the platform variable must be set before
// QApplication loads its platform plugin.
int main(int argc, char** argv) {
    // A screen of a known width, whatever the machine's.
    QTemporaryDir config;
    // Just the exact value offscreen is replaced, so a run on a real display keeps its own screen.
    // config is declared before application and therefore deletes its folder after it.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString path = config.filePath(QStringLiteral("screen.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QStringLiteral(R"({"screens": [{"name": "Wide", "x": 0, "y": 0, "width": %1,)"
                                  R"( "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                                  R"( "dpr": 1}]})")
                       .arg(screenWidth)
                       .toUtf8());
        // Closing flushes the text to disk before Qt reads the file.
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
    }
    QApplication application(argc, argv);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
