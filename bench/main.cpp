// norvix-bench: our engine and SQLite, timed in one run on the same generated register, or on
// the persons of a given table.
//
//   norvix-bench [--persons N | --table FILE] [--runs K] [--folder DIR] [--only NAME,...]
//
// Prints one line per operation, "name<TAB>norvix_ms<TAB>sqlite_ms<TAB>ratio", each time the
// median of K runs, then the peak memory of the open listing against the table file's size.

#include "RegisterGenerator.h"
#include "app/ErrorUnit.h"
#include "app/Unit1.h"
#include "platform/widgets/DataGrid.h"
#include "register/EvidenteU.h"
#include "register/ModelAddAnaU.h"
#include "register/core/PersonRecord.h"
#include "register/core/RegisterAudit.h"
#include "register/core/RegisterColumns.h"

#include "export/core/WriterRegistry.h"
#include "export/core/XlsxWriter.h"
#include "export/core/mxExport.h"
#include "platform/gui/ScreenDisplay.h"
#include "register/core/ListingSource.h"

#include "platform/ClerkError.h"
#include "platform/FileNames.h"
#include "store/DbfFile.h"
#include "store/PersonTable.h"
#include "store/Query.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using norvix::bench::Person;
using norvix::bench::RegisterGenerator;
using norvix::store::DbfFile;
using norvix::store::Query;
namespace persontable = norvix::store::persontable;

namespace {

constexpr double notMeasured = std::numeric_limits<double>::quiet_NaN();
constexpr double mebibyte = 1024.0 * 1024.0;

QTextStream& errors() {
    static QTextStream stream(stderr);
    return stream;
}

// ---------------------------------------------------------------------------------------------
// SQLite, through its C interface; every failure throws with SQLite's message.

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void check(sqlite3* db, int result, const char* what) {
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW)
        throw SqliteError(std::string("SQLite, ") + what + ": " + sqlite3_errmsg(db));
}

class Database {
public:
    explicit Database(const QString& path) {
        const int result = sqlite3_open(QFile::encodeName(path).constData(), &db_);
        if (result != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw SqliteError("SQLite, open: " + message);
        }
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const char* sql) {
        check(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), sql);
    }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : db_(db) {
        check(db, sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr), sql);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* handle() const { return statement_; }
    bool step() {
        const int result = sqlite3_step(statement_);
        check(db_, result, "step");
        return result == SQLITE_ROW;
    }
    void reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    void bindText(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        check(db_,
              sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()),
                                SQLITE_TRANSIENT),
              "bind");
    }
    void bindDate(int index, QDate date) {
        if (date.isValid())
            bindText(index, date.toString(Qt::ISODate)); // ISO text sorts as dates do
        else
            check(db_, sqlite3_bind_null(statement_, index), "bind");
    }
    void bindInteger(int index, qint64 value) {
        check(db_, sqlite3_bind_int64(statement_, index, value), "bind");
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// The person table's columns, without index or key, as our table has none.
const char* const sqliteCreate = "CREATE TABLE person (IDOM INTEGER, NUMEP TEXT, TATA TEXT, "
                                 "MAMA TEXT, ADRESA TEXT, LOCALIT TEXT, CNP TEXT, SEX TEXT, "
                                 "DATAN TEXT, DECEDAT TEXT, DATAD TEXT, OBS TEXT)";
const char* const sqliteInsert = "INSERT INTO person (IDOM, NUMEP, TATA, MAMA, ADRESA, LOCALIT, "
                                 "CNP, SEX, DATAN, DECEDAT, DATAD, OBS) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";

void bindPerson(Statement& insert, const Person& person) {
    insert.bindInteger(1, person.id);
    insert.bindText(2, person.name);
    insert.bindText(3, person.father);
    insert.bindText(4, person.mother);
    insert.bindText(5, person.address);
    insert.bindText(6, person.locality);
    insert.bindText(7, person.code);
    insert.bindText(8, storedCode(person.sex));
    insert.bindDate(9, person.born);
    insert.bindText(10, person.deceased ? storedCode(*person.deceased) : QString());
    insert.bindDate(11, person.died);
    insert.bindText(12, person.remarks);
}

// Steps a statement to its end reading every column, as a program that lists the rows would;
// gives the number of rows.
qint64 fetchAll(sqlite3* db, const char* sql, quint64& checksum) {
    Statement statement(db, sql);
    const int columns = sqlite3_column_count(statement.handle());
    qint64 rows = 0;
    while (statement.step()) {
        for (int column = 0; column < columns; ++column) {
            const unsigned char* text = sqlite3_column_text(statement.handle(), column);
            const int bytes = sqlite3_column_bytes(statement.handle(), column);
            checksum += quint64(bytes) + (text && bytes ? text[0] : 0);
        }
        ++rows;
    }
    return rows;
}

qint64 countOf(sqlite3* db, const QByteArray& sql) {
    Statement statement(db, sql.constData());
    statement.step();
    return sqlite3_column_int64(statement.handle(), 0);
}

// The Julian day of an ISO date that a one-value statement gives.
qint64 dayOf(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    statement.step();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle(), 0));
    return QDate::fromString(QString::fromUtf8(text ? text : ""), Qt::ISODate).toJulianDay();
}

// ---------------------------------------------------------------------------------------------
// Memory of this process, from /proc/self/status. The peak is VmHWM after resetting it by
// writing 5 to /proc/self/clear_refs; where that reset is refused, the peak is the largest
// VmRSS sampled, which can miss a short-lived peak inside the measured call.

qint64 statusKilobytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool resetPeak() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0); // so that memory freed by earlier steps does not hide the growth
#endif
}

// ---------------------------------------------------------------------------------------------
// The operations.

struct Row {
    QString name;
    double norvix = notMeasured;
    double sqlite = notMeasured;
};

struct Context {
    QString folder;    // holds everything the bench writes, under names of its own
    QString table;     // our person table as the statements name it
    QString tableFile; // and the file that is, whatever the case of its name
    QString sqliteFile;
    QString givenTable; // --table: the persons to measure on, never written
    qint64 persons = 0;
    std::unique_ptr<Database> db;
    std::unique_ptr<Query> listing; // the register's listing, open between operations
    qint64 nextId = 0;              // for the inserts
    RegisterGenerator inserts{RegisterGenerator::defaultSeed + 1};
    bool mismatch = false;

    double peakListingMb = notMeasured;
    double tableMb = notMeasured;
    QList<std::pair<QString, double>> exportPeaksMb; // by export line, from its first run
};

struct Operation {
    QString name;
    std::function<void(Context&)> prepare;                  // once, untimed
    std::function<QList<Row>(Context&)> run;                // one run: its rows' times
    std::function<QList<Row>(const QList<Row>&)> summarize; // from the medians; optional
};

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1.0e6;
}

template <typename F> double timed(F&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return elapsedMs(timer);
}

void expectSame(Context& context, const QString& what, qint64 ours, qint64 theirs) {
    if (ours == theirs)
        return;
    context.mismatch = true;
    errors() << "norvix-bench: " << what << ": our engine gives " << ours << ", SQLite " << theirs
             << Qt::endl;
}

// The register's listing sorted by the column `order`, its ties by name and identifier.
void setListing(Query& query, const QString& table, const QString& order) {
    query.clearLines();
    query.addLine(QStringLiteral("SELECT *"));
    query.addLine(QStringLiteral("FROM ") + persontable::quotedPath(table));
    query.addLine(QStringLiteral("ORDER BY ") + norvix::registering::listingOrder(order));
}

// Reopens the listing ordered by `order`, as the register's sort does.
void reopenListing(Query& query, const QString& order) {
    query.close();
    query.setLine(2, QStringLiteral("ORDER BY ") + norvix::registering::listingOrder(order));
    query.open();
}

void copyFresh(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error(("cannot copy " + from + " to " + to).toStdString());
}

// 1. The register's listing opened, ordered by name.
QList<Row> openListing(Context& context) {
    quint64 checksum = 0;
    context.listing.reset();
    auto query = std::make_unique<Query>();
    setListing(*query, context.table, QStringLiteral("NUMEP"));
    const double ours = timed([&] { query->open(); });
    expectSame(context, QStringLiteral("rows of the listing"), query->count(), context.persons);
    context.listing = std::move(query);
    qint64 rows = 0;
    const double theirs = timed([&] {
        rows =
            fetchAll(context.db->handle(), "SELECT * FROM person ORDER BY NUMEP, IDOM", checksum);
    });
    expectSame(context, QStringLiteral("rows of SQLite's listing"), rows, context.persons);
    return {{QStringLiteral("open_listing"), ours, theirs}};
}

// 2. A name typed letter by letter into the register's name box: the filter and the exact
// count after each letter, on the open listing.
QList<Row> nameKeystroke(Context& context) {
    QList<Row> rows;
    const QString name = RegisterGenerator::commonName();
    Query& listing = *context.listing;
    for (qsizetype letters = 1; letters <= name.size(); ++letters) {
        const QString prefix = name.left(letters);
        int ours = 0;
        const double oursMs = timed([&] {
            listing.setFilterText(QStringLiteral("(NUMEP='") + prefix + QStringLiteral("*')"));
            listing.setFiltered(true);
            ours = listing.count();
        });
        const QByteArray sql =
            "SELECT count(*) FROM person WHERE NUMEP GLOB '" + prefix.toUtf8() + "*'";
        qint64 theirs = 0;
        const double theirsMs = timed([&] { theirs = countOf(context.db->handle(), sql); });
        expectSame(context, QStringLiteral("count of ") + prefix, ours, theirs);
        rows.append({QStringLiteral("name_keystroke[%1]").arg(prefix), oursMs, theirsMs});
    }
    listing.setFiltered(false);
    listing.setFilterText(QString());
    return rows;
}

// The target holds for every letter: the summary line shows the letter that is slowest on
// our side, followed by every letter.
QList<Row> slowestLetterFirst(const QList<Row>& letters) {
    Row slowest = *std::max_element(letters.begin(), letters.end(),
                                    [](const Row& a, const Row& b) { return a.norvix < b.norvix; });
    slowest.name = QStringLiteral("name_keystroke");
    return QList<Row>{slowest} + letters;
}

// 3. The register's sort by birth date: the listing reopened in another order.
QList<Row> sortBirthDate(Context& context) {
    quint64 checksum = 0;
    const double ours = timed([&] { reopenListing(*context.listing, QStringLiteral("DATAN")); });
    const double theirs = timed([&] {
        fetchAll(context.db->handle(), "SELECT * FROM person ORDER BY DATAN, NUMEP, IDOM",
                 checksum);
    });
    Query& listing = *context.listing;
    listing.first();
    const QDate first = listing.date(QStringLiteral("DATAN"));
    listing.last();
    const QDate last = listing.date(QStringLiteral("DATAN"));
    expectSame(context, QStringLiteral("earliest birth date (Julian day)"), first.toJulianDay(),
               dayOf(context.db->handle(), "SELECT min(DATAN) FROM person"));
    expectSame(context, QStringLiteral("latest birth date (Julian day)"), last.toJulianDay(),
               dayOf(context.db->handle(), "SELECT max(DATAN) FROM person"));
    reopenListing(listing, QStringLiteral("NUMEP"));
    return {{QStringLiteral("sort_birthdate"), ours, theirs}};
}

// 4. The locality list of the register and of the person form.
QList<Row> distinctLocalities(Context& context) {
    int ours = 0;
    const double oursMs = timed([&] {
        Query query;
        query.addLine(QStringLiteral("SELECT DISTINCT LOCALIT"));
        query.addLine(QStringLiteral("FROM ") + persontable::quotedPath(context.table));
        query.addLine(QStringLiteral("ORDER BY LOCALIT"));
        query.open();
        for (query.first(); !query.atEnd(); query.next())
            ours += int(!query.text(QStringLiteral("LOCALIT")).isNull());
    });
    quint64 checksum = 0;
    qint64 theirs = 0;
    const double theirsMs = timed([&] {
        theirs = fetchAll(context.db->handle(),
                          "SELECT DISTINCT LOCALIT FROM person ORDER BY LOCALIT", checksum);
    });
    expectSame(context, QStringLiteral("distinct localities"), ours, theirs);
    return {{QStringLiteral("distinct_localities"), oursMs, theirsMs}};
}

// The audit of norvix-cli check, against the engine's own opening of the listing: both read
// the whole table once.
QList<Row> checkRegister(Context& context) {
    const double ours =
        timed([&] { norvix::registering::auditRegister(context.folder, QDate::currentDate()); });
    const double engine = timed([&] {
        Query query;
        setListing(query, context.table, QStringLiteral("NUMEP"));
        query.open();
    });
    return {{QStringLiteral("check"), ours, engine}};
}

// 5. The rebuild at every start, on a copy with the same rows deleted on both sides (every
// twentieth person); beside it a plain copy of the table file, the yardstick of the pack.
void preparePack(Context& context) {
    const QString source = context.folder + QStringLiteral("/pack-source.dbf");
    copyFresh(context.tableFile, source);
    {
        DbfFile table = DbfFile::open(source, DbfFile::Access::Exclusive);
        for (std::uint32_t record = 0; record < table.recordCount(); record += 20)
            table.markDeleted(record);
    }
    const QString sqliteSource = context.folder + QStringLiteral("/pack-source.sqlite");
    copyFresh(context.sqliteFile, sqliteSource);
    Database db(sqliteSource);
    // The rows hold the records in file order, whatever their identifiers.
    db.exec("DELETE FROM person WHERE (rowid - 1) % 20 = 0");
}

QList<Row> pack(Context& context) {
    const QString source = context.folder + QStringLiteral("/pack-source.dbf");
    const QString work = context.folder + QStringLiteral("/pack-work.dbf");
    const QString copy = context.folder + QStringLiteral("/copy-work.dbf");
    copyFresh(source, work);
    const double ours = timed([&] {
        DbfFile table = DbfFile::open(work, DbfFile::Access::Exclusive);
        table.pack();
    });
    expectSame(context, QStringLiteral("records after the pack"),
               DbfFile::open(work, DbfFile::Access::Shared).recordCount(),
               context.persons - (context.persons + 19) / 20);
    QFile::remove(copy);
    const double copyMs = timed([&] {
        if (!QFile::copy(source, copy))
            throw std::runtime_error("cannot copy the table file");
    });

    const QString sqliteWork = context.folder + QStringLiteral("/pack-work.sqlite");
    copyFresh(context.folder + QStringLiteral("/pack-source.sqlite"), sqliteWork);
    Database db(sqliteWork);
    const double theirs = timed([&] { db.exec("VACUUM"); });
    expectSame(context, QStringLiteral("rows after VACUUM"),
               countOf(db.handle(), "SELECT count(*) FROM person"),
               context.persons - (context.persons + 19) / 20);
    return {{QStringLiteral("pack"), ours, theirs},
            {QStringLiteral("file_copy"), copyMs, notMeasured}};
}

// A deletion that reaches a tenth of the register, the deceased, as an administrator's script
// runs it, then the pack that follows, on a fresh copy each run; SQLite deletes the same rows.
QList<Row> deleteTenth(Context& context) {
    const QString work = context.folder + QStringLiteral("/delete-work.dbf");
    copyFresh(context.tableFile, work);
    Query deletion;
    deletion.addLine(QStringLiteral("DELETE FROM ") + persontable::quotedPath(work));
    const QString dead = storedCode(norvix::registering::Deceased::Yes);
    deletion.addLine(QStringLiteral("WHERE DECEDAT='%1'").arg(dead));
    const double ours = timed([&] { deletion.execute(); });
    const double packMs = timed([&] {
        DbfFile table = DbfFile::open(work, DbfFile::Access::Exclusive);
        table.pack();
    });
    const qint64 kept = DbfFile::open(work, DbfFile::Access::Shared).recordCount();

    const QString sqliteWork = context.folder + QStringLiteral("/delete-work.sqlite");
    copyFresh(context.sqliteFile, sqliteWork);
    Database db(sqliteWork);
    const QByteArray sqliteDeletion = "DELETE FROM person WHERE DECEDAT='" + dead.toLatin1() + "'";
    const double theirs = timed([&] { db.exec(sqliteDeletion.constData()); });
    expectSame(context, QStringLiteral("rows after deleting the deceased"), kept,
               countOf(db.handle(), "SELECT count(*) FROM person"));
    return {{QStringLiteral("delete_tenth"), ours, theirs},
            {QStringLiteral("pack_after_delete"), packMs, notMeasured}};
}

// 6. Adding a person as the register does: one INSERT with every value a parameter, then the
// listing reopened.
void prepareInsert(Context& context) {
    Statement highest(context.db->handle(), "SELECT max(IDOM) FROM person");
    highest.step();
    context.nextId = sqlite3_column_int64(highest.handle(), 0) + 1;
}

// The register's INSERT of the next generated person.
void insertNext(Context& context, Person& person) {
    person = context.inserts.next();
    person.id = context.nextId++;
    Query insert;
    norvix::registering::prepareInsert(insert, context.table, person);
    insert.execute();
}

QList<Row> insertReopen(Context& context) {
    Person person;
    const double ours = timed([&] {
        insertNext(context, person);
        reopenListing(*context.listing, QStringLiteral("NUMEP"));
    });
    quint64 checksum = 0;
    qint64 rows = 0;
    const double theirs = timed([&] {
        Statement statement(context.db->handle(), sqliteInsert);
        bindPerson(statement, person);
        statement.step();
        rows =
            fetchAll(context.db->handle(), "SELECT * FROM person ORDER BY NUMEP, IDOM", checksum);
    });
    expectSame(context, QStringLiteral("rows after the insert"), context.listing->count(), rows);
    return {{QStringLiteral("insert_reopen"), ours, theirs}};
}

// 6b. The INSERT alone while the listing is open, as another program's while a clerk has the
// register open all day, against the same INSERT with nothing open: a listing holds no lock
// between its reads, so it should cost the writer nothing. The median of a few of each, taken
// in turns, since an insert is mostly the disk's syncs.
QList<Row> insertListingOpen(Context& context) {
    std::vector<double> open;
    std::vector<double> closed;
    Person person;
    for (int i = 0; i < 8; ++i) {
        // Each side goes first every other time: the second insert of a pair finds the
        // folder's metadata just synced.
        // Both sides read the listing just before, so that only its being open differs.
        for (const bool withListing : {i % 2 == 0, i % 2 != 0}) {
            reopenListing(*context.listing, QStringLiteral("NUMEP"));
            if (!withListing)
                context.listing->close();
            (withListing ? open : closed).push_back(timed([&] { insertNext(context, person); }));
        }
    }
    reopenListing(*context.listing, QStringLiteral("NUMEP"));
    const auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    return {{QStringLiteral("insert_listing_open_vs_none"), median(open), median(closed)}};
}

// 7. The register window itself, offscreen, over the same table: OpenRegister until the
// window is up, against the engine's own opening of the listing; then the name typed into
// Nume, each letter timed from the key to the count and the grid drawn again.
struct RegisterWindow {
    explicit RegisterWindow(const QString& dataFolder) { Form1->DataFolder = dataFolder; }

    const std::unique_ptr<TForm1> Form1 = std::make_unique<TForm1>();
    const std::unique_ptr<TErori> Erori = std::make_unique<TErori>();
    const std::unique_ptr<TAddOm> AddOm = std::make_unique<TAddOm>(*Form1, *Erori);
    const std::unique_ptr<TEvidente> Evidente = std::make_unique<TEvidente>(*Form1, *Erori, *AddOm);
};

void pressKey(QWidget* target, QChar letter) {
    const int key = letter == QLatin1Char(' ') ? int(Qt::Key_Space) : int(letter.unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(letter));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Runs `action` once the register is the modal window on screen.
void whenRegisterShown(TEvidente* window, const std::function<void()>& action) {
    QTimer::singleShot(0, window, [window, action] {
        if (QApplication::activeModalWidget() == window)
            action();
        else
            whenRegisterShown(window, action);
    });
}

QList<Row> registerWindow(Context& context) {
    context.listing.reset(); // one listing in memory at a time
    const double engineMs = timed([&] {
        Query query;
        setListing(query, context.table, QStringLiteral("NUMEP"));
        query.open();
    });

    RegisterWindow windows(context.folder);
    TEvidente* const Evidente = windows.Evidente.get();
    QList<Row> rows;
    QElapsedTimer opening;
    whenRegisterShown(Evidente, [&] {
        rows.append({QStringLiteral("register_open_vs_engine"), elapsedMs(opening), engineMs});
        Evidente->show();
        // The clerk types into a window already painted: its first showing is no keystroke's.
        QApplication::processEvents();
        const QString name = RegisterGenerator::commonName();
        for (qsizetype letters = 1; letters <= name.size(); ++letters) {
            // The letter's handler lets the window repaint itself; whatever it leaves pending
            // is painted before the time is taken, as the event loop would paint it.
            const double ms = timed([&] {
                pressKey(Evidente->Nume, name[letters - 1]);
                QApplication::processEvents();
            });
            rows.append({QStringLiteral("register_keystroke[%1]").arg(name.left(letters)), ms,
                         notMeasured});
        }
        Evidente->Nume->clear();
        Evidente->close();
    });
    opening.start();
    Evidente->OpenRegister();

    auto listing = std::make_unique<Query>();
    setListing(*listing, context.table, QStringLiteral("NUMEP"));
    listing->open();
    context.listing = std::move(listing);
    return rows;
}

// The keystroke target holds for every letter: the slowest first, then each.
QList<Row> slowestKeystrokeFirst(const QList<Row>& rows) {
    QList<Row> letters = rows;
    const auto open = std::find_if(letters.begin(), letters.end(), [](const Row& row) {
        return row.name == QLatin1String("register_open_vs_engine");
    });
    QList<Row> summary;
    if (open != letters.end()) {
        summary.append(*open);
        letters.erase(open);
    }
    if (!letters.isEmpty()) {
        Row slowest =
            *std::max_element(letters.begin(), letters.end(),
                              [](const Row& a, const Row& b) { return a.norvix < b.norvix; });
        slowest.name = QStringLiteral("register_keystroke");
        summary.append(slowest);
    }
    return summary + letters;
}

// 8. The register's export of the open listing, one line per format that has its writer,
// against SQLite writing the same rows as CSV: the same columns in the same order, each row
// formatted and written to a file. A format that holds fewer rows than the register exports
// the first of them, on both sides.
struct ExportLine {
    const char* name;
    norvix::exporting::TmxExportType type;
    qint64 rowLimit; // 0: every person
    // A format beyond the dialog's, with its writer and extension; null: the type's own.
    norvix::exporting::WriterFactory writer = nullptr;
    const char* extension = nullptr;
};

// One line per format.
const ExportLine exportLines[] = {
    {"export_xls", norvix::exporting::xtExcel, 65000},
    {"export_xlsx", norvix::exporting::xtExcel, norvix::exporting::XlsxWriter::maximumRows - 3,
     norvix::exporting::makeRegisterWorkbook, "xlsx"},
    {"export_txt", norvix::exporting::xtTXT, 0},   // every person
    {"export_csv", norvix::exporting::xtCSV, 0},   // every person
    {"export_tab", norvix::exporting::xtTAB, 0},   // every person
    {"export_html", norvix::exporting::xtHTML, 0}, // every person
    {"export_rtf", norvix::exporting::xtRTF, 0},
    {"export_dif", norvix::exporting::xtDIF, 0},
    {"export_slk", norvix::exporting::xtSYLK, 0},
};

// The first `limit` records of another source.
class FirstRecords : public norvix::exporting::ListingSource {
public:
    FirstRecords(Query& listing, int limit)
        : ListingSource(listing)
        , limit_(limit) {}
    int CountRecords() override { return std::min(ListingSource::CountRecords(), limit_); }
    bool EndOfData(int visited) const override {
        return visited >= limit_ || ListingSource::EndOfData(visited);
    }

private:
    int limit_;
};

void appendCsvField(std::string& line, const unsigned char* text, int bytes) {
    const std::string_view value(
        reinterpret_cast<const char*>(text ? text : (const unsigned char*)""), size_t(bytes));
    if (value.find_first_of(" ,\"") == std::string_view::npos) {
        line.append(value);
        return;
    }
    line.push_back('"');
    for (const char c : value) {
        if (c == '"')
            line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

qint64 sqliteCsv(sqlite3* db, const QString& path, qint64 limit) {
    const QByteArray sql = "SELECT NUMEP, TATA, MAMA, LOCALIT, ADRESA, CNP, SEX, DATAN, DECEDAT, "
                           "DATAD, OBS FROM person ORDER BY NUMEP, IDOM LIMIT " +
                           QByteArray::number(limit);
    Statement statement(db, sql.constData());
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(QFile::encodeName(path), "wb"),
                                               std::fclose);
    if (!file)
        throw std::runtime_error("cannot write " + path.toStdString());
    std::string line;
    qint64 rows = 0;
    while (statement.step()) {
        line.clear();
        for (int column = 0; column < 11; ++column) {
            if (column > 0)
                line.push_back(',');
            appendCsvField(line, sqlite3_column_text(statement.handle(), column),
                           sqlite3_column_bytes(statement.handle(), column));
        }
        line.append("\r\n");
        std::fwrite(line.data(), 1, line.size(), file.get());
        ++rows;
    }
    return rows;
}

QList<Row> exportFormats(Context& context) {
    using namespace norvix::exporting;
    QList<Row> rows;
    const bool firstRun = context.exportPeaksMb.isEmpty();
    for (const ExportLine& line : exportLines) {
        if (line.writer == nullptr && !isRegistered(line.type))
            continue;
        const qint64 limit =
            line.rowLimit > 0 ? std::min(line.rowLimit, context.persons) : context.persons;
        FirstRecords source(*context.listing, int(limit));
        TmxCustomExport exporter;
        applyRegisterSettings(exporter);
        exporter.setSource(&source);
        exporter.SetExportType(line.type);
        exporter.Writer = line.writer;
        if (line.extension != nullptr)
            exporter.OnGetExtension = [&](QString& extension) {
                extension = QLatin1String(line.extension);
            };
        exporter.ExportStyle = xsFile;
        exporter.FileName = context.folder + QStringLiteral("/export-work");
        QString written;
        releaseFreedMemory();
        const qint64 before = statusKilobytes("VmRSS");
        const bool peakReset = firstRun && resetPeak();
        const double ours = timed([&] { written = exporter.RunExport(); });
        if (peakReset)
            context.exportPeaksMb.append(
                {QLatin1String(line.name),
                 double(statusKilobytes("VmHWM") - before) * 1024.0 / mebibyte});
        QFile::remove(written);

        const QString csv = context.folder + QStringLiteral("/export-work.csv");
        qint64 theirRows = 0;
        const double theirs =
            timed([&] { theirRows = sqliteCsv(context.db->handle(), csv, limit); });
        QFile::remove(csv);
        expectSame(context, QStringLiteral("rows of SQLite's CSV"), theirRows, limit);
        rows.append({QLatin1String(line.name), ours, theirs});
    }
    return rows;
}

// The operations in the order they run; the inserts come last since they change the table.
// Another measurement is one more entry: its run gives one Row or more per run, with
// notMeasured on a side it does not time.
const QList<Operation>& operations() {
    static const QList<Operation> list{
        {QStringLiteral("open_listing"), nullptr, openListing, nullptr},
        {QStringLiteral("name_keystroke"), nullptr, nameKeystroke, slowestLetterFirst},
        {QStringLiteral("sort_birthdate"), nullptr, sortBirthDate, nullptr},
        {QStringLiteral("distinct_localities"), nullptr, distinctLocalities, nullptr},
        {QStringLiteral("check"), nullptr, checkRegister, nullptr},
        {QStringLiteral("register_window"), nullptr, registerWindow, slowestKeystrokeFirst},
        {QStringLiteral("export"), nullptr, exportFormats, nullptr},
        {QStringLiteral("pack"), preparePack, pack, nullptr},
        {QStringLiteral("delete_tenth"), nullptr, deleteTenth, nullptr},
        {QStringLiteral("insert_reopen"), prepareInsert, insertReopen, nullptr},
        {QStringLiteral("insert_listing_open"), prepareInsert, insertListingOpen, nullptr},
    };
    return list;
}

// ---------------------------------------------------------------------------------------------

// Only the files named here are ever removed, so that a folder given by the user keeps
// everything else.
void removeOwnFiles(const Context& context) {
    QFile::remove(norvix::platform::files::resolveIgnoringCase(context.table));
    QFile::remove(context.sqliteFile);
    for (const char* name :
         {"pack-source.dbf", "pack-work.dbf", "copy-work.dbf", "pack-source.sqlite",
          "pack-work.sqlite", "export-work.csv", "delete-work.dbf", "delete-work.sqlite"})
        QFile::remove(context.folder + QLatin1Char('/') + QLatin1String(name));
}

// The persons of a table, in file order, as the generator hands them out.
void readPersons(const QString& table, const std::function<void(const Person&)>& each) {
    Query query;
    query.addLine(QStringLiteral("SELECT *"));
    query.addLine(QStringLiteral("FROM ") + persontable::quotedPath(table));
    query.open();
    for (query.first(); !query.atEnd(); query.next()) {
        Person person;
        person.id = query.text(QStringLiteral("IDOM")).toLongLong();
        person.name = query.text(QStringLiteral("NUMEP"));
        person.father = query.text(QStringLiteral("TATA"));
        person.mother = query.text(QStringLiteral("MAMA"));
        person.address = query.text(QStringLiteral("ADRESA"));
        person.locality = query.text(QStringLiteral("LOCALIT"));
        person.code = query.text(QStringLiteral("CNP"));
        // A sex that is neither code is taken for a man's: no measurement counts by sex.
        person.sex = norvix::registering::sexOfCode(query.text(QStringLiteral("SEX")))
                         .value_or(norvix::registering::Sex::Male);
        person.born = query.date(QStringLiteral("DATAN"));
        person.deceased =
            norvix::registering::deceasedOfCode(query.text(QStringLiteral("DECEDAT")));
        person.died = query.date(QStringLiteral("DATAD"));
        person.remarks = query.text(QStringLiteral("OBS"));
        each(person);
    }
}

// Our table and SQLite's with the same rows: generated, or those of the given table, which
// is copied into the folder (the pack and the inserts change the table) and packed there as
// the program does at every start.
void generate(Context& context) {
    removeOwnFiles(context);
    context.db = std::make_unique<Database>(context.sqliteFile);
    context.db->exec(sqliteCreate);
    context.db->exec("BEGIN");
    Statement insert(context.db->handle(), sqliteInsert);
    auto load = [&](const Person& person) {
        bindPerson(insert, person);
        insert.step();
        insert.reset();
    };
    if (context.givenTable.isEmpty()) {
        context.tableFile = norvix::bench::writePersonTable(context.folder, context.persons,
                                                            RegisterGenerator::defaultSeed, load);
    } else {
        context.tableFile = context.table;
        copyFresh(context.givenTable, context.tableFile);
        DbfFile::open(context.tableFile, DbfFile::Access::Exclusive).pack();
        context.persons = DbfFile::open(context.tableFile, DbfFile::Access::Shared).recordCount();
        readPersons(context.tableFile, load);
    }
    context.db->exec("COMMIT");
}

// The resident memory that opening the listing adds, at its peak.
double measureListingPeak(Context& context) {
    context.listing.reset();
    releaseFreedMemory();
    const qint64 before = statusKilobytes("VmRSS");
    const bool peakReset = resetPeak();
    auto query = std::make_unique<Query>();
    setListing(*query, context.table, QStringLiteral("NUMEP"));
    query->open();
    qint64 peak = statusKilobytes("VmRSS");
    if (peakReset)
        peak = std::max(peak, statusKilobytes("VmHWM"));
    context.listing = std::move(query);
    context.tableMb = double(QFileInfo(context.tableFile).size()) / mebibyte;
    return double(peak - before) * 1024.0 / mebibyte;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString milliseconds(double value) {
    return std::isnan(value) ? QStringLiteral("-") : QString::number(value, 'f', 2);
}

QString ratio(double ours, double theirs) {
    if (std::isnan(ours) || std::isnan(theirs) || theirs <= 0)
        return QStringLiteral("-");
    return QString::number(ours / theirs, 'f', 2);
}

[[noreturn]] void usage(const QString& problem) {
    errors() << "norvix-bench: " << problem
             << "\nusage: norvix-bench [--persons N | --table FILE] [--runs K] "
             << "[--folder DIR] [--only NAME,...]" << Qt::endl;
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    // Window operations are timed offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const norvix::platform::display::ScreenDisplay screen; // the RTF export's fonts and cells
    norvix::platform::display::install(&screen);

    qint64 persons = 1000000;
    int runs = 5;
    QString folder;
    QString table;
    bool personsGiven = false;
    QStringList only;
    const QStringList args = application.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (i + 1 >= args.size())
            usage(arg + QStringLiteral(" needs a value"));
        const QString value = args[++i];
        bool ok = true;
        if (arg == QLatin1String("--persons")) {
            persons = value.toLongLong(&ok);
            personsGiven = true;
        } else if (arg == QLatin1String("--table")) {
            table = value;
        } else if (arg == QLatin1String("--runs"))
            runs = value.toInt(&ok);
        else if (arg == QLatin1String("--folder"))
            folder = value;
        else if (arg == QLatin1String("--only"))
            only = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            usage(QStringLiteral("unknown option ") + arg);
        if (!ok || persons < 1 || runs < 1)
            usage(arg + QStringLiteral(": \"") + value + QStringLiteral("\" is not a count"));
    }
    if (!table.isEmpty() && personsGiven)
        usage(QStringLiteral("--table and --persons exclude each other"));
    if (!table.isEmpty() && !QFileInfo(table).isFile())
        usage(QStringLiteral("--table: no file ") + table);
    // A misspelt name would otherwise measure nothing after writing the whole register.
    for (const QString& name : std::as_const(only)) {
        const bool known =
            std::any_of(operations().begin(), operations().end(),
                        [&](const Operation& operation) { return operation.name == name; });
        if (!known)
            usage(QStringLiteral("--only: no operation ") + name);
    }

    std::optional<QTemporaryDir> temporary;
    if (folder.isEmpty()) {
        temporary.emplace();
        if (!temporary->isValid())
            usage(QStringLiteral("no temporary folder: ") + temporary->errorString());
        folder = temporary->path();
    } else if (!QDir().mkpath(folder)) {
        usage(QStringLiteral("cannot create ") + folder);
    } else if (persontable::exists(folder)) {
        // The bench writes its own register under the person table's name; a folder that
        // already holds one may be a real data folder, whose persons it would replace.
        usage(folder + QStringLiteral(" already holds a person table; give a folder without one"));
    }

    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    try {
        Context context;
        context.folder = QDir(folder).absolutePath();
        context.table = persontable::path(context.folder);
        context.sqliteFile = context.folder + QStringLiteral("/om.sqlite");
        context.persons = persons;
        if (!table.isEmpty())
            context.givenTable = QFileInfo(table).absoluteFilePath();

        if (context.givenTable.isEmpty())
            errors() << "norvix-bench: writing " << persons << " persons in " << context.folder
                     << Qt::endl;
        else
            errors() << "norvix-bench: copying " << context.givenTable << " into " << context.folder
                     << Qt::endl;
        const double generateMs = timed([&] { generate(context); });
        errors() << "norvix-bench: written in " << milliseconds(generateMs) << " ms" << Qt::endl;
        context.peakListingMb = measureListingPeak(context);

        for (const Operation& operation : operations()) {
            if (!only.isEmpty() && !only.contains(operation.name))
                continue;
            if (operation.prepare)
                operation.prepare(context);
            QList<QString> names;
            QMap<QString, QList<double>> ours;
            QMap<QString, QList<double>> theirs;
            for (int run = 0; run < runs; ++run) {
                for (const Row& row : operation.run(context)) {
                    if (!names.contains(row.name))
                        names.append(row.name);
                    ours[row.name].append(row.norvix);
                    theirs[row.name].append(row.sqlite);
                }
            }
            QList<Row> medians;
            for (const QString& name : names)
                medians.append({name, median(ours[name]), median(theirs[name])});
            if (operation.summarize)
                medians = operation.summarize(medians);
            for (const Row& row : medians)
                out << row.name << '\t' << milliseconds(row.norvix) << '\t'
                    << milliseconds(row.sqlite) << '\t' << ratio(row.norvix, row.sqlite) << '\n';
            out.flush();
        }

        out << "peak_memory\t" << QString::number(context.peakListingMb, 'f', 1) << "\ttable_file\t"
            << QString::number(context.tableMb, 'f', 1) << '\t'
            << ratio(context.peakListingMb, context.tableMb) << '\n';
        for (const auto& [name, peakMb] : context.exportPeaksMb)
            out << name << "_peak_memory\t" << QString::number(peakMb, 'f', 1) << "\tlisting\t"
                << QString::number(context.peakListingMb, 'f', 1) << '\t'
                << ratio(peakMb, context.peakListingMb) << '\n';
        out.flush();
        context.listing.reset();
        context.db.reset();
        if (!temporary)
            removeOwnFiles(context);
        if (context.mismatch) {
            errors() << "norvix-bench: the engines disagree (see above)" << Qt::endl;
            return 1;
        }
        return 0;
    } catch (const norvix::platform::ClerkError& error) {
        errors() << "norvix-bench: " << error.message() << Qt::endl;
    } catch (const std::exception& error) {
        errors() << "norvix-bench: " << error.what() << Qt::endl;
    }
    return 1;
}
