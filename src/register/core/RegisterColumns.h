#pragma once

#include <QString>
#include <Qt>

#include <span>

// The register's columns, in the order the grid shows them and the export writes them.
namespace norvix::registering {

struct RegisterColumn {
    const char* field;
    const char* caption;
    Qt::Alignment alignment; // of the values
    int gridWidth;           // in pixels as drawn; 0: the grid's default
};

std::span<const RegisterColumn> registerColumns();

// The ORDER BY columns of the listing sorted by `field`: persons equal in it come by name,
// then by identifier, so that they stand in the same order at every opening.
QString listingOrder(const QString& field);

} // namespace norvix::registering
