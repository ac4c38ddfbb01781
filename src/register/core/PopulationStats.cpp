/*
 * Counts the living in one pass over the raw records. Deleted rows, the dead and those not yet
 * born drop out first, then persons without a birth date or sex are tallied apart, and the rest go
 * into age groups by locality. A locality gets its index when it first appears. After the pass the
 * names are decoded and sorted, and the commune's figures are summed from the localities, so the
 * two levels agree.
 */
#include "PopulationStats.h"

#include "PersonFields.h"
#include "PersonRecord.h"
#include "platform/CodePage.h"
#include "store/FieldCodec.h"
#include "store/PersonTable.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace norvix::registering {

using store::DbfFile;
namespace fieldcodec = store::fieldcodec;

QString ageGroupLabel(int group) {
    // With 18 groups the last is 17 and reads "85+"; group 3 reads "15-19".
    if (group == ageGroupCount - 1)
        return QStringLiteral("%1+").arg(group * 5);
    return QStringLiteral("%1-%2").arg(group * 5).arg(group * 5 + 4);
}

int ageOn(QDate born, QDate at) {
    if (born > at)
        return -1;
    int age = at.year() - born.year();
    // Takes a year off while the birthday is still to come: born 10 May 2000, a person is 20 - 1 =
    // 19 on 9 May 2020.
    if (at.month() < born.month() || (at.month() == born.month() && at.day() < born.day()))
        --age;
    return age;
}

int ageGroupOf(int age) {
    // Age 7 gives group 1; age 92 gives 18, which is held to 17, the open last group.
    return std::min(age / 5, ageGroupCount - 1);
}

SexCounts totalOf(const AgePyramid& pyramid) {
    return std::accumulate(pyramid.begin(), pyramid.end(), SexCounts{},
                           [](SexCounts sum, const SexCounts& group) { return sum += group; });
}

SexCounts PopulationStats::total() const {
    return totalOf(commune);
}

PopulationStats populationOn(const QString& dataFolder, QDate at) {
    const DbfFile table =
        DbfFile::open(store::persontable::path(dataFolder), DbfFile::Access::Shared);
    const PersonFields fields(table);

    QHash<QByteArray, int> localityIndex; // by the locality's bytes as the table holds them
    std::vector<AgePyramid> counts;
    PopulationStats stats;
    stats.at = at;
    table.forEachRecord([&](std::uint32_t, const char* record) {
        // An asterisk in the first byte marks a deleted DBF record.
        if (record[0] == '*')
            return;
        const std::optional<QDate> died = fieldcodec::date(fields.datad, record);
        // A death date decides alone, whatever DECEDAT says, and a death on `at` itself counts as
        // dead. The code is consulted only without a readable date.
        if (died ? *died <= at
                 : deceasedOfCode(fieldcodec::rawValue(fields.decedat, record)) == Deceased::Yes)
            return;
        const std::optional<QDate> born = fieldcodec::date(fields.datan, record);
        // Without this test ageOn would give -1, and -1 / 5 is 0, so the unborn would land in the
        // youngest group.
        if (born && *born > at)
            return;
        if (!born) {
            ++stats.withoutBirthDate;
            return;
        }
        const std::optional<Sex> sex = sexOfCode(fieldcodec::rawValue(fields.sex, record));
        if (!sex) {
            ++stats.withoutSex;
            return;
        }
        // Trimming keeps padding from splitting a locality in two, and the copy gives the hash a
        // key that outlives the record.
        const QByteArray locality =
            fieldcodec::rawValue(fields.localit, record).trimmed().toByteArray();
        auto found = localityIndex.constFind(locality);
        if (found == localityIndex.constEnd()) {
            // The size before the append is the index of the element added next, so the insert
            // must come first.
            found = localityIndex.insert(locality, int(counts.size()));
            counts.emplace_back();
        }
        SexCounts& group = counts[size_t(*found)][size_t(ageGroupOf(ageOn(*born, at)))];
        ++(sex == Sex::Male ? group.men : group.women);
    });

    std::vector<std::pair<QString, int>> names;
    for (auto it = localityIndex.constBegin(); it != localityIndex.constEnd(); ++it)
        names.emplace_back(platform::codepage::decode(it.key()), it.value());
    const QCollator collator(QLocale(QLocale::Romanian, QLocale::Romania));
    std::sort(names.begin(), names.end(),
              [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    for (const auto& [name, index] : names) {
        stats.localities.append(name);
        stats.byLocality.push_back(counts[size_t(index)]);
        for (int group = 0; group < ageGroupCount; ++group)
            stats.commune[size_t(group)] += counts[size_t(index)][size_t(group)];
    }
    return stats;
}

} // namespace norvix::registering
