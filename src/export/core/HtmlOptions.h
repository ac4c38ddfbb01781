#pragma once

#include <QString>

// The settings of the HTML writer.
namespace norvix::exporting {

enum TmxHTMLExtension { exHTM, exHTML };

struct TmxHTMLOptions {
    TmxHTMLExtension Extension = exHTML;
    QString Title;
};

} // namespace norvix::exporting
