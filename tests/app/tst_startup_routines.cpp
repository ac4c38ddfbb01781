/*
 * Runs TForm1's helpers for text, combo boxes, queries, counters, settings, index removal and
 * balloon hints under Qt Test. Before each case a new program folder and a new form are made and
 * the form's folder fields are set to it, so tables and counters start from nothing. Cases that
 * need a table write Om.dbf there, call the form, and then check the widget, the settings or the
 * bytes on disk. Balloon cases show real windows and compare screen positions.
 */
#include "ProgramFolderFixture.h"
#include "app/Unit1.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/BalloonHint.h"
#include "store/MachineRecord.h"
#include "store/Query.h"
#include "store/StoreError.h"
#include "tst_startup_support.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using norvix::platform::BalloonHint;

using namespace startup_test;
using norvix::store::StoreError;

// Qt Test calls init() and cleanup() around each data row, not only around each test function, so
// every row of fillDistinctValues writes its table into a new folder. A slot ending in _data feeds
// the slot of the same name, and its column names must match the QFETCH names.
class TestSharedRoutines : public QObject {
    Q_OBJECT

private:
    // Declared before form_ so that it is destroyed after it, the order cleanup() keeps too: the
    // form holds paths into this folder.
    std::unique_ptr<ProgramFolderFixture> folder_;
    std::unique_ptr<TForm1> form_;

    // Valid only between init() and cleanup(). NextCounterValue is given no path, so it has to
    // reach this table through the folders set on the form.
    QString table() const { return folder_->dataFolder() + QStringLiteral("/Om.dbf"); }

private slots:
    void init() {
        folder_ = std::make_unique<ProgramFolderFixture>();
        QVERIFY(QDir().mkpath(folder_->dataFolder()));
        form_ = std::make_unique<TForm1>();
        form_->ProgramFolder = folder_->path();
        form_->DataFolder = folder_->dataFolder();
    }
    void cleanup() {
        form_.reset();
        folder_.reset();
    }

    void joinFilterTerms_data() {
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("joined");
        QTest::newRow("two terms, blanks around") << "  (X='1')(Y='2') \t"
                                                  << "(X='1') AND (Y='2')";
        QTest::newRow("three") << "(A)(B)(C)"
                               << "(A) AND (B) AND (C)";
        QTest::newRow("one term") << "(NUMEP='POP*')"
                                  << "(NUMEP='POP*')";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        // The pair )( stands between quotes and belongs to the value; replacing each )( without
        // regard to quotes would change what the filter looks for.
        QTest::newRow("a quoted value keeps its pair") << "(A=')(')"
                                                       << "(A=')(')";
        QTest::newRow("a quoted pair beside a real boundary") << "(NUMEP='X)(Y*')(SEX='B')"
                                                              << "(NUMEP='X)(Y*') AND (SEX='B')";
        // To a scan that toggles on each quote, the doubled quote closes and reopens the value, so
        // the )( after N is still inside. The )( after the last quote of that term is outside and
        // gets its AND.
        QTest::newRow("a doubled quote stays inside") << "(NUMEP='O''N)(*')(SEX='F')"
                                                      << "(NUMEP='O''N)(*') AND (SEX='F')";
        QTest::newRow("terms already apart stay") << "(A) (B)"
                                                  << "(A) (B)";
    }
    void joinFilterTerms() {
        QFETCH(QString, terms);
        QFETCH(QString, joined);
        QCOMPARE(TForm1::JoinFilterTerms(terms), joined);
    }

    void collapseSpaces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("collapsed");
        QTest::newRow("ends and inside") << "  ION   POP  "
                                         << "ION POP";
        QTest::newRow("tab inside stays") << "ION\t\tPOP"
                                          << "ION\t\tPOP";
        QTest::newRow("control characters at the ends go") << "\t\r\nION\x01"
                                                           << "ION";
        // QString::trimmed() and simplified() count U+00A0 as white space, so neither can replace
        // CollapseSpaces.
        QTest::newRow("no-break space is a letter")
            << QString::fromUtf8("\u00a0ION\u00a0") << QString::fromUtf8("\u00a0ION\u00a0");
        // Ten blanks: a single pass that turns pairs into one blank would leave five.
        QTest::newRow("many blanks") << "A          B"
                                     << "A B";
        QTest::newRow("blanks only") << "     "
                                     << "";
    }
    void collapseSpaces() {
        QFETCH(QString, text);
        QFETCH(QString, collapsed);
        QCOMPARE(TForm1::CollapseSpaces(text), collapsed);
    }

    void memoText_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("joined");
        QTest::newRow("two lines") << "AB\nCD"
                                   << "AB CD";
        // Empty lines add neither text nor a separator: five lines give A, one blank and B.
        QTest::newRow("empty lines") << "\nA\n\nB\n"
                                     << "A B";
        QTest::newRow("empty memo") << ""
                                    << "";
        // The blanks of the lines themselves survive. The two between the letters are the one
        // after A and the one before B; the line break adds no third.
        QTest::newRow("blanks kept") << " A \n B "
                                     << " A  B ";
    }
    // Both editors are tried with the same content because they share no base class that offers
    // toPlainText().
    void memoText() {
        QFETCH(QString, content);
        QFETCH(QString, joined);
        QPlainTextEdit plain;
        plain.setPlainText(content);
        QCOMPARE(TForm1::MemoText(&plain), joined);
        QTextEdit rich;
        rich.setPlainText(content);
        QCOMPARE(TForm1::MemoText(&rich), joined);
    }

    void selectComboItem_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("other case") << false << "da" << 1;
        QTest::newRow("exact") << false << "NU" << 0;
        // With case ignored, items 0 and 2 both equal the text. The lower index wins, although 2
        // was the current one.
        QTest::newRow("first of equals") << false << "Nu" << 0;
        QTest::newRow("none") << false << "POATE" << -1;
        // An editable box keeps its text in a line edit, so the old text could stay visible after
        // the index became -1.
        QTest::newRow("none, editable box shows nothing") << true << "POATE" << -1;
        QTest::newRow("romanian letters") << false << QString::fromUtf8("ştefăneşti") << 3;
    }
    void selectComboItem() {
        QFETCH(bool, editable);
        QFETCH(QString, text);
        QFETCH(int, index);
        QComboBox box;
        box.setEditable(editable);
        box.addItems({"NU", "DA", "nu", QString::fromUtf8("ŞTEFĂNEŞTI")});
        // No row expects index 2, so a call that changes nothing fails in every row.
        box.setCurrentIndex(2);
        TForm1::SelectComboItem(&box, text);
        QCOMPARE(box.currentIndex(), index);
        if (index < 0)
            QCOMPARE(box.currentText(), QString());
    }

    void fillDistinctValues_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("appended after what was there")
            << QStringList{"* indiferent *"} << ""
            << QStringList{"* indiferent *", "ARINI", "VALEA"};
        // A condition made of blanks counts as no condition.
        QTest::newRow("empty box") << QStringList{} << "  " << QStringList{"ARINI", "VALEA"};
        QTest::newRow("with a condition")
            << QStringList{} << "NUMEP='POP ION'" << QStringList{"VALEA"};
    }
    void fillDistinctValues() {
        QFETCH(QStringList, before);
        QFETCH(QString, condition);
        QFETCH(QStringList, after);
        // VALEA stands twice and must come once, the empty locality of row 2 gives no item, and
        // BREAZA belongs to a record marked deleted. What remains is expected in sorted order,
        // ARINI before VALEA, not in table order.
        writeTable(table(), {{1, "POP ION", "VALEA"},
                             {2, "POP ANA", ""},
                             {3, "DAN IOAN", "ARINI"},
                             {4, "ION GHEORGHE", "VALEA"},
                             {5, "RADU ION", "BREAZA", true}});
        QComboBox box;
        box.addItems(before);
        form_->FillDistinctValues(&box, table(), QStringLiteral("LOCALIT"), condition);
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        QCOMPARE(items, after);
        QCOMPARE(box.currentIndex(), 0);
        QVERIFY(!form_->Sx->isOpen());
    }

    // The first call finds no table and throws. The second uses the same form and box and must
    // work, so the failure may not block later calls; a count of 1 also shows that it left no item
    // behind.
    void fillDistinctValuesAfterAnEngineError() {
        QComboBox box;
        QVERIFY_THROWS_EXCEPTION(StoreError, form_->FillDistinctValues(&box, table(), "LOCALIT"));
        writeTable(table(), {{1, "POP ION", "VALEA"}});
        form_->FillDistinctValues(&box, table(), QStringLiteral("LOCALIT"));
        QCOMPARE(box.count(), 1);
    }

    void resetQuery() {
        writeTable(table(), {{1, "POP ION", "VALEA"}});
        norvix::store::Query query;
        query.addLine(QStringLiteral("SELECT * FROM \"%1\"").arg(table()));
        query.open();
        query.setFilterText(QStringLiteral("(LOCALIT='VALEA')"));
        query.setFiltered(true);
        // The query text is built up with addLine, so lines that stayed would end up in the next
        // statement, and a filter that stayed would hide its rows.
        TForm1::ResetQuery(&query);
        QVERIFY(!query.isOpen());
        QVERIFY(query.lines().isEmpty());
        QVERIFY(!query.isFiltered());
        QCOMPARE(query.filterText(), QString());
    }

    // A counter behind the table (the settings file restored without it, replaced, or gone)
    // goes on after the highest identifier in the table, and stores what follows.
    void counterBehindTheTable() {
        // The highest identifier, 12, is in the middle row, so neither the last row nor the row
        // count of 3 leads to 13.
        writeTable(table(),
                   {{3, "POP ION", "VALEA"}, {12, "POP ANA", "VALEA"}, {7, "ION", "DEAL"}});
        // With no counter stored, the call returns 12 + 1 and stores 14, the number after the one
        // it gave out.
        QCOMPARE(form_->NextCounterValue(QStringLiteral("IDOM")), QStringLiteral("13"));
        QCOMPARE(form_->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("14"));
        // A stored 2 is below 13, so the table decides again. The 50 stored next is ahead of the
        // table and is used as it is.
        form_->WriteSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM"), QStringLiteral("2"));
        QCOMPARE(form_->NextCounterValue(QStringLiteral("IDOM")), QStringLiteral("13"));
        form_->WriteSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM"), QStringLiteral("50"));
        QCOMPARE(form_->NextCounterValue(QStringLiteral("IDOM")), QStringLiteral("50"));
    }

    // Without a table the settings alone decide: a missing entry counts as 0, and each call
    // returns the stored number and writes back one more, hence 3 after three calls.
    void settingsThroughTheDataFolder() {
        QCOMPARE(form_->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")), QString());
        QCOMPARE(form_->NextCounterValue(QStringLiteral("IDOM")), QStringLiteral("0"));
        QCOMPARE(form_->NextCounterValue(QStringLiteral("IDOM")), QStringLiteral("1"));
        QCOMPARE(form_->NextCounterValue(QStringLiteral("IDOM")), QStringLiteral("2"));
        QCOMPARE(form_->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("3"));
        form_->WriteSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM"), QStringLiteral("41"));
        QCOMPARE(form_->NextCounterValue(QStringLiteral("IDOM")), QStringLiteral("41"));
        QCOMPARE(form_->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("42"));
        QVERIFY(QFileInfo::exists(folder_->dataFolder() + QStringLiteral("/Norvix.ini")));
        // Text that is no number raises StoreError and stays in place; taking it as 0 could give
        // out identifiers a second time.
        form_->WriteSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM"), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(StoreError, form_->NextCounterValue(QStringLiteral("IDOM")));
        QCOMPARE(form_->ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")),
                 QStringLiteral("x"));
    }

    void registryValues() {
        const QString name = QStringLiteral("Erori");
        QCOMPARE(TForm1::ReadRegistryValue(QStringLiteral("NICIODATA")), QString());
        TForm1::WriteRegistryValue(name, QStringLiteral("abc"));
        QCOMPARE(TForm1::ReadRegistryValue(name), QStringLiteral("abc"));
        QCOMPARE(norvix::store::machinerecord::read(name), QStringLiteral("abc"));
    }

    // For a missing table the call must do nothing: the data folder is empty after init() and has
    // to stay so, which also rules out creating the table by opening it.
    void dropProductionIndex() {
        TForm1::DropProductionIndex(folder_->dataFolder() + QStringLiteral("/Lipsa.dbf"));
        QVERIFY(QDir(folder_->dataFolder()).isEmpty());

        writeTable(table(), {{1, "POP ION", "VALEA"}}, 1);
        QFile index(folder_->dataFolder() + QStringLiteral("/Om.MDX"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.close();
        TForm1::DropProductionIndex(table());
        QVERIFY(!index.exists());
        // Removing the index file is only half the work. With byte 28 still set, a dBase program
        // would look for an index that is gone.
        QFile file(table());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().at(28), '\0');
    }

    void showProblemPointsAtTheControl_data() {
        QTest::addColumn<QString>("corner");
        QTest::addColumn<bool>("downward");
        QTest::addColumn<bool>("rightward");
        QTest::newRow("top left") << "top left" << true << true;
        QTest::newRow("bottom right") << "bottom right" << false << false;
        QTest::newRow("top right") << "top right" << true << false;
        QTest::newRow("bottom left") << "bottom left" << false << true;
    }
    void showProblemPointsAtTheControl() {
        QFETCH(QString, corner);
        QFETCH(bool, downward);
        QFETCH(bool, rightward);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* field = new QLineEdit(&window);
        other->setGeometry(0, 0, 80, 20);
        field->setGeometry(0, 30, 80, 20);
        window.resize(100, 60);
        QPoint at = screen.topLeft() + QPoint(10, 10);
        // The window is 100 by 60 and stays on the screen, but at the right edge the tip lies near
        // right - 110 + 39, about 71 pixels from the edge. A balloon 300 wide has to open leftward
        // there.
        if (corner.contains(QLatin1String("bottom")))
            at.setY(screen.bottom() - 80);
        if (corner.contains(QLatin1String("right")))
            at.setX(screen.right() - 110);
        window.move(at);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus sits on the field the balloon does not point at, so a ShowProblem that moved it to
        // the named control would be noticed.
        other->setFocus();
        QApplication::setActiveWindow(&window);

        form_->ShowProblem(QStringLiteral("Nu ati scris numele!"), field);
        BalloonHint* balloon = form_->Hint1;
        QVERIFY(balloon->isVisible());
        QCOMPARE(balloon->title(), QStringLiteral("Problema !"));
        QCOMPARE(balloon->text(), QStringLiteral("Nu ati scris numele!"));
        QCOMPARE(balloon->icon(), BalloonHint::Icon::Error);
        QCOMPARE(balloon->width(), 300);
        QCOMPARE(balloon->displayTime(), 5000);
        QCOMPARE(balloon->tipPosition(), field->mapToGlobal(field->rect().center()));
        QCOMPARE(balloon->opensDownward(), downward);
        QCOMPARE(balloon->opensRightward(), rightward);
        QVERIFY(screen.contains(balloon->geometry()));
        QVERIFY(balloon->geometry().contains(balloon->tipPosition()));
        QVERIFY(other->hasFocus());
        QVERIFY(balloon->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(balloon->focusPolicy(), Qt::NoFocus);
    }

    void balloonGoesAwayByItself() {
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QApplication::setActiveWindow(&field);
        field.setFocus();
        QVERIFY(field.hasFocus());
        form_->ShowProblem(QStringLiteral("CNP incorect!"), &field);
        QVERIFY(form_->Hint1->isVisible());
        // The balloon's display time is 5000 ms. The limit of 20 seconds only leaves room for slow
        // machines, as the wait ends once the balloon is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!form_->Hint1->isVisible(), 20000);
        QVERIFY(field.hasFocus());
    }

    // Both calls use the one Hint1, so the second must replace text and position while the first
    // balloon is still showing.
    void showProblemTwiceShowsTheLatest() {
        QLineEdit first;
        QLineEdit second;
        first.show();
        second.move(200, 200);
        second.show();
        form_->ShowProblem(QStringLiteral("CNP incorect!"), &first);
        form_->ShowProblem(QStringLiteral("Nu ati scris localitatea!"), &second);
        QCOMPARE(form_->Hint1->text(), QStringLiteral("Nu ati scris localitatea!"));
        QCOMPARE(form_->Hint1->tipPosition(), second.mapToGlobal(second.rect().center()));
        QVERIFY(form_->Hint1->isVisible());
    }

    // This form never gets the folders init() would set, so reading a setting throws. The second
    // check is there because an empty folder joined with the file name would lead to the root
    // directory.
    void settingsNeedTheDataFolder() {
        TForm1 fresh;
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error, fresh.ReadSetting(QStringLiteral("INDEX"), QStringLiteral("IDOM")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/Norvix.ini")));
    }
};

int main(int argc, char** argv) {
    // Has to exist before any widget; init() makes the form only inside qExec. The result of
    // qExec, the number of failed tests, becomes the exit code, so 0 means success.
    norvix::platform::Application application(argc, argv);
    TestSharedRoutines test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_routines.moc"
