#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace norvix::exporting {

// One row of cell values, one per source column: the captions for the header row, the texts
// of a record for a data row. A null QVariant is a null value.
using TmxValues = QList<QVariant>;

// What the export reads its rows from. Column indexes run from 0 to ColumnCount() - 1; the
// record operations walk the source from FirstRecord(), ReadRecord() reading the current record
// and moving to the next.
class RowSource {
public:
    virtual ~RowSource() = default;

    // Whether there is anything to read from (an open listing).
    virtual bool CanExport() const = 0;
    // Around a whole export: the cursor and the views that follow it are put back afterwards.
    virtual void SaveState() {}
    virtual void RestoreState() {}

    virtual int ColumnCount() const = 0;
    virtual QString ColumnCaption(int column) const = 0;
    virtual bool ColumnVisible(int column) const = 0;
    // 0 none, 1 left, 2 right, 3 centre.
    virtual int ColumnAlignment(int /*column*/) const { return 0; }

    // The kind of a column's field, from which the export works out its default width.
    enum class FieldKind { Unknown, Binary, Date, Time, DateTime, Number, Boolean, Text, Other };
    struct ColumnField {
        FieldKind kind = FieldKind::Unknown;
        int size = 0; // declared size of a text field
    };
    virtual ColumnField ColumnFieldType(int column) const = 0;

    // Goes through every record once and gives their number; the cursor is left at the end.
    virtual int CountRecords() = 0;
    virtual void FirstRecord() = 0;
    // True once `visitedCount` records were read, or when no record is left.
    virtual bool EndOfData(int visitedCount) const = 0;
    // Fills `values` with the current record's display texts and moves to the next record.
    virtual void ReadRecord(TmxValues& values) = 0;
    // Whether the current record is among the rows the clerk marked.
    virtual bool RowSelected() const { return false; }
};

} // namespace norvix::exporting
