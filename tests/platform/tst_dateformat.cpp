#include "platform/DateFormat.h"

#include <QTest>

using namespace norvix;

class TestDateFormat : public QObject {
    Q_OBJECT

private slots:
    void dateFormatWithoutLocale() {
        // The tests run under LC_ALL=C.UTF-8.
        QCOMPARE(dates::format(), QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(dates::toText(QDate(2007, 1, 20)), QStringLiteral("20.01.2007"));
        QCOMPARE(dates::fromText(QStringLiteral("20.01.2007")), QDate(2007, 1, 20));
        QVERIFY(!dates::fromText(QStringLiteral("31.02.2007")).isValid());
        QCOMPARE(dates::toText(QDate()), QString());
    }
};

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_dateformat.moc"
