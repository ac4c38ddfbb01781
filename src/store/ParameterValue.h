/*
 * Carries one typed value to a comparison: `kind` tells which of the other members counts, and the
 * factories leave the rest empty or zero.
 */
#pragma once

#include <QDate>
#include <QString>

#include <utility>

namespace norvix::store {

// A value bound to a statement parameter `:NAME`.
struct ParameterValue {
    // Readers must look here first: a zero number or an empty text may be a real value or just an
    // unused member.
    enum class Kind { Text, Number, Date, Null };
    Kind kind = Kind::Null;
    QString text;
    double number = 0;
    QDate date;

    static ParameterValue fromText(QString value) { return {Kind::Text, std::move(value), 0, {}}; }
    static ParameterValue fromNumber(double value) { return {Kind::Number, {}, value, {}}; }
    static ParameterValue fromDate(QDate value) { return {Kind::Date, {}, 0, value}; }
    static ParameterValue null() { return {}; }
};

} // namespace norvix::store
