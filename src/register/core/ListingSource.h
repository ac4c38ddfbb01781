#pragma once

#include "export/core/RowSource.h"

#include "store/Query.h"

#include <QList>

#include <memory>

namespace norvix::exporting {

class DocumentOutput;
class DocumentWriter;
class TmxCustomExport;

// The register's listing as rows to export: the register's columns, with their captions and
// alignments, and the texts the register's grid shows for them, in the listing's order and
// under its filter. Reads the rows by position, so the listing's cursor stays where it is.
// The fields that the listing does not hold are read from the table file, under the read lock
// for a batch of rows at a time and no lock between batches, so that other programs write
// meanwhile; a row read after such a write would be of another state of the table than the
// rows before it, so the export then fails instead of finishing the document.
class ListingSource : public RowSource {
public:
    explicit ListingSource(store::Query& query);

    bool CanExport() const override;
    void SaveState() override;
    void RestoreState() override;

    int ColumnCount() const override;
    QString ColumnCaption(int column) const override;
    bool ColumnVisible(int column) const override;
    int ColumnAlignment(int column) const override;
    ColumnField ColumnFieldType(int column) const override;

    int CountRecords() override;
    void FirstRecord() override;
    bool EndOfData(int visitedCount) const override;
    void ReadRecord(TmxValues& values) override;

protected:
    store::Query& query() const { return query_; }
    int position() const { return position_; } // of the record ReadRecord reads next

private:
    store::Query& query_;
    QList<int> fieldIndexes_; // of each column in the listing
    int position_ = 0;
    qint64 bookmark_ = -1;
    std::unique_ptr<store::Query::ReadBatch> batch_; // the rows read under one read lock
    int batchRows_ = 0;
};

// The register's list as a workbook: the register's columns at the widths of its grid.
std::unique_ptr<DocumentWriter> makeRegisterWorkbook(const TmxCustomExport& exporter,
                                                     DocumentOutput& output);

} // namespace norvix::exporting
