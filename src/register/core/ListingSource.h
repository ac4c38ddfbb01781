#pragma once

#include "export/core/RowSource.h"

#include <QList>

#include <memory>

namespace norvix::store {
class Query;
}

namespace norvix::exporting {

class DocumentOutput;
class DocumentWriter;
class TmxCustomExport;

// The register's listing as rows to export: the register's columns, with their captions and
// alignments, and the texts the register's grid shows for them, in the listing's order and
// under its filter. Reads the rows by position, so the listing's cursor stays where it is.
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
};

// The register's list as a workbook: the register's columns at the widths of its grid.
std::unique_ptr<DocumentWriter> makeRegisterWorkbook(const TmxCustomExport& exporter,
                                                     DocumentOutput& output);

} // namespace norvix::exporting
