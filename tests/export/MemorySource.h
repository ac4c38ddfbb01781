/*
 * Serves rows and columns that a test fills in directly to the export pipeline. Rows are read
 * through one cursor: CountRecords leaves it past the last row, so FirstRecord has to rewind it
 * before any reading, and each ReadRecord copies one row out and moves on. SaveState and
 * RestoreState only count their calls.
 */
#pragma once

#include "export/core/RowSource.h"

#include <QList>
#include <QStringList>

// Rows held in memory, with columns as a test describes them.
class MemorySource : public norvix::exporting::RowSource {
public:
    struct Column {
        QString caption;
        FieldKind kind = FieldKind::Text;
        int size = 5;
        int alignment = 1;
        bool visible = true;
    };

    QList<Column> columns;
    QList<norvix::exporting::TmxValues> rows;
    QList<int> selectedRows;
    bool open = true;
    int saved = 0;
    int restored = 0;

    bool CanExport() const override { return open; }
    void SaveState() override { ++saved; }
    void RestoreState() override { ++restored; }
    int ColumnCount() const override { return int(columns.size()); }
    QString ColumnCaption(int column) const override { return columns.value(column).caption; }
    bool ColumnVisible(int column) const override {
        // Checked by hand because operator[] needs an existing index; the getters that use value()
        // fall back to a default Column instead.
        return column < columns.size() && columns[column].visible;
    }
    int ColumnAlignment(int column) const override { return columns.value(column).alignment; }
    ColumnField ColumnFieldType(int column) const override {
        return {columns.value(column).kind, columns.value(column).size};
    }
    int CountRecords() override {
        position_ = int(rows.size());
        return int(rows.size());
    }
    void FirstRecord() override { position_ = 0; }
    bool EndOfData(int visited) const override {
        return visited >= rows.size() || position_ >= rows.size();
    }
    void ReadRecord(norvix::exporting::TmxValues& values) override { values = rows[position_++]; }
    // Looks at the row the cursor stands on, so it has to be asked before ReadRecord moves on.
    bool RowSelected() const override { return selectedRows.contains(position_); }

private:
    int position_ = 0;
};
