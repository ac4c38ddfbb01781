#include "RegisterGenerator.h"

#include "platform/FileNames.h"
#include "register/core/CnpCode.h"
#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/StoreError.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace norvix::bench {

namespace {

// Names are written with Ş and Ţ (cedilla), the letters Windows-1250 holds.
const QStringList surnames{
    u"POPESCU"_qs,    u"POPA"_qs,       u"POP"_qs,        u"RADU"_qs,       u"IONESCU"_qs,
    u"DUMITRU"_qs,    u"STOICA"_qs,     u"STAN"_qs,       u"GHEORGHE"_qs,   u"MATEI"_qs,
    u"CONSTANTIN"_qs, u"RUSU"_qs,       u"MUNTEANU"_qs,   u"CIOBANU"_qs,    u"MARIN"_qs,
    u"ŞERBAN"_qs,     u"TĂNASE"_qs,     u"BĂLAN"_qs,      u"NEAGU"_qs,      u"DINU"_qs,
    u"LUPU"_qs,       u"COJOCARU"_qs,   u"ZAHARIA"_qs,    u"FLOREA"_qs,     u"DOBRE"_qs,
    u"BARBU"_qs,      u"NISTOR"_qs,     u"MOLDOVAN"_qs,   u"MIHAI"_qs,      u"TUDOR"_qs,
    u"SANDU"_qs,      u"CRISTEA"_qs,    u"ENACHE"_qs,     u"PREDA"_qs,      u"STANCIU"_qs,
    u"ANGHEL"_qs,     u"VOICU"_qs,      u"ILIE"_qs,       u"NICOLAE"_qs,    u"OPREA"_qs,
    u"MOCANU"_qs,     u"DRĂGHICI"_qs,   u"MANOLE"_qs,     u"ROŞU"_qs,       u"SIMION"_qs,
    u"LAZĂR"_qs,      u"VASILE"_qs,     u"PETRESCU"_qs,   u"IORDACHE"_qs,   u"ŢURCANU"_qs,
    u"ÎNCULEŢ"_qs,    u"PĂUN"_qs,       u"BÂRSAN"_qs,     u"MĂRGINEANU"_qs, u"NEGRU"_qs,
    u"CÂRSTEA"_qs,    u"DRĂGAN"_qs,     u"ŞTEFĂNESCU"_qs, u"ANDREI"_qs,     u"ALEXE"_qs,
    u"COSTACHE"_qs,   u"MUREŞAN"_qs,    u"TOMA"_qs,       u"GRIGORE"_qs,    u"BOGDAN"_qs,
    u"UNGUREANU"_qs,  u"AVRAM"_qs,      u"FILIP"_qs,      u"ISTRATE"_qs,    u"POPOVICI"_qs,
    u"GEORGESCU"_qs,  u"DIACONU"_qs,    u"CĂLIN"_qs,      u"RĂDULESCU"_qs,  u"NEACŞU"_qs,
    u"BUCUR"_qs,      u"CHIRIAC"_qs,    u"DAVID"_qs,      u"DOBRESCU"_qs,   u"FRĂŢILĂ"_qs,
    u"GAVRILĂ"_qs,    u"HOLBAN"_qs,     u"IACOB"_qs,      u"JITARU"_qs,     u"LUNGU"_qs,
    u"MARINESCU"_qs,  u"NEDELCU"_qs,    u"OLTEANU"_qs,    u"PAVEL"_qs,      u"RĂDUCANU"_qs,
    u"SIMA"_qs,       u"TEODORESCU"_qs, u"URSU"_qs,       u"VLAD"_qs,       u"ZAMFIR"_qs,
    u"ŢUGUI"_qs,      u"ŞOIMU"_qs,      u"ÎNCEU"_qs,      u"BĂDESCU"_qs,    u"COMĂNESCU"_qs,
    u"DÂRJAN"_qs,     u"FÂNTÂNARU"_qs,  u"GÂRBEA"_qs,     u"MĂNESCU"_qs,    u"PĂTRAŞCU"_qs,
    u"RĂCARU"_qs,     u"SĂVULESCU"_qs,  u"ŢEPEŞ"_qs,      u"VÂLCU"_qs,      u"ZĂVOIANU"_qs,
};

const QStringList maleNames{
    u"ION"_qs,       u"GHEORGHE"_qs, u"VASILE"_qs,    u"CONSTANTIN"_qs, u"NICOLAE"_qs,
    u"DUMITRU"_qs,   u"MIHAI"_qs,    u"ALEXANDRU"_qs, u"ANDREI"_qs,     u"ŞTEFAN"_qs,
    u"FLORIN"_qs,    u"ADRIAN"_qs,   u"DANIEL"_qs,    u"MARIAN"_qs,     u"COSTEL"_qs,
    u"PETRU"_qs,     u"CRISTIAN"_qs, u"IULIAN"_qs,    u"GABRIEL"_qs,    u"VALENTIN"_qs,
    u"IONUŢ"_qs,     u"MIHĂIŢĂ"_qs,  u"CĂTĂLIN"_qs,   u"DRAGOŞ"_qs,     u"TUDOR"_qs,
    u"RĂZVAN"_qs,    u"OVIDIU"_qs,   u"SORIN"_qs,     u"VIOREL"_qs,     u"LAURENŢIU"_qs,
    u"MIRCEA"_qs,    u"EMIL"_qs,     u"LUCIAN"_qs,    u"BOGDAN"_qs,     u"OCTAVIAN"_qs,
    u"COSMIN"_qs,    u"TRAIAN"_qs,   u"AUREL"_qs,     u"GRIGORE"_qs,    u"PAUL"_qs,
    u"SEBASTIAN"_qs, u"ŞERBAN"_qs,   u"VLAD"_qs,      u"DORU"_qs,       u"ILIE"_qs,
    u"TEODOR"_qs,    u"IOSIF"_qs,    u"VIRGIL"_qs,    u"ROMEO"_qs,      u"DĂNUŢ"_qs,
};

const QStringList femaleNames{
    u"MARIA"_qs,     u"ELENA"_qs,      u"IOANA"_qs,       u"ANA"_qs,      u"GEORGETA"_qs,
    u"MIHAELA"_qs,   u"ANDREEA"_qs,    u"CRISTINA"_qs,    u"DANIELA"_qs,  u"ALEXANDRA"_qs,
    u"GABRIELA"_qs,  u"MARIANA"_qs,    u"RODICA"_qs,      u"VASILICA"_qs, u"FLORENTINA"_qs,
    u"ELISABETA"_qs, u"ADRIANA"_qs,    u"SIMONA"_qs,      u"ALINA"_qs,    u"NICOLETA"_qs,
    u"LUMINIŢA"_qs,  u"VIORICA"_qs,    u"ILEANA"_qs,      u"DOINA"_qs,    u"AURELIA"_qs,
    u"CĂTĂLINA"_qs,  u"ŞTEFANIA"_qs,   u"LĂCRĂMIOARA"_qs, u"FLOAREA"_qs,  u"IRINA"_qs,
    u"CORINA"_qs,    u"OANA"_qs,       u"ROXANA"_qs,      u"BIANCA"_qs,   u"DENISA"_qs,
    u"ECATERINA"_qs, u"PARASCHIVA"_qs, u"ANIŞOARA"_qs,    u"MĂRIOARA"_qs, u"ZOIŢA"_qs,
    u"TUDORIŢA"_qs,  u"VERONICA"_qs,   u"LILIANA"_qs,     u"RALUCA"_qs,   u"SÂNZIANA"_qs,
};

const QStringList localityNames{
    u"VALEA MARE"_qs,     u"ARINI"_qs,          u"BĂLENI"_qs,      u"CÂMPULUNG"_qs,
    u"FĂGET"_qs,          u"GURA VĂII"_qs,      u"LUNCA"_qs,       u"MĂGURA"_qs,
    u"NEGREŞTI"_qs,       u"PIATRA"_qs,         u"POIANA"_qs,      u"SATU NOU"_qs,
    u"ŞIRNA"_qs,          u"ŢIBĂNEŞTI"_qs,      u"ÎNTORSURA"_qs,   u"BRĂDET"_qs,
    u"COSTEŞTI"_qs,       u"DEALU MARE"_qs,     u"FÂNTÂNELE"_qs,   u"GROPENI"_qs,
    u"HÂRTOP"_qs,         u"IZVORU"_qs,         u"JUGUR"_qs,       u"LEORDENI"_qs,
    u"MOVILIŢA"_qs,       u"NUCET"_qs,          u"OBÂRŞIA"_qs,     u"PĂDURENI"_qs,
    u"RÂMNICELU"_qs,      u"SĂLCIOARA"_qs,      u"TEIU"_qs,        u"URLAŢI"_qs,
    u"VIIŞOARA"_qs,       u"ZĂVOI"_qs,          u"BUCIUMENI"_qs,   u"CRÂNGURILE"_qs,
    u"DOBRENI"_qs,        u"FRUMUŞANI"_qs,      u"GĂIŞENI"_qs,     u"HOMORÂCIU"_qs,
    u"ÎNŞIRATĂ"_qs,       u"LIVEZILE"_qs,       u"MĂRĂCINENI"_qs,  u"OLTENI"_qs,
    u"PLOPENI"_qs,        u"ROŞIORI"_qs,        u"STEJARU"_qs,     u"ŢIGĂNEŞTI"_qs,
    u"VÂRFURI"_qs,        u"BOLDEŞTI"_qs,       u"CĂLUGĂRENI"_qs,  u"DRĂGĂNEŞTI"_qs,
    u"GÂRLENI"_qs,        u"MOŞTENI"_qs,        u"PIETROŞIŢA"_qs,  u"RĂZVAD"_qs,
    u"SLOBOZIA MOARĂ"_qs, u"TÂRGŞORU VECHI"_qs, u"VALEA LUNGĂ"_qs, u"ZĂRNEŞTI"_qs,
};

const QStringList streets{
    u"PRINCIPALĂ"_qs,
    u"MIHAI EMINESCU"_qs,
    u"ŞCOLII"_qs,
    u"BISERICII"_qs,
    u"LIBERTĂŢII"_qs,
    u"UNIRII"_qs,
    u"MORII"_qs,
    u"GĂRII"_qs,
    u"TRANDAFIRILOR"_qs,
    u"CRÂNGULUI"_qs,
    u"ION CREANGĂ"_qs,
    u"VICTORIEI"_qs,
    u"PĂCII"_qs,
    u"FLORILOR"_qs,
    u"ZORILOR"_qs,
    u"TEIULUI"_qs,
    u"PLOPILOR"_qs,
    u"ŢARINEI"_qs,
    u"ÎNFRĂŢIRII"_qs,
    u"ŞTEFAN CEL MARE"_qs,
    u"NICOLAE BĂLCESCU"_qs,
    u"TUDOR VLADIMIRESCU"_qs,
    u"AVRAM IANCU"_qs,
    u"FÂNTÂNII"_qs,
};

const QStringList remarks{
    u"Mutat din altă localitate"_qs,
    u"Acte în curs de înnoire"_qs,
    u"Certificat de naştere pierdut, cerere depusă"_qs,
    u"Domiciliu flotant"_qs,
    u"Plecat în străinătate"_qs,
    u"Adresă de corespondenţă la primărie"_qs,
    u"ARE ÎN ÎNGRIJIRE DOI COPII MINORI"_qs,
    u"Buletin expirat; anunţat telefonic"_qs,
    u"Schimbare de nume prin căsătorie"_qs,
    u"Pensionar; locuieşte la fiică"_qs,
};

// Counties of the code's positions 8-9; most persons of a commune are born in its own.
const int counties[] = {40, 40, 40, 40, 40, 40, 3, 10, 13, 15, 16, 22, 29, 39, 41, 51, 52};

// Cumulative weights of a Zipf-like law: the first entries of a list are the most frequent,
// as POPESCU and ION are in Romania.
struct Weighted {
    explicit Weighted(qsizetype size, double exponent) {
        double sum = 0;
        for (qsizetype i = 0; i < size; ++i) {
            sum += 1.0e6 / std::pow(double(i + 1), exponent);
            cumulative.append(std::int64_t(sum));
        }
    }
    int pick(std::uint64_t random) const {
        const std::int64_t target = std::int64_t(random % std::uint64_t(cumulative.last()));
        return int(std::upper_bound(cumulative.begin(), cumulative.end(), target) -
                   cumulative.begin());
    }
    QList<std::int64_t> cumulative;
};

// Everything is dated against a fixed day, so that the register does not change with the
// calendar.
const QDate referenceDay(2026, 1, 1);

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

RegisterGenerator::RegisterGenerator(std::uint64_t seed)
    : state_(seed) {}

std::uint64_t RegisterGenerator::nextRandom() {
    // splitmix64: fixed arithmetic, unlike the standard distributions, whose results differ
    // between library implementations.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int RegisterGenerator::below(int bound) {
    return int(nextRandom() % std::uint64_t(bound));
}

bool RegisterGenerator::chance(int percent) {
    return below(100) < percent;
}

QString RegisterGenerator::commonName() {
    return surnames.first() + QLatin1Char(' ') + maleNames.first();
}

const QStringList& RegisterGenerator::localities() {
    return localityNames;
}

Person RegisterGenerator::next() {
    static const Weighted surnameWeights(surnames.size(), 0.9);
    static const Weighted maleWeights(maleNames.size(), 1.0);
    static const Weighted femaleWeights(femaleNames.size(), 1.0);
    static const Weighted localityWeights(localityNames.size(), 0.7);

    Person person;
    person.idom = nextId_++;
    const bool male = chance(49);
    person.sex = male ? QStringLiteral("B") : QStringLiteral("F");
    const QStringList& ownNames = male ? maleNames : femaleNames;
    const Weighted& ownWeights = male ? maleWeights : femaleWeights;

    person.numep = surnames[surnameWeights.pick(nextRandom())] + QLatin1Char(' ') +
                   ownNames[ownWeights.pick(nextRandom())];
    if (chance(20)) {
        const QString& second = ownNames[ownWeights.pick(nextRandom())];
        if (!person.numep.endsWith(second))
            person.numep += QLatin1Char(' ') + second;
    }
    if (!chance(8))
        person.tata = maleNames[maleWeights.pick(nextRandom())];
    if (!chance(6))
        person.mama = femaleNames[femaleWeights.pick(nextRandom())];

    person.localit = localityNames[localityWeights.pick(nextRandom())];
    if (chance(70))
        person.adresa = QStringLiteral("STR. %1 NR. %2")
                            .arg(streets[below(int(streets.size()))])
                            .arg(1 + below(180));
    else if (chance(60))
        person.adresa = QStringLiteral("BL. %1 SC. %2 AP. %3")
                            .arg(1 + below(40))
                            .arg(QChar(u'A' + below(4)))
                            .arg(1 + below(60));
    else if (chance(90))
        person.adresa = QStringLiteral("NR. %1").arg(1 + below(900));

    // More young persons than old ones, up to 104 years.
    const int age = chance(75) ? below(90) : below(105);
    const QDate yearStart(referenceDay.year() - 1 - age, 1, 1);
    person.datan = yearStart.addDays(below(yearStart.daysInYear()));

    const int year = person.datan.year();
    const int sexDigit = (year < 2000 ? 1 : 5) + (male ? 0 : 1);
    QString code = QString::number(sexDigit) + twoDigits(year % 100) +
                   twoDigits(person.datan.month()) + twoDigits(person.datan.day()) +
                   twoDigits(counties[below(int(std::size(counties)))]) +
                   QStringLiteral("%1").arg(1 + below(999), 3, 10, QLatin1Char('0'));
    // The register's own check decides the control digit.
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (CnpCode::Corect(code + QLatin1Char(digit), false)) {
            person.cnp = code + QLatin1Char(digit);
            break;
        }
    }

    // About one in ten, mostly the old.
    const int deathChance = age < 40 ? 2 : age < 70 ? 8 : 24;
    if (chance(deathChance)) {
        person.decedat = QStringLiteral("DA");
        const qint64 span = person.datan.daysTo(referenceDay.addDays(-1));
        person.datad = person.datan.addDays(span / 2 + below(int(span - span / 2) + 1));
    } else {
        person.decedat = QStringLiteral("NU");
    }
    if (chance(5))
        person.obs = remarks[below(int(remarks.size()))];
    return person;
}

QString writePersonTable(const QString& dataFolder, qint64 count, std::uint64_t seed,
                         const std::function<void(const Person&)>& each) {
    using namespace norvix::store;
    {
        Query create;
        for (const QString& line : persontable::createStatement(dataFolder))
            create.addLine(line);
        create.execute();
    }
    const QString path = files::resolveIgnoringCase(persontable::path(dataFolder));

    DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
    const QList<FieldDescriptor>& fields = table.fields();
    auto field = [&](const char* name) -> const FieldDescriptor& {
        const int index = table.fieldIndex(QString::fromLatin1(name));
        if (index < 0)
            throw StoreError(QStringLiteral("%1: no field %2").arg(path, QLatin1String(name)));
        return fields[index];
    };
    const FieldDescriptor& idom = field("IDOM");
    const FieldDescriptor& numep = field("NUMEP");
    const FieldDescriptor& tata = field("TATA");
    const FieldDescriptor& mama = field("MAMA");
    const FieldDescriptor& adresa = field("ADRESA");
    const FieldDescriptor& localit = field("LOCALIT");
    const FieldDescriptor& cnp = field("CNP");
    const FieldDescriptor& sex = field("SEX");
    const FieldDescriptor& datan = field("DATAN");
    const FieldDescriptor& decedat = field("DECEDAT");
    const FieldDescriptor& datad = field("DATAD");
    const FieldDescriptor& obs = field("OBS");

    constexpr qint64 batchSize = 16384;
    const QByteArray blank = table.blankRecord();
    const qsizetype length = blank.size();
    QByteArray batch;
    batch.reserve(batchSize * length);
    RegisterGenerator generator(seed);
    for (qint64 written = 0; written < count;) {
        const qint64 inBatch = std::min(batchSize, count - written);
        batch.clear();
        for (qint64 i = 0; i < inBatch; ++i)
            batch.append(blank);
        for (qint64 i = 0; i < inBatch; ++i) {
            const Person person = generator.next();
            char* record = batch.data() + i * length;
            fieldcodec::writeNumber(idom, double(person.idom), record);
            fieldcodec::writeText(numep, person.numep, record);
            fieldcodec::writeText(tata, person.tata, record);
            fieldcodec::writeText(mama, person.mama, record);
            fieldcodec::writeText(adresa, person.adresa, record);
            fieldcodec::writeText(localit, person.localit, record);
            fieldcodec::writeText(cnp, person.cnp, record);
            fieldcodec::writeText(sex, person.sex, record);
            fieldcodec::writeDate(datan, person.datan, record);
            fieldcodec::writeText(decedat, person.decedat, record);
            if (person.datad.isValid())
                fieldcodec::writeDate(datad, person.datad, record);
            else
                fieldcodec::writeNull(datad, record);
            fieldcodec::writeText(obs, person.obs, record);
            if (each)
                each(person);
        }
        table.appendRecords(QByteArrayView(batch.constData(), inBatch * length));
        written += inBatch;
    }
    return path;
}

} // namespace norvix::bench
