/*
 * Checks a thirteen-digit personal code and reads sex and birth date from it. Corect runs the full
 * test: length, digits, a real date, then the control digit. SexOf and NascutLa make no such test,
 * so they also answer for a code still being typed.
 */
#include "CnpCode.h"

namespace norvix::registering {

namespace {

constexpr char weights[] = "279146358279";

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The two-digit number at `from`, or -1 when either character is not a digit.
int twoDigits(QStringView code, qsizetype from) {
    // Reads two characters without a bounds check, so callers make sure of the length first.
    const QChar high = code[from];
    const QChar low = code[from + 1];
    if (!isDigit(high) || !isDigit(low))
        return -1;
    return (high.unicode() - '0') * 10 + (low.unicode() - '0');
}

} // namespace

bool CnpCode::Corect(QStringView code, bool acceptGol) {
    if (code.isEmpty())
        return acceptGol;
    if (code.size() != Length)
        return false;
    for (QChar c : code)
        if (!isDigit(c))
            return false;

    int century;
    switch (code[0].unicode()) {
    case '1':
    case '2':
    case '7':
    case '8':
        century = 1900;
        break;
    case '5':
    case '6':
    case '9':
        century = 2000;
        break;
    default:
        return false;
    }
    // All characters are known to be digits here, so no group can be -1; this rejects dates such
    // as 30 February.
    if (!QDate::isValid(century + twoDigits(code, 1), twoDigits(code, 3), twoDigits(code, 5)))
        return false;

    // For 180010100000 the products are 2 + 56 + 4 + 3 = 65, and 65 % 11 is 10, which one digit
    // cannot hold, so the control digit is 1.
    int sum = 0;
    for (qsizetype i = 0; i < 12; ++i)
        sum += (weights[i] - '0') * (code[i].unicode() - '0');
    int rest = sum % 11;
    if (rest == 10)
        rest = 1;
    return code[12].unicode() - '0' == rest;
}

std::optional<registering::Sex> CnpCode::SexOf(QStringView code) {
    using registering::Sex;
    if (code.isEmpty())
        return std::nullopt;
    const QChar first = code[0];
    if (first == QLatin1Char('1') || first == QLatin1Char('5') || first == QLatin1Char('7'))
        return Sex::Male;
    return Sex::Female;
}

QString CnpCode::Sex(QStringView code) {
    const std::optional<registering::Sex> sex = SexOf(code);
    return sex ? displayWord(*sex) : QString();
}

QDate CnpCode::NascutLa(QStringView code, QDate today) {
    if (code.size() < 7)
        return today;
    const int year = twoDigits(code, 1);
    const int month = twoDigits(code, 3);
    const int day = twoDigits(code, 5);
    if (year < 0 || month < 0 || day < 0)
        return today;
    // Any first character not listed below, 9 included, keeps 1900.
    int century = 1900;
    switch (code[0].unicode()) {
    case '5':
    case '6':
    case '7':
    case '8':
        century = 2000;
        break;
    }
    const QDate born(century + year, month, day);
    return born.isValid() ? born : today;
}

} // namespace norvix::registering
