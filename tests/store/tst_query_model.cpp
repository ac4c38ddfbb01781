/*
 * Checks that a QueryModel shows a Query's rows to Qt views and follows the query by itself. Each
 * test attaches the model while the query is still closed, sets the columns, and from then on
 * opens, filters, closes or suspends only the query. Row counts, cell texts and reset signals then
 * show whether the model kept up.
 */
#include "QueryFixture.h"

#include "store/QueryModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using norvix::store::Query;
using norvix::store::QueryModel;

class TestQueryModel : public QObject {
    Q_OBJECT

private slots:
    void showsTheQuerysRows();
    void resetsOnlyWhenViewsAreNotSuspended();
};

namespace {

// The person table has no NOSUCH column, so the third entry checks that a column the query lacks
// gives empty cells, not a failure.
QList<QueryModel::Column> gridColumns() {
    return {{"NUMEP", "Numele si prenumele", Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter},
            {"DATAN", "Data nasterii", Qt::AlignCenter, Qt::AlignCenter},
            {"NOSUCH", "Lipsa", Qt::AlignLeft, Qt::AlignLeft}};
}

} // namespace

void TestQueryModel::showsTheQuerysRows() {
    PersonTableFixture table;
    table.add(person(1, "POPA ANA", "ARAD", Sex::Female, QDate(1990, 6, 15)));
    table.add(person(2, "ALBU ION", "ARAD", Sex::Male));
    Query q;
    QueryModel model(&q);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(gridColumns());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 3);

    table.openListing(q);
    // ALBU ION was added second but is row 0, so rows follow the listing's order, not that of
    // insertion. He has no birth date, hence the empty cell.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("ALBU ION"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString());
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("15.06.1990"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QString());
    QCOMPARE(model.data(model.index(1, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Numele si prenumele"));
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft));

    q.setFilterText("(SEX='F')");
    q.setFiltered(true);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("POPA ANA"));
    q.close();
    QCOMPARE(model.rowCount(), 0);
}

void TestQueryModel::resetsOnlyWhenViewsAreNotSuspended() {
    PersonTableFixture table;
    table.add(person(1, "POPA ANA", "ARAD", Sex::Female, QDate(1990, 6, 15)));
    Query q;
    QueryModel model(&q);
    model.setColumns(gridColumns());
    table.openListing(q);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    q.suspendViews();
    q.close();
    // The view still counts the rows of the last reset and reads them harmlessly.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString());
    table.add(person(2, "ALBU ION", "ARAD", Sex::Male));
    q.open();
    QCOMPARE(resets.count(), 0);
    // The close and the reopen both fell within the suspension, yet they end in a single reset,
    // which takes the row count from 1 to 2.
    q.resumeViews();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 2);
}

QTEST_GUILESS_MAIN(TestQueryModel)
#include "tst_query_model.moc"
