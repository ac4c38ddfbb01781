#pragma once

#include <QByteArray>

#include <initializer_list>

// The fixed pieces of the RTF documents the tests expect, as literals.
namespace rtfpieces {

inline constexpr char start[] = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deftab720\r\n";

// The font table of three "MS Sans Serif" fonts on a screen that reports them as swiss fonts
// holding the Romanian letters.
inline constexpr char fontTable[] = "{\\fonttbl{\\f0\\fswiss\\fcharset238 MS Sans Serif;}"
                                    "{\\f1\\fswiss\\fcharset238 MS Sans Serif;}"
                                    "{\\f2\\fswiss\\fcharset238 MS Sans Serif;}}\r\n";

// The page after the margins: A4 in landscape.
inline constexpr char page[] = "\\paperw16838\\paperh11906\\landscape";

inline constexpr char prologue[] =
    "\\par \\pard\\plain\\cgrid\r\n"
    "{\\stylesheet{\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\snext0 Normal;}\r\n"
    "{\\*\\cs10 \\additive Default Paragraph Font;}}\r\n"
    "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta.}}\r\n"
    "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\r\n"
    "{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta.}}\r\n"
    "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta)}}\r\n"
    "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}\r\n"
    "{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}\r\n"
    "{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}\r\n"
    "{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}\r\n"
    "{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}\r\n";

inline constexpr char borders[] = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                  "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";

inline constexpr char rowEnd[] = "}\\pard \\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row}\r\n";

inline constexpr char tableEnd[] = "\\pard\\nowidctlpar\\widctlpar\\adjustright {\r\n";

// The definition of a row of cells ending at `positions`, each with `cellFormat` (borders and
// shading) before its position.
inline QByteArray rowDefinition(const QByteArray& cellFormat,
                                std::initializer_list<int> positions) {
    QByteArray definition = "\\trowd\\trgaph108\\trrh260\\trleft0";
    for (const int position : positions)
        definition +=
            "\\clvertalc" + cellFormat + "\\cltxlrtb\\cellx" + QByteArray::number(position);
    return definition + "\\pard\\ri-123\\nowidctlpar\\widctlpar\\intbl\\adjustright";
}

} // namespace rtfpieces
