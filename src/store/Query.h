#pragma once

#include "ParameterValue.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace norvix::store {

class DbfFile;

// A statement over one dBase table, named by its path in double quotes, given in lines, and,
// for a SELECT, its rows. The statement language is the subset the program writes:
//   CREATE TABLE "path" (NAME DECIMAL(p,s) | CHAR(n) | DATE, ...)
//   INSERT INTO "path" (COL, ...) VALUES (value, ...)
//   UPDATE "path" SET COL=value, ... WHERE COL=value
//   DELETE FROM "path" WHERE COL=value
//   SELECT * | SELECT DISTINCT COL FROM "path" [WHERE ...] [ORDER BY COL, ...]
// A value is a parameter :NAME or a literal: quoted text ('' for a quote), a number, NULL.
// Quoted text given to a DATE column is read in the program's date format.
//
// Opening reads the table once, in one pass; the filter narrows what the query presents, in the
// order of the statement. An open query holds no lock: other programs and this one write to
// the table meanwhile. What it presents is the table as it was opened: a field that it reads
// from the file later (the grid's cells, an export's) is read only while the table is still in
// that state; once it is not, such a field reads blank, changedSinceOpened() is true and
// changedElsewhere() is emitted once, and the owner opens the query again (refreshIfChanged).
// A filter or a locate that must read more of the rows then opens the query again itself.
// Every failure throws StoreError.
class Query : public QObject {
    Q_OBJECT

public:
    using Bookmark = qint64; // stays valid until the query is closed

    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    // Statement lines. Changing them closes nothing, but forgets the bound parameters.
    void clearLines();
    void addLine(const QString& line);
    void setLine(int index, const QString& line); // index counted from 0
    QStringList lines() const;

    // With parsing off, a colon in the statement is plain text (on by default).
    void setParameterParsing(bool on);
    bool parameterParsing() const;
    void bindParameter(const QString& name, ParameterValue value);

    void open(); // a SELECT: runs it and holds its rows
    // From the next opening on, holds a copy of every row's record in memory rather than only
    // the fields that the order, the filter and the locates use: for a caller that reads every
    // field of every row, such as one that prints them all, and would otherwise read each
    // row's record from the file on its own.
    void setHoldEveryField(bool on);
    void close();
    bool isOpen() const;
    void execute(); // CREATE TABLE, INSERT, UPDATE, DELETE
    // An INSERT, UPDATE or DELETE on its table, already open for writing by the caller.
    void execute(DbfFile& table);

    // The filter: terms (FIELD op 'literal') joined by AND, op one of = <> < <= > >=.
    // Text and switch survive close and reopen. A text that does not parse throws and leaves
    // the query as it was.
    void setFilterText(const QString& text);
    QString filterText() const;
    void setFiltered(bool on);
    bool isFiltered() const;

    // Navigation over the rows that pass the filter.
    void first();
    void last();
    void next();
    void prior();
    bool atEnd() const;   // after next() on the last row, or on an empty result
    bool atStart() const; // after first(), after prior() on the first row, or on an empty result
    bool isEmpty() const;
    int count() const;    // exact, under the filter
    int position() const; // of the current row, from 0; -1 when empty
    void moveTo(int position);

    // Fields of the result.
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const; // throws when there is no such field

    // The current row's field: its value as text (a whole number as plain digits), as a date
    // (invalid for a null), whether it is null, and the text the grid and the export show.
    QString text(const QString& field) const;
    QDate date(const QString& field) const;
    bool isNull(const QString& field) const;
    QString displayText(const QString& field) const;

    // Any presented row's field by position, for the grid; reads nothing but that row.
    QString displayText(int position, int field) const;
    QVariant value(int position, int field) const;

    // Puts the cursor on the first presented row whose field's text equals `value` exactly;
    // false, with the cursor left where it was, when there is none.
    bool locate(const QString& field, const QString& value);

    // The field that tells the rows apart (the register's IDOM): held in memory, so that a
    // reopening after a change stands on the row it stood on.
    void setKeyField(const QString& field);
    // Whether the table changed since the query was opened; reads the table's header.
    bool changedSinceOpened() const;
    // Whether a read of the query found the table changed; reads nothing. A walk over the rows
    // that asks this after its reads knows that everything it read belongs to the opening.
    bool noticedChange() const;
    // Opens the query again when the table changed, with its statement, filter and order,
    // standing on the row of the same key (or the same place); true when it did.
    bool refreshIfChanged();

    // Holds the read lock over a batch of reads of the fields that the query reads from the
    // file, instead of one lock for each record: for a walk over many rows, such as an export.
    // A writer waits for the batch, so a batch is a few thousand records at most. When the table
    // changed since the opening, the reads of the batch read blank as any other.
    class ReadBatch {
    public:
        explicit ReadBatch(const Query& query);
        ~ReadBatch();
        ReadBatch(const ReadBatch&) = delete;
        ReadBatch& operator=(const ReadBatch&) = delete;

    private:
        struct Pass;
        std::unique_ptr<Pass> pass_;
    };

    Bookmark bookmark() const;
    void gotoBookmark(Bookmark bookmark); // false-safe: a row the filter now hides goes first

    // Suspends the notifications to bound views; nested calls count. Resuming the last one
    // tells the views to read everything again.
    void suspendViews();
    void resumeViews();
    bool viewsSuspended() const;

signals:
    void rowsChanged();           // the presented rows changed: open, close, filter, resume
    void currentChanged(int row); // the cursor moved
    // A read found the table changed since the opening; emitted once, from the event loop,
    // and again when the views resume.
    void changedElsewhere();

private:
    bool applyFilterOrReopen();
    void reopenKeepingPlace();

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace norvix::store
