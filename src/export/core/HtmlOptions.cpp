/*
 * Turns the HTML settings into the colour, font and extension strings of the page. A built-in
 * template takes its colours from a constant table, while the custom one takes them from the
 * user's settings. The table is indexed by template and then by role, so its rows and columns must
 * follow the order of the two enumerations.
 */
#include "HtmlOptions.h"

namespace norvix::exporting {

namespace {

using Palette = std::array<std::uint32_t, htmlColorRoleCount>;

// One row per template before the custom one, the roles in the order of HtmlColorRole.
constexpr std::array<Palette, 8> palettes = {{
    // ctStandard
    {0xFF0000, 0xFFFFFF, 0x0000FF, 0x000000, 0xFFFF00, 0x336699, 0xFFFFFF, 0xFFFFCF, 0xFFFFFF,
     0x000000},
    // ctBW
    {0xBBBBBB, 0xFFFFFF, 0xAAAAAA, 0x000000, 0xDDDDDD, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xF3F3F3,
     0x000000},
    // ctClassic
    {0xFF0000, 0x339966, 0x0066CC, 0x000000, 0x923FC1, 0x000000, 0xFF0000, 0x006BCE, 0x007AEC,
     0xFFFFFF},
    // ctColorful
    {0xFF0000, 0x339966, 0x0066CC, 0x000000, 0x923FC1, 0xCC0033, 0xFFFFFF, 0xFFFFFF, 0xFAF100,
     0xFFFFFF},
    // ctDark
    {0xFFFF00, 0x317676, 0xDDE760, 0xFFE760, 0xCCCC39, 0x3A9393, 0xFFFFFF, 0x004040, 0x000000,
     0xFFFFFF},
    // ctGray
    {0xFF0000, 0xFFFFFF, 0x0000FF, 0x000000, 0xFFFF00, 0x808080, 0xFFFFFF, 0xFFFFFF, 0xEEEEEE,
     0x000000},
    // ctMSMoney
    {0xFF0000, 0xFFFFFF, 0x0000FF, 0x000000, 0xAABBAA, 0xCEC6B5, 0x000000, 0xDEE7DE, 0xFFFBF0,
     0x000080},
    // ctOlive
    {0xFF0000, 0xFFFFFF, 0x0000FF, 0x5F605F, 0xFFFF00, 0xCFC890, 0x000000, 0xFFFFFF, 0xFFFFCF,
     0x000000},
}};

} // namespace

// Serves the custom template only. Until the user changes them, these colours are the same as
// those of ctStandard.
std::uint32_t TmxHTMLColors::color(HtmlColorRole role) const {
    switch (role) {
    case HtmlColorRole::ActiveLink:
        return ActiveLink;
    case HtmlColorRole::Background:
        return Background;
    case HtmlColorRole::DefaultLink:
        return DefaultLink;
    case HtmlColorRole::DefaultText:
        return DefaultText;
    case HtmlColorRole::VisitedLink:
        return VisitedLink;
    case HtmlColorRole::HeaderBackground:
        return HeaderBackground;
    case HtmlColorRole::HeadersFontColor:
        return HeadersFontColor;
    case HtmlColorRole::TableBackground:
        return TableBackground;
    case HtmlColorRole::TableOddBackground:
        return TableOddBackground;
    case HtmlColorRole::TableFontColor:
        return TableFontColor;
    }
    // Reached only by a value outside the enumeration, which then gives black.
    return 0;
}

QString HTMLColor(const TmxHTMLOptions& options, HtmlColorRole role) {
    // ctCustom has no row in the table: it is the ninth value and the table has eight rows, so it
    // must be sorted out before the indexing. A new built-in template needs its row here and its
    // place before ctCustom.
    const std::uint32_t value =
        options.Template == ctCustom
            ? options.CustomColors.color(role)
            : palettes[static_cast<std::size_t>(options.Template)][static_cast<std::size_t>(role)];
    // Padding to six digits matters for small values: 0x0000FF gives "#0000FF", where the bare
    // number would give "#FF".
    return u'#' + QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}

// The part makes a difference only with the custom template; the built-in ones share one face for
// body and table.
QString HTMLFontFace(const TmxHTMLOptions& options, HtmlFontPart part) {
    if (options.Template != ctCustom)
        return QStringLiteral("Arial,Helvetica");
    return part == HtmlFontPart::Body ? options.CustomColors.DefaultFontFace
                                      : options.CustomColors.TableFontFace;
}

QString htmlExtension(const TmxHTMLOptions& options) {
    return options.Extension == exHTM ? QStringLiteral("HTM") : QStringLiteral("HTML");
}

} // namespace norvix::exporting
