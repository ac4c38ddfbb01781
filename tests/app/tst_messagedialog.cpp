/*
 * Puts the message dialog through its one blocking call, Mesaj, and compares what was shown and
 * what came back. ask sets up an answer with whenModal and then calls Mesaj; when the dialog
 * appears, look copies its state into a Seen before the answer takes it down, so the checks run on
 * the copy afterwards. Buttons are asked for as bits, and the kind picks the caption, icon and
 * colours. init makes a new TErori for each test, and some tests call it repeatedly to see that
 * nothing carries over.
 */
#include "ModalAnswer.h"

#include "app/ErrorUnit.h"
#include "app/Pictures.h"
#include "platform/widgets/FlatSpeedButton.h"
#include "platform/widgets/GradientPanel.h"

#include <QImage>
#include <QLabel>
#include <QTest>

using norvix::platform::FlatSpeedButton;
using norvix::platform::GradientPanel;

namespace {

// What the dialog showed while it was up.
struct Seen {
    // Stays false if no dialog came up, which tells a missing dialog from an empty one.
    bool shown = false;
    QString caption;
    QString heading;
    QString text;
    QSize clientSize;
    bool onTop = false;
    QStringList buttons; // "BE1@65", left to right
    QList<QSize> buttonSizes;
    QColor band;
    // Colour of the rightmost visible button; the buttons of one dialog aren't compared with each
    // other.
    QColor buttonFace;
    QImage icon;
    QWidget* window = nullptr;
};

// The window must have the children named here, since what findChild returns is used straight
// away. Call it while the dialog is up: after it closes, isVisible is false for the buttons and
// the list would be empty.
Seen look(QWidget* window) {
    Seen seen;
    seen.shown = true;
    seen.window = window;
    seen.caption = window->windowTitle();
    seen.heading = window->findChild<QLabel*>(QStringLiteral("Label1"))->text();
    seen.text = window->findChild<QLabel*>(QStringLiteral("Label2"))->text();
    seen.clientSize = window->size();
    seen.onTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    QList<FlatSpeedButton*> shown;
    for (const char* name : {"BE1", "BE2", "BE3", "BE4"}) {
        auto* button = window->findChild<FlatSpeedButton*>(QLatin1String(name));
        if (button->isVisible())
            shown.append(button);
    }
    // The loop above goes by name, so the buttons are sorted by x to give the order the user sees.
    std::sort(shown.begin(), shown.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    for (const FlatSpeedButton* button : shown) {
        // Name and x in one string, such as BE1@65, let a single list comparison cover which
        // buttons show, their order and their places.
        seen.buttons.append(button->objectName() + QLatin1Char('@') + QString::number(button->x()));
        seen.buttonSizes.append(button->size());
        seen.buttonFace = button->faceColor();
    }
    seen.band = window->findChild<GradientPanel*>(QStringLiteral("GradientPanel1"))->startColor();
    seen.icon = window->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage();
    return seen;
}

// Counts show events on the object it is installed on. Returning false passes the event on, so the
// watched dialog behaves as usual.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

// Ways to leave the dialog. EnterThenEscape presses both Enter keys first, to show they choose
// nothing, and then leaves.
enum class Way { Button, Escape, CloseBox, EnterThenEscape };

// Asks through `dialog` and answers as the clerk would, in `way` (with `button` for Button).
quint16 ask(TErori& dialog, Seen& seen, const QString& heading, const QString& text,
            quint16 buttons, int kind, Way way, const QString& button = QString()) {
    // Set up before Mesaj, which doesn't return until the dialog is answered. seen is taken by
    // reference and filled before ask returns; way and button are copied.
    whenModal([&seen, way, button](QWidget* modal) {
        if (!modal)
            return;
        seen = look(modal);
        switch (way) {
        case Way::Button:
            QTest::mouseClick(modal->findChild<QAbstractButton*>(button), Qt::LeftButton);
            break;
        case Way::Escape:
            pressEscape(modal);
            break;
        case Way::CloseBox:
            closeFromWindowSystem(modal);
            break;
        case Way::EnterThenEscape:
            pressKey(modal, Qt::Key_Return);
            pressKey(modal, Qt::Key_Enter);
            // Had Enter pressed DA, the dialog would be gone here and the result 6 instead of the
            // 2 that Escape gives.
            if (modal->isVisible())
                pressEscape(modal);
            break;
        }
    });
    return dialog.Mesaj(heading, text, buttons, kind);
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestMesaj : public QObject {
    Q_OBJECT

private slots:
    void init() { dialog_ = new TErori; }
    void cleanup() {
        delete dialog_;
        dialog_ = nullptr;
    }

    void buttonsKindsAndResults_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("kind");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<int>("result");

        // The rows fix the bits 1 for BE1, 2 for BE2, 4 for BE4 and 8 for BE3, and the results 6
        // for DA, 7 for NU, 1 for OK and 2 for cancel. Escape and the close box also give 2, even
        // where no cancel button shows.
        const QStringList yesNo{"BE1@65", "BE2@203"};
        QTest::newRow("yes no, DA") << 3 << 3 << Way::Button << "BE1"
                                    << "Confirmare" << yesNo << 6;
        QTest::newRow("yes no, NU") << 3 << 3 << Way::Button << "BE2"
                                    << "Confirmare" << yesNo << 7;
        QTest::newRow("yes no, Escape") << 3 << 3 << Way::Escape << ""
                                        << "Confirmare" << yesNo << 2;
        QTest::newRow("yes no, close box") << 3 << 3 << Way::CloseBox << ""
                                           << "Confirmare" << yesNo << 2;
        QTest::newRow("yes no, Enter presses nothing") << 3 << 3 << Way::EnterThenEscape << ""
                                                       << "Confirmare" << yesNo << 2;
        QTest::newRow("OK alone, warning") << 4 << 0 << Way::Button << "BE4"
                                           << "Atentie !" << QStringList{"BE4@134"} << 1;
        QTest::newRow("OK alone, close box") << 4 << 2 << Way::CloseBox << ""
                                             << "Informatie" << QStringList{"BE4@134"} << 2;
        QTest::newRow("cancel alone, error") << 8 << 1 << Way::Button << "BE3"
                                             << "Eroare" << QStringList{"BE3@134"} << 2;
        // 12 is 4 + 8. BE3 goes left of BE4 although its bit is the higher one, so places don't
        // follow bit order.
        QTest::newRow("OK and cancel: cancel stands first")
            << 12 << 2 << Way::Button << "BE4"
            << "Informatie" << QStringList{"BE3@65", "BE4@203"} << 1;
        // 11 is 1 + 2 + 8. With buttons 73 wide, the gaps are 30: 30 + 73 + 30 = 133, and 133 + 73
        // + 30 = 236.
        QTest::newRow("three buttons")
            << 11 << 2 << Way::Button << "BE2"
            << "Informatie" << QStringList{"BE1@30", "BE2@133", "BE3@236"} << 7;
        QTest::newRow("four buttons")
            << 15 << 3 << Way::Button << "BE3"
            << "Confirmare" << QStringList{"BE1@10", "BE2@93", "BE3@176", "BE4@259"} << 2;
        QTest::newRow("four buttons, OK")
            << 15 << 0 << Way::Button << "BE4"
            << "Atentie !" << QStringList{"BE1@10", "BE2@93", "BE3@176", "BE4@259"} << 1;
        QTest::newRow("kind 4 is an error") << 4 << 4 << Way::Button << "BE4"
                                            << "Eroare" << QStringList{"BE4@134"} << 1;
        // Kind is an int, so values below the range are possible as well as above it; both fall to
        // the error look.
        QTest::newRow("negative kind is an error") << 4 << -1 << Way::Button << "BE4"
                                                   << "Eroare" << QStringList{"BE4@134"} << 1;
        // The low four bits of 0xFFF4 are 0100, which is 4, so OK stands alone as in the rows for
        // 4.
        QTest::newRow("bits beyond the four members ask for nothing")
            << 0xFFF4 << 2 << Way::Button << "BE4"
            << "Informatie" << QStringList{"BE4@134"} << 1;
    }

    void buttonsKindsAndResults() {
        QFETCH(int, buttons);
        QFETCH(int, kind);
        QFETCH(Way, way);
        QFETCH(QString, press);
        QFETCH(QString, caption);
        QFETCH(QStringList, layout);
        QFETCH(int, result);

        Seen seen;
        const quint16 answer = ask(*dialog_, seen, QStringLiteral("Titlu"), QStringLiteral("Mesaj"),
                                   quint16(buttons), kind, way, press);
        QVERIFY(seen.shown);
        QCOMPARE(answer, quint16(result));
        QCOMPARE(seen.caption, caption);
        QCOMPARE(seen.heading, QStringLiteral("Titlu"));
        QCOMPARE(seen.buttons, layout);
        for (const QSize& size : seen.buttonSizes)
            QCOMPARE(size, QSize(73, 25));
        QCOMPARE(seen.clientSize, QSize(345, 177));
        QVERIFY(seen.onTop);
        QVERIFY(!dialog_->isVisible());
    }

    void captionsOfTheButtons() {
        const std::pair<const char*, const char*> captions[] = {
            {"BE1", "DA"}, {"BE2", "NU"}, {"BE3", "RENUNT"}, {"BE4", "OK"}};
        for (const auto& [name, caption] : captions) {
            auto* button = dialog_->findChild<FlatSpeedButton*>(QLatin1String(name));
            QVERIFY(button);
            QCOMPARE(button->text(), QLatin1String(caption));
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(button->font().bold());
        }
    }

    void emptySetReturnsAtOnce() {
        ShowCounter shows;
        dialog_->installEventFilter(&shows);
        // Should the dialog come up after all, this takes it down again instead of hanging.
        QTimer breaker;
        // A zero timer fires only if an event loop runs, so when Mesaj returns at once it has no
        // part in the result.
        breaker.setSingleShot(true);
        connect(&breaker, &QTimer::timeout, dialog_, &QDialog::reject);
        breaker.start(0);
        QCOMPARE(dialog_->Mesaj(QStringLiteral("T"), QStringLiteral("M"), 0, 3), TErori::mrCancel);
        // mrCancel alone would not prove the point, since Escape on a visible dialog gives the
        // same value; the count of shows does.
        QCOMPARE(shows.count, 0);
    }

    void textIsPlainWithCentredLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF starts a line") << "        ATENTIE!\r\nNu aveti nici o parola!"
                                             << "        ATENTIE!\nNu aveti nici o parola!";
        QTest::newRow("markup stays text") << "<b>Popescu</b> & <i>fiii</i> &amp; &lt;"
                                           << "<b>Popescu</b> & <i>fiii</i> &amp; &lt;";
        QTest::newRow("braces and backslashes") << "{\\rtf1} C:\\Norvix\\Data\\Om.dbf"
                                                << "{\\rtf1} C:\\Norvix\\Data\\Om.dbf";
        QTest::newRow("two breaks") << "a\r\n\r\nb"
                                    << "a\n\nb";
    }

    void textIsPlainWithCentredLines() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Seen seen;
        ask(*dialog_, seen, QStringLiteral("<b>Titlu</b> &amp;"), text, TErori::mbOK,
            TErori::mtInformation, Way::Escape);
        QCOMPARE(seen.text, shown);
        QCOMPARE(seen.heading, QStringLiteral("<b>Titlu</b> &amp;"));
        auto* label = dialog_->findChild<QLabel*>(QStringLiteral("Label2"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(dialog_->findChild<QLabel*>(QStringLiteral("Label1"))->textFormat(),
                 Qt::PlainText);
        QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
        QVERIFY(label->wordWrap());
    }

    // The backup's questions carry whole paths: the dialog grows until every line is inside
    // the message area, a path longer than a line broken where it must.
    void aLongTextIsShownWhole() {
        // 313 characters without a blank, far more than fits across a window 345 pixels wide.
        const QString path = QStringLiteral("/home/primaria/") +
                             QStringLiteral("arhive/salvari-lunare-ale-primariei/").repeated(8) +
                             QStringLiteral("Norvix.nvx");
        const QString text = QStringLiteral("Vreti sa inlocuiti salvarea %1?").arg(path);
        Seen seen;
        QImage area;
        int footerTop = 0;
        whenModal([&](QWidget* modal) {
            if (!modal)
                return;
            seen = look(modal);
            // Grabbed while the dialog is up, so the picture has the size the label was given for
            // this text.
            area = modal->findChild<QLabel*>(QStringLiteral("Label2"))->grab().toImage();
            footerTop = modal->findChild<GradientPanel*>(QStringLiteral("GradientPanel2"))->y();
            pressEscape(modal);
        });
        dialog_->Mesaj(QStringLiteral("Atentionare"), text, TErori::mbYes | TErori::mbNo,
                       TErori::mtWarning);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.clientSize.width(), 345);
        QVERIFY(seen.clientSize.height() > 177);
        // The footer takes the lowest 42 pixels, and the message area gets what lies above it less
        // 49. At the usual height of 177 that would be a footer at 135 and an area 86 high; a
        // longer text must stretch the area and leave the other two as they are.
        QCOMPARE(footerTop, seen.clientSize.height() - 42);
        QCOMPARE(area.height(), footerTop - 49);
        QCOMPARE(seen.buttons, (QStringList{"BE1@65", "BE2@203"}));
        // Inside means the margins around the text are bare, while the text itself is drawn.
        const QRgb background = area.pixel(0, 0);
        // Guards against an empty label, whose margins would be bare as well.
        bool inked = false;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                // A 3-pixel frame around the label. Clipped text would run into it, which is why a
                // pixel there that differs from the corner fails the test at its position.
                const bool margin =
                    y < 3 || y >= area.height() - 3 || x < 3 || x >= area.width() - 3;
                if (margin)
                    QVERIFY2(area.pixel(x, y) == background,
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                else
                    inked = inked || area.pixel(x, y) != background;
            }
        QVERIFY(inked);

        Seen next;
        // A short text afterwards must bring the dialog back to 177, so the growth lasts for one
        // call.
        ask(*dialog_, next, QStringLiteral("T"), QStringLiteral("Scurt"), TErori::mbOK,
            TErori::mtInformation, Way::Escape);
        QCOMPARE(next.clientSize, QSize(345, 177));
    }

    void nothingOfAnEarlierCallShowsThrough() {
        Seen first;
        // The two calls differ in texts, buttons and kind, so anything left over from the first
        // would show in the second.
        QCOMPARE(ask(*dialog_, first, QStringLiteral("Prima"), QStringLiteral("Unu"),
                     TErori::mbYes | TErori::mbNo | TErori::mbOK | TErori::mbCancel,
                     TErori::mtError, Way::Button, QStringLiteral("BE1")),
                 TErori::mrYes);
        Seen second;
        QCOMPARE(ask(*dialog_, second, QStringLiteral("A doua"), QStringLiteral("Doi"),
                     TErori::mbOK, TErori::mtInformation, Way::Escape),
                 TErori::mrCancel);
        QCOMPARE(first.buttons.size(), 4);
        QCOMPARE(second.buttons, QStringList{"BE4@134"});
        QCOMPARE(second.caption, QStringLiteral("Informatie"));
        QCOMPARE(second.heading, QStringLiteral("A doua"));
        QCOMPARE(second.text, QStringLiteral("Doi"));
        QVERIFY(second.band != first.band);
        QVERIFY(second.buttonFace != first.buttonFace);
        QVERIFY(second.icon != first.icon);
    }

    void everyKindHasItsOwnLookAndOthersLookLikeAnError() {
        QList<Seen> seen(6);
        // Index and kind agree up to 4, so seen[0] to seen[3] are the four known kinds; seen[4]
        // and seen[5] hold kinds 4 and 77, outside the range.
        const int kinds[] = {0, 1, 2, 3, 4, 77};
        for (int i = 0; i < 6; ++i)
            ask(*dialog_, seen[i], QStringLiteral("T"), QStringLiteral("M"), TErori::mbOK, kinds[i],
                Way::Escape);
        for (int a = 0; a < 4; ++a) {
            QCOMPARE(seen[a].icon, norvix::app::pictures::messageIcon(kinds[a]).toImage());
            for (int b = a + 1; b < 4; ++b) {
                QVERIFY2(seen[a].band != seen[b].band, qPrintable(QString::number(a)));
                QVERIFY(seen[a].buttonFace != seen[b].buttonFace);
                QVERIFY(seen[a].icon != seen[b].icon);
            }
        }
        for (int other : {4, 5}) {
            QCOMPARE(seen[other].caption, QStringLiteral("Eroare"));
            QCOMPARE(seen[other].band, seen[1].band);
            QCOMPARE(seen[other].buttonFace, seen[1].buttonFace);
            QCOMPARE(seen[other].icon, seen[1].icon);
        }
        // Error is red: its red channel leads.
        QVERIFY(seen[1].buttonFace.red() > 2 * seen[1].buttonFace.green());
    }

    void aCallWhileTheDialogIsUpGetsADialogOfItsOwn() {
        Seen inner;
        quint16 innerAnswer = 0;
        QString outerHeadingAfterwards;
        // Runs inside the outer Mesaj, which is still waiting. The second handler has to be in
        // place before the inner Mesaj blocks in turn, and the outer dialog gets its answer last.
        whenModal([&](QWidget* outer) {
            if (!outer)
                return;
            whenModal([&](QWidget* modal) {
                if (!modal)
                    return;
                inner = look(modal);
                clickChild(modal, "BE2");
            });
            innerAnswer = dialog_->Mesaj(QStringLiteral("Interior"), QStringLiteral("I"),
                                         TErori::mbYes | TErori::mbNo, TErori::mtConfirmation);
            // Read after the inner call ended: reusing the one dialog would have left Interior
            // here.
            outerHeadingAfterwards = outer->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            clickChild(outer, "BE4");
        });
        const quint16 outerAnswer = dialog_->Mesaj(QStringLiteral("Exterior"), QStringLiteral("E"),
                                                   TErori::mbOK, TErori::mtWarning);
        QCOMPARE(outerAnswer, TErori::mrOk);
        QCOMPARE(innerAnswer, TErori::mrNo);
        QVERIFY(inner.window != dialog_);
        QCOMPARE(inner.heading, QStringLiteral("Interior"));
        QCOMPARE(outerHeadingAfterwards, QStringLiteral("Exterior"));
    }

private:
    TErori* dialog_ = nullptr;
};

QTEST_MAIN(TestMesaj)
#include "tst_messagedialog.moc"
