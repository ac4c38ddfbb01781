/*
 * Looks for person records that contradict themselves, one another or the identifier counter, and
 * formats the findings as tab-separated lines. A single pass gives each record to visit, which
 * reports what that record alone can show and collects its identifier and code with the record
 * number. Then finish searches the collected values for repeats, checks the counter, sorts the
 * findings by kind and counts them. The report is moved out by take, so that call comes last. If
 * the table changes during the work, the audit starts over with nothing kept.
 */
#include "RegisterAudit.h"

#include "CnpCode.h"
#include "PersonFields.h"
#include "PersonRecord.h"
#include "platform/DateFormat.h"
#include "store/FieldCodec.h"
#include "store/PersonTable.h"
#include "store/SettingsFile.h"
#include "store/StoreError.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace norvix::registering {

using store::DbfFile;
namespace fieldcodec = store::fieldcodec;

QString describe(FindingKind kind) {
    switch (kind) {
    case FindingKind::IncorrectCode:
        return QStringLiteral("CNP incorect");
    case FindingKind::SexDisagrees:
        return QStringLiteral("sexul nu corespunde CNP");
    case FindingKind::BirthDateDisagrees:
        return QStringLiteral("data nașterii nu corespunde CNP");
    case FindingKind::RepeatedCode:
        return QStringLiteral("CNP repetat");
    case FindingKind::UnknownSex:
        return QStringLiteral("sex necunoscut");
    case FindingKind::UnknownDeceased:
        return QStringLiteral("nu se știe dacă este decedat");
    case FindingKind::DeadWithoutDate:
        return QStringLiteral("decedat fără data decesului");
    case FindingKind::AliveWithDate:
        return QStringLiteral("în viață, cu data decesului");
    case FindingKind::NoBirthDate:
        return QStringLiteral("fără data nașterii");
    case FindingKind::UnreadableDeathDate:
        return QStringLiteral("data decesului ilizibilă");
    case FindingKind::DeathBeforeBirth:
        return QStringLiteral("decedat înainte de naștere");
    case FindingKind::DeathInFuture:
        return QStringLiteral("data decesului în viitor");
    case FindingKind::BirthInFuture:
        return QStringLiteral("data nașterii în viitor");
    case FindingKind::TooOld:
        return QStringLiteral("în viață, peste %1 de ani").arg(maximumAge);
    case FindingKind::BlankName:
        return QStringLiteral("fără nume");
    case FindingKind::BlankLocality:
        return QStringLiteral("fără localitate");
    case FindingKind::RepeatedId:
        return QStringLiteral("IDOM repetat");
    case FindingKind::BlankId:
        return QStringLiteral("fără IDOM");
    case FindingKind::CounterBehind:
        return QStringLiteral("contorul IDOM din Norvix.ini nu depășește cel mai mare IDOM");
    }
    // A kind without a case above gets an empty text, so a new kind needs its case here.
    return QString();
}

namespace {

// A value that holders share, with the record that holds it; sorted, equal keys lie together.
template <typename Key> struct Holder {
    Key key;
    std::uint32_t record;
    // Equal keys fall back to the record number, which puts the holders of one value in table
    // order after sorting.
    bool operator<(const Holder& other) const {
        return key < other.key || (key == other.key && record < other.record);
    }
};

QString pair(const char* field, const QString& value) {
    return QLatin1String(field) + QLatin1Char('=') + value;
}

QString dateText(QDate date) {
    return platform::dates::toText(date);
}

// A field's bytes as they stand, for a date that cannot be read as one.
QString bytesOf(const store::FieldDescriptor& field, const char* record) {
    // Latin-1 gives a character to each byte, so even a damaged field can be shown.
    return QString::fromLatin1(fieldcodec::rawValue(field, record));
}

// Collects the findings of one audit. It holds the table by reference, so the table must outlive
// it: finish reads records again by number.
class Auditor {
public:
    Auditor(const DbfFile& table, QDate today)
        : table_(table)
        , fields_(table)
        , today_(today) {}

    void visit(std::uint32_t number, const char* record) {
        // A deleted record adds no finding, and since its identifier and code are not collected,
        // it cannot make another person's value count as repeated or raise the highest identifier.
        if (record[0] == '*')
            return;
        checkIdentifier(number, record);
        checkCode(number, record);
        checkStates(record);
        checkDates(record);
        // The field is trimmed first, so one filled with spaces counts as blank.
        if (fieldcodec::rawValue(fields_.numep, record).trimmed().isEmpty())
            add(FindingKind::BlankName, record, {});
        if (fieldcodec::rawValue(fields_.localit, record).trimmed().isEmpty())
            add(FindingKind::BlankLocality, record, {});
    }

    // The findings that need the whole table: repeated values, and the counter.
    void finish(const QString& dataFolder) {
        repeated(ids_, FindingKind::RepeatedId, [&](const char* record) {
            return QStringList{pair("IDOM", fieldcodec::displayText(fields_.idom, record))};
        });
        // Codes are held in two containers, but equal codes land in the same one, so searching
        // each by itself misses no repeat.
        repeated(codes_, FindingKind::RepeatedCode,
                 [&](const char* record) { return codeValue(record); });
        repeated(otherCodes_, FindingKind::RepeatedCode,
                 [&](const char* record) { return codeValue(record); });
        checkCounter(dataFolder);
        // Sorting comes after the last finding is added. It is stable, so within a kind the
        // findings keep the order in which they were added, and holders of one value stay
        // together.
        std::stable_sort(report_.findings.begin(), report_.findings.end(),
                         [](const Finding& a, const Finding& b) { return a.kind < b.kind; });
        for (const Finding& finding : std::as_const(report_.findings))
            ++report_.counts[size_t(finding.kind)];
    }

    // Leaves the auditor's own report moved from, so it is called once, after finish.
    AuditReport take() { return std::move(report_); }

private:
    // Takes the identifier and name from the record itself, so a check passes only the values
    // particular to its kind.
    void add(FindingKind kind, const char* record, QStringList values) {
        report_.findings.append({kind, fieldcodec::displayText(fields_.idom, record),
                                 fieldcodec::displayText(fields_.numep, record),
                                 std::move(values)});
    }

    QStringList codeValue(const char* record) const {
        return {pair("CNP", fieldcodec::displayText(fields_.cnp, record))};
    }

    void checkIdentifier(std::uint32_t number, const char* record) {
        const std::optional<double> id = fieldcodec::number(fields_.idom, record);
        if (!id) {
            add(FindingKind::BlankId, record, {});
            return;
        }
        ids_.push_back({*id, number});
        // The first identifier is compared with itself, so the maximum needs no starting value and
        // an empty result still means that no record had an identifier.
        highestId_ = std::max(highestId_.value_or(*id), *id);
    }

    void checkCode(std::uint32_t number, const char* record) {
        const QByteArrayView raw = fieldcodec::rawValue(fields_.cnp, record).trimmed();
        if (raw.isEmpty())
            return; // the person form stores a person without a code
        // The code's characters without building a QString: this runs for every person.
        // A code of digits is kept as the number "1" followed by them, so that lengths differ.
        char16_t characters[32];
        // A longer value is cut to the buffer's 32 characters for the checks below; otherCodes_
        // still receives the whole of it.
        const qsizetype size = std::min<qsizetype>(raw.size(), 32);
        bool digits = size <= CnpCode::Length;
        // The leading 1 keeps zeros at the front significant: "12" becomes 112 and "012" becomes
        // 1012. A code of 13 digits stays below 2 * 10^13, well within 64 bits.
        unsigned long long key = 1;
        for (qsizetype i = 0; i < size; ++i) {
            characters[i] = char16_t(static_cast<unsigned char>(raw[i]));
            digits = digits && raw[i] >= '0' && raw[i] <= '9';
            // For a character that is not a digit the result means nothing, but unsigned
            // arithmetic merely wraps, and the key is dropped once `digits` is false.
            key = key * 10 + unsigned(raw[i] - '0');
        }
        const QStringView code(characters, size);
        // The code is collected before it is checked, so an incorrect code held by two persons is
        // reported as repeated too.
        if (digits)
            codes_.push_back({key, number});
        else
            otherCodes_[raw.toByteArray()].push_back(number);

        // The checks after this one read the sex and birth date out of the code, which would mean
        // nothing for an incorrect one.
        if (!CnpCode::Corect(code, false)) {
            add(FindingKind::IncorrectCode, record, codeValue(record));
            return;
        }
        const std::optional<Sex> sex = sexOfCode(fieldcodec::rawValue(fields_.sex, record));
        // An unknown sex is passed over here, because checkStates reports it; the same holds below
        // for a birth date that checkDates reports.
        if (sex && sex != CnpCode::SexOf(code))
            add(FindingKind::SexDisagrees, record,
                codeValue(record) << pair("SEX", storedCode(*sex)));
        const std::optional<QDate> born = fieldcodec::date(fields_.datan, record);
        if (born && *born != CnpCode::NascutLa(code, today_))
            add(FindingKind::BirthDateDisagrees, record,
                codeValue(record) << pair("DATAN", dateText(*born)));
    }

    void checkStates(const char* record) {
        if (!sexOfCode(fieldcodec::rawValue(fields_.sex, record)))
            add(FindingKind::UnknownSex, record,
                {pair("SEX", fieldcodec::displayText(fields_.sex, record))});
        const std::optional<Deceased> deceased =
            deceasedOfCode(fieldcodec::rawValue(fields_.decedat, record));
        // With an unknown code both flags are false, so the record gets UnknownDeceased and
        // neither of the two findings about the death date.
        const bool dead = deceased == Deceased::Yes;
        const bool alive = deceased == Deceased::No;
        if (!deceased)
            add(FindingKind::UnknownDeceased, record,
                {pair("DECEDAT", fieldcodec::displayText(fields_.decedat, record))});
        // Asks whether the field is blank, not whether it can be read: an unreadable date still
        // counts as present here, and checkDates reports it separately.
        const bool hasDeathDate = !fieldcodec::isNull(fields_.datad, record);
        if (dead && !hasDeathDate)
            add(FindingKind::DeadWithoutDate, record, {pair("DECEDAT", storedCode(Deceased::Yes))});
        if (alive && hasDeathDate)
            add(FindingKind::AliveWithDate, record,
                {pair("DECEDAT", storedCode(Deceased::No)),
                 pair("DATAD", fieldcodec::displayText(fields_.datad, record))});
    }

    void checkDates(const char* record) {
        const std::optional<QDate> born = fieldcodec::date(fields_.datan, record);
        if (!born)
            add(FindingKind::NoBirthDate, record, {pair("DATAN", bytesOf(fields_.datan, record))});
        // Stays empty for a blank field and for an unreadable one alike, so the comparisons below
        // skip both, but only the unreadable one is a finding.
        std::optional<QDate> died;
        if (!fieldcodec::isNull(fields_.datad, record)) {
            died = fieldcodec::date(fields_.datad, record);
            if (!died)
                add(FindingKind::UnreadableDeathDate, record,
                    {pair("DATAD", bytesOf(fields_.datad, record))});
        }
        // The comparisons from here on are independent, so one record can give several findings.
        // They are strict: dying on the day of birth, or a date equal to today, is accepted.
        if (born && died && *died < *born)
            add(FindingKind::DeathBeforeBirth, record,
                {pair("DATAN", dateText(*born)), pair("DATAD", dateText(*died))});
        if (died && *died > today_)
            add(FindingKind::DeathInFuture, record, {pair("DATAD", dateText(*died))});
        if (born && *born > today_)
            add(FindingKind::BirthInFuture, record, {pair("DATAN", dateText(*born))});
        // Only the code "NU" counts as living here; a person whose code is unknown is not reported
        // as too old.
        const bool living =
            deceasedOfCode(fieldcodec::rawValue(fields_.decedat, record)) == Deceased::No;
        // Someone born exactly maximumAge years before today still passes; one day earlier is a
        // finding.
        if (born && living && *born < today_.addYears(-maximumAge))
            add(FindingKind::TooOld, record, {pair("DATAN", dateText(*born))});
    }

    // One finding for every holder of a value that two or more records hold, holders of one
    // value together, in the table's order.
    template <typename Key, typename Values>
    void repeated(std::vector<Holder<Key>>& holders, FindingKind kind, const Values& values) {
        // Sorting brings equal keys together, so one walk finds the groups. For keys 5, 7, 7, 9
        // the group of 7 runs from begin 1 to end 3 and gives two findings, while 5 and 9 give
        // none.
        std::sort(holders.begin(), holders.end());
        for (size_t begin = 0; begin < holders.size();) {
            size_t end = begin + 1;
            while (end < holders.size() && holders[end].key == holders[begin].key)
                ++end;
            if (end - begin > 1)
                for (size_t i = begin; i < end; ++i) {
                    // The pass kept just the record number, so the record is read again. The local
                    // variable keeps its bytes alive while `add` and `values` use the pointer.
                    const QByteArray record = table_.readRecord(holders[i].record);
                    add(kind, record.constData(), values(record.constData()));
                }
            begin = end;
        }
    }

    template <typename Values>
    void repeated(std::map<QByteArray, std::vector<std::uint32_t>>& holders, FindingKind kind,
                  const Values& values) {
        // The map already groups records by code, and their numbers were appended during the pass,
        // so no sorting is needed.
        for (const auto& [code, records] : holders) {
            if (records.size() < 2)
                continue;
            for (std::uint32_t number : records) {
                const QByteArray record = table_.readRecord(number);
                add(kind, record.constData(), values(record.constData()));
            }
        }
    }

    // The counter hands out its value next: a value that a person already holds, or one below
    // the highest identifier, will give a new person an identifier that another one has or
    // had.
    void checkCounter(const QString& dataFolder) {
        // Without a single identifier there is nothing the counter could collide with.
        if (!highestId_)
            return;
        const store::SettingsFile settings(dataFolder + QLatin1Char('/') +
                                           store::SettingsFile::fileName);
        QString text = settings.read(store::SettingsFile::counterSection, QStringLiteral("IDOM"));
        // An absent entry is treated as a counter at 0 and shown as such in the finding.
        if (text.isEmpty())
            text = QStringLiteral("0");
        bool whole = false;
        const qint64 counter = text.toLongLong(&whole);
        // The counter must be strictly greater: with 120 as the highest identifier, 121 passes and
        // 120 is a finding. Text that is not a whole number is a finding whatever its value.
        if (whole && double(counter) > *highestId_)
            return;
        // This finding concerns the settings and not one person, so the identifier and name stay
        // empty.
        report_.findings.append({FindingKind::CounterBehind,
                                 QString(),
                                 QString(),
                                 {pair("Norvix.ini IDOM", text),
                                  pair("IDOM maxim", QString::number(*highestId_, 'f', 0))}});
    }

    const DbfFile& table_;
    PersonFields fields_;
    QDate today_;
    AuditReport report_;
    // Empty until a record with a readable identifier is visited; checkCounter relies on that.
    std::optional<double> highestId_;
    std::vector<Holder<double>> ids_;
    std::vector<Holder<unsigned long long>> codes_; // all-digit codes, as "1" followed by them
    // Codes with a character other than a digit, or longer than CnpCode::Length, by their trimmed
    // bytes.
    std::map<QByteArray, std::vector<std::uint32_t>> otherCodes_;
};

} // namespace

QStringList reportLines(const AuditReport& report) {
    const QChar tab = QLatin1Char('\t');
    QStringList lines;
    // A finding's line holds the identifier, the name, the description and then its FIELD=value
    // pairs, so the number of columns varies with the kind.
    for (const Finding& finding : report.findings)
        lines << (QStringList{finding.idom, finding.name, describe(finding.kind)} + finding.values)
                     .join(tab);
    lines << QString();
    // Kinds without findings are listed too, with 0. The loop needs the enum's values to run from
    // 0 without gaps.
    for (int kind = 0; kind < findingKindCount; ++kind)
        lines << describe(FindingKind(kind)) + tab + QString::number(report.counts[size_t(kind)]);
    lines << QStringLiteral("total") + tab + QString::number(report.findings.size());
    return lines;
}

AuditReport auditRegister(const QString& dataFolder, QDate today) {
    // The holders of a repeated code are read again after the pass; a table that another
    // program changed meanwhile is audited again, so that every finding is of one state.
    for (int attempt = 1;; ++attempt) {
        try {
            const DbfFile table =
                DbfFile::open(store::persontable::path(dataFolder), DbfFile::Access::Shared);
            Auditor auditor(table, today);
            table.forEachRecord(
                [&](std::uint32_t number, const char* record) { auditor.visit(number, record); });
            auditor.finish(dataFolder);
            return auditor.take();
        } catch (const store::TableChangedError&) {
            // The third change in a row is passed to the caller. After an earlier one the table
            // and the auditor are already destroyed, so the next attempt opens the table afresh
            // and no finding is carried over. Other exceptions are not caught and end the audit at
            // once.
            if (attempt == 3)
                throw;
        }
    }
}

} // namespace norvix::registering
