#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The living population of the register on a date, by locality, sex and five-year age group:
// the counts a town hall reports to the statistics office.
namespace norvix::registering {

// 0-4, 5-9, ..., 80-84, then 85 and over.
inline constexpr int ageGroupCount = 18;

// "0-4", ..., "80-84", "85+".
QString ageGroupLabel(int group);

// The age in whole years on `at` of a person born on `born`; a person born on 29 February
// has a year more on 1 March of a common year. -1 when `born` is after `at`.
int ageOn(QDate born, QDate at);

// The group of an age of 0 or more.
int ageGroupOf(int age);

struct SexCounts {
    int men = 0;
    int women = 0;
    int total() const { return men + women; }
    SexCounts& operator+=(const SexCounts& other) {
        men += other.men;
        women += other.women;
        return *this;
    }
};

using AgePyramid = std::array<SexCounts, ageGroupCount>;

struct PopulationStats {
    QDate at;
    // The localities that have living persons, in Romanian alphabetical order; a blank
    // locality is the empty text.
    QStringList localities;
    std::vector<AgePyramid> byLocality; // parallel to `localities`
    AgePyramid commune;

    // Living persons that no group can hold: no readable birth date, or SEX neither "B" nor
    // "F". They are in no count above.
    int withoutBirthDate = 0;
    int withoutSex = 0;

    SexCounts total() const;
};

SexCounts totalOf(const AgePyramid& pyramid);

// Reads the person table of `dataFolder` once. A person is living on `at` when born on that
// day or before, and not dead by its end: the death date, when there is one, is after `at`;
// without one, DECEDAT is not "DA". Throws StoreError when the table cannot be read.
PopulationStats populationOn(const QString& dataFolder, QDate at);

} // namespace norvix::registering
