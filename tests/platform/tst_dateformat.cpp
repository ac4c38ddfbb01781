/*
 * Checks that dates are written and read as dd.MM.yyyy when the locale names no country.
 */
#include "platform/DateFormat.h"

#include <QTest>

using namespace norvix;

class TestDateFormat : public QObject {
    Q_OBJECT

private slots:
    void dateFormatWithoutLocale() {
        // The tests run under LC_ALL=C.UTF-8.
        QCOMPARE(platform::dates::format(), QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(platform::dates::toText(QDate(2007, 1, 20)), QStringLiteral("20.01.2007"));
        QCOMPARE(platform::dates::fromText(QStringLiteral("20.01.2007")), QDate(2007, 1, 20));
        // The text fits the pattern, but February has no 31st, so the result must be invalid
        // instead of rolling over into March.
        QVERIFY(!platform::dates::fromText(QStringLiteral("31.02.2007")).isValid());
        QCOMPARE(platform::dates::toText(QDate()), QString());
    }
};

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_dateformat.moc"
