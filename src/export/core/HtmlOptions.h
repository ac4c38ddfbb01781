#pragma once

#include <QFlags>
#include <QString>

#include <array>
#include <cstdint>

// The settings of the HTML export: which parts the page shows, its colour template, its
// extension and title, and the colours of the template that takes the user's own.
namespace norvix::exporting {

enum TmxHTMLOption : unsigned {
    hoShowGridLines = 1u << 0,
    hoBoldHeaders = 1u << 1,
    hoAutoLink = 1u << 2,
    hoOddRowColoring = 1u << 3,
    hoDisplayTitle = 1u << 4,
};
Q_DECLARE_FLAGS(TmxHTMLOptionSet, TmxHTMLOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TmxHTMLOptionSet)

enum TmxHTMLColorTemplate {
    ctStandard,
    ctBW,
    ctClassic,
    ctColorful,
    ctDark,
    ctGray,
    ctMSMoney,
    ctOlive,
    ctCustom,
};

enum TmxHTMLExtension { exHTM, exHTML };

// The colour roles, in the order of the template table; the value indexes TmxHTMLColors.
enum class HtmlColorRole {
    ActiveLink,
    Background,
    DefaultLink,
    DefaultText,
    VisitedLink,
    HeaderBackground,
    HeadersFontColor,
    TableBackground,
    TableOddBackground,
    TableFontColor,
};
constexpr int htmlColorRoleCount = 10;

enum class HtmlFontPart { Body, Table };

// The colours of the custom template, each a 32-bit number written as it reads in hexadecimal.
struct TmxHTMLColors {
    std::uint32_t ActiveLink = 0xFF0000;
    std::uint32_t Background = 0xFFFFFF;
    std::uint32_t DefaultLink = 0x0000FF;
    std::uint32_t DefaultText = 0x000000;
    std::uint32_t VisitedLink = 0xFFFF00;
    std::uint32_t HeaderBackground = 0x336699;
    std::uint32_t HeadersFontColor = 0xFFFFFF;
    std::uint32_t TableBackground = 0xFFFFCF;
    std::uint32_t TableOddBackground = 0xFFFFFF;
    std::uint32_t TableFontColor = 0x000000;
    QString DefaultFontFace = QStringLiteral("Arial,Helvetica");
    QString TableFontFace = QStringLiteral("Arial,Helvetica");

    std::uint32_t color(HtmlColorRole role) const;
};

struct TmxHTMLOptions {
    TmxHTMLOptionSet Options =
        hoShowGridLines | hoBoldHeaders | hoAutoLink | hoOddRowColoring | hoDisplayTitle;
    TmxHTMLColorTemplate Template = ctStandard;
    TmxHTMLExtension Extension = exHTML;
    QString Title;
    TmxHTMLColors CustomColors;
};

// The colour of `role` under the template of `options`, as "#" and at least six upper-case
// hexadecimal digits ("#336699"; a number above FFFFFF keeps all its digits).
QString HTMLColor(const TmxHTMLOptions& options, HtmlColorRole role);

// "Arial,Helvetica", or with the custom template the face the user set for that part.
QString HTMLFontFace(const TmxHTMLOptions& options, HtmlFontPart part);

// "HTML", or "HTM" when the settings ask for the short extension.
QString htmlExtension(const TmxHTMLOptions& options);

} // namespace norvix::exporting
