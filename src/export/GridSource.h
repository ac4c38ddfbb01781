#pragma once

#include "register/core/ListingSource.h"

namespace norvix::platform {
class DataGrid;
}

namespace norvix::exporting {

// The register's grid as rows to export: its listing, with the titles and the visibility of the
// grid's own columns and the rows marked in it. While an export runs the grid repaints
// nothing, and afterwards it stands on the person it stood on.
class GridSource : public ListingSource {
public:
    GridSource(store::Query& query, norvix::platform::DataGrid& grid);

    QString ColumnCaption(int column) const override;
    bool ColumnVisible(int column) const override;
    bool RowSelected() const override;

private:
    norvix::platform::DataGrid& grid_;
};

} // namespace norvix::exporting
