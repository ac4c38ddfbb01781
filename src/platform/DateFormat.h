#pragma once

#include <QDate>
#include <QString>

// The program's date format: the system's short date format with a four-digit year, or
// "dd.MM.yyyy" when the system names no locale (C or POSIX). Every date the clerk sees, every
// date literal in a statement or a filter, and every date in an export goes through here.
namespace norvix::platform::dates {

QString format();

QString toText(QDate date);

// An invalid date when `text` is not a date in the program's format.
QDate fromText(const QString& text);

} // namespace norvix::platform::dates
