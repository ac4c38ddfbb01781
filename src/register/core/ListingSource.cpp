/*
 * Feeds the register's listing to an exporter, one row per ReadRecord call. FirstRecord must come
 * before the first read, since it finds the field indexes and sets the position to zero.
 * ReadRecord then advances that position, and EndOfData compares it with the row count. SaveState
 * and RestoreState enclose the run, keeping the listing's bookmark and suspending its views
 * meanwhile.
 */
#include "ListingSource.h"

#include "export/core/XlsxWriter.h"
#include "register/core/RegisterColumns.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/StoreError.h"

namespace norvix::exporting {

using registering::registerColumns;

ListingSource::ListingSource(store::Query& query)
    : query_(query) {}

bool ListingSource::CanExport() const {
    return query_.isOpen();
}

void ListingSource::SaveState() {
    bookmark_ = query_.bookmark();
    query_.suspendViews();
}

void ListingSource::RestoreState() {
    // Drops a batch that an export stopped halfway may still hold, before the cursor is moved
    // back.
    batch_.reset();
    if (bookmark_ >= 0)
        query_.gotoBookmark(bookmark_);
    query_.resumeViews();
}

int ListingSource::ColumnCount() const {
    return int(registerColumns().size());
}

QString ListingSource::ColumnCaption(int column) const {
    if (column < 0 || column >= ColumnCount())
        return {};
    return QString::fromLatin1(registerColumns()[column].caption);
}

bool ListingSource::ColumnVisible(int column) const {
    return column >= 0 && column < ColumnCount();
}

// Gives 3 for centred, 2 for right and 1 for everything else, a column without horizontal
// alignment included; 0 means there is no such column.
int ListingSource::ColumnAlignment(int column) const {
    if (column < 0 || column >= ColumnCount())
        return 0;
    const Qt::Alignment alignment = registerColumns()[column].alignment;
    if (alignment & Qt::AlignHCenter)
        return 3;
    if (alignment & Qt::AlignRight)
        return 2;
    return 1;
}

RowSource::ColumnField ListingSource::ColumnFieldType(int column) const {
    if (column < 0 || column >= ColumnCount())
        return {};
    const QLatin1String name(registerColumns()[column].field);
    // The type comes from the person table's field definitions, matched by name. Only text carries
    // a length, and a name found nowhere gives a default ColumnField.
    for (const store::FieldDescriptor& field : store::persontable::fields()) {
        if (field.name != name)
            continue;
        switch (field.type) {
        case store::FieldType::Character:
            return {FieldKind::Text, field.length};
        case store::FieldType::Date:
            return {FieldKind::Date, 0};
        case store::FieldType::Logical:
            return {FieldKind::Boolean, 0};
        default:
            return {FieldKind::Number, 0};
        }
    }
    return {};
}

int ListingSource::CountRecords() {
    // Standing at the end makes EndOfData true until FirstRecord rewinds, unless rows are added in
    // between.
    position_ = query_.count();
    return query_.count();
}

void ListingSource::FirstRecord() {
    // Cleared first so that a second export does not append a second set of indexes.
    fieldIndexes_.clear();
    for (const registering::RegisterColumn& column : registerColumns())
        fieldIndexes_.append(query_.fieldIndex(QLatin1String(column.field)));
    position_ = 0;
}

bool ListingSource::EndOfData(int visitedCount) const {
    const int count = query_.count();
    return visitedCount >= count || position_ >= count;
}

void ListingSource::ReadRecord(TmxValues& values) {
    // A writer waits for a batch, never for the whole export.
    constexpr int rowsInABatch = 2048;
    // The row that opens a batch counts as 0, so the counter reaches 2048 on the 2049th row and
    // each full batch covers 2048 rows.
    if (!batch_ || ++batchRows_ == rowsInABatch) {
        // The old batch must go before the new one is made; assigning over it would build the new
        // one first and leave no gap for a waiting writer.
        batch_.reset();
        batch_ = std::make_unique<store::Query::ReadBatch>(query_);
        batchRows_ = 0;
    }
    values.resize(fieldIndexes_.size());
    for (int column = 0; column < fieldIndexes_.size(); ++column) {
        QVariant& value = values[column];
        QString text = query_.displayText(position_, fieldIndexes_[column]);
        // The text of the row before is replaced in place, without a new value around it.
        if (value.typeId() == QMetaType::QString)
            *static_cast<QString*>(value.data()) = std::move(text);
        else
            value = std::move(text);
    }
    // A row read after another program changed the table would belong to another state than
    // the rows before it: the document is not finished.
    if (query_.noticedChange())
        throw store::StoreError(
            QStringLiteral("Lista a fost schimbata de alt program in timpul exportului; "
                           "exportul trebuie facut din nou."));
    // Lets go of the batch with the last row, so it is not held while the document is being
    // finished.
    if (++position_ >= query_.count())
        batch_.reset();
}

std::unique_ptr<DocumentWriter> makeRegisterWorkbook(const TmxCustomExport& exporter,
                                                     DocumentOutput& output) {
    // One width per column, in the same order as the columns ListingSource reports.
    QList<int> pixels;
    for (const registering::RegisterColumn& column : registerColumns())
        pixels.append(column.gridWidth);
    return std::make_unique<XlsxWriter>(exporter, output, pixels);
}

} // namespace norvix::exporting
