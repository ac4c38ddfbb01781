#pragma once

#include "DbfFile.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>

// Reading and writing one field's bytes within a record. `record` points at the record's
// first byte (the deletion flag); the field's bytes are at field.offset.
namespace norvix::store::fieldcodec {

// The field's bytes without the blanks that pad them on the right.
QByteArrayView rawValue(const FieldDescriptor& field, const char* record);

bool isNull(const FieldDescriptor& field, const char* record); // all blanks

// A text field's value: its text without the right-hand padding, decoded from Windows-1250.
// A number as plain digits ("." before decimals); a date as the program's date format;
// a logical as "T" or "F"; a null as the empty text.
QString displayText(const FieldDescriptor& field, const char* record);

// The same text as displayText(), appended to `out` in UTF-8 without going through a QString
// where the field's bytes allow: for printing many rows.
void appendDisplayUtf8(const FieldDescriptor& field, const char* record, std::string& out);

// A date field's value; nullopt for a null or unreadable date.
std::optional<QDate> date(const FieldDescriptor& field, const char* record);

// A numeric field's value; nullopt for a null.
std::optional<double> number(const FieldDescriptor& field, const char* record);

// Writers. Each throws StoreError naming the column and the value when the value does not fit
// (too long, a character that Windows-1250 cannot hold, a number too wide for the field).
void writeNull(const FieldDescriptor& field, char* record);
void writeText(const FieldDescriptor& field, QStringView text, char* record);
void writeNumber(const FieldDescriptor& field, double value, char* record);
void writeDate(const FieldDescriptor& field, QDate value, char* record);

} // namespace norvix::store::fieldcodec
