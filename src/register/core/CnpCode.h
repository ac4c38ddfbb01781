#pragma once

#include "PersonRecord.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace norvix::registering {

// What a personal numeric code says about its holder. Position 1 is the sex and century digit,
// 2-3 the year within the century, 4-5 the month, 6-7 the day, 13 the control digit.
//
// The two date readings disagree on the century on purpose: the check reads 7 and 8 as the
// 1900s and 9 as the 2000s, the birth date the other way round. Stored codes and the clerks'
// habits rest on both.
class CnpCode {
public:
    static constexpr qsizetype Length = 13;

    // An empty code gives `acceptGol`. Anything but 13 ASCII digits is not correct.
    static bool Corect(QStringView code, bool acceptGol);

    // Male for 1, 5 and 7, female for any other first character, none for an empty code.
    static std::optional<registering::Sex> SexOf(QStringView code);
    // The same as the program shows it: "bărbătesc", "femeiesc", or empty.
    static QString Sex(QStringView code);

    // The birth date in the code, or `today` when fewer than 7 characters are present, a group
    // is not a two-digit number, or the date does not exist.
    static QDate NascutLa(QStringView code, QDate today);
    static QDate NascutLa(QStringView code) { return NascutLa(code, QDate::currentDate()); }
};

} // namespace norvix::registering
