#pragma once

#include "register/core/PersonRecord.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// A realistic, reproducible population register for measurements: Romanian names in capitals
// (some with Ă Â Î Ş Ţ), parents, addresses in a few dozen localities, valid personal numeric
// codes whose sex and birth date agree with SEX and DATAN, about one person in ten deceased.
// The same seed always gives the same persons, on every machine.
namespace norvix::bench {

// Every generated person has a sex and a death code, and a death date only when dead.
using Person = registering::PersonRecord;

class RegisterGenerator {
public:
    static constexpr std::uint64_t defaultSeed = 0x4E6F72766978ULL;

    explicit RegisterGenerator(std::uint64_t seed = defaultSeed);

    // The next person; identifiers run from 0 upward.
    Person next();

    // The surname the generator hands out most often, and a first name that goes with it in
    // many of its persons: a name to type letter by letter that exists in any large register.
    static QString commonName(); // "POPESCU ION"

    static const QStringList& localities();

private:
    std::uint64_t nextRandom();
    int below(int bound); // uniform in [0, bound)
    bool chance(int percent);

    std::uint64_t state_;
    qint64 nextId_ = 0;
};

// Creates the person table Om.dbf in `dataFolder` with our engine (the register's CREATE
// TABLE, then the records appended in large batches: one INSERT each would sync a million
// times) and fills it with `count` persons of the generator. `each`, when given, sees every
// person written, for loading the same rows elsewhere. Gives the table file's path.
QString writePersonTable(const QString& dataFolder, qint64 count,
                         std::uint64_t seed = RegisterGenerator::defaultSeed,
                         const std::function<void(const Person&)>& each = {});

} // namespace norvix::bench
