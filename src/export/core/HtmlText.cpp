/*
 * Builds the pieces of an HTML page as strings: the lines that open and close the page, its table
 * and its rows, and the cells between them. The functions work from their arguments, mainly the
 * options, and keep no state, so the order of the page is up to the caller. The tags opened by
 * documentStart and tableOpening are closed by documentEnd and tableEnd, so the four belong
 * together as nested pairs. Cell functions either return a new string or append to the row being
 * built, which spares a temporary for each cell.
 */
#include "HtmlText.h"

#include <array>

namespace norvix::exporting::html {

namespace {

using Role = HtmlColorRole;

// Both values go in with a single arg call, so a "%1" or "%2" inside the content stays text and is
// not taken for a placeholder. The name is not escaped and has to be a plain literal.
QString meta(const char* name, const QString& content) {
    return QStringLiteral("  <META NAME = \"%1\" CONTENT = \"%2\" >")
        .arg(QLatin1String(name), escape(content));
}

bool namesAddress(QStringView value) {
    // Each scheme in the list ends in a colon, so a value without one cannot match and the six
    // searches are spared. "12:30" gets past this test but then matches no scheme.
    if (!value.contains(u':'))
        return false;
    static constexpr std::array<const char*, 6> schemes = {
        "http:", "https:", "ftp:", "news:", "nntp:", "mailto:"};
    for (const char* scheme : schemes)
        if (value.contains(QLatin1String(scheme), Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace

// The four characters here must be the ones appendEscaped has cases for. It and escape both return
// early when this says false, so a character added only to the switch would go out unescaped in a
// text that holds none of the others.
bool needsEscaping(QStringView text) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == u'&' || code == u'<' || code == u'>' || code == u'"')
            return true;
    }
    return false;
}

QString escape(const QString& text) {
    if (!needsEscaping(text))
        return text; // shared, not copied: most values need nothing
    QString result;
    // A lower bound only: the result is longer, as "&" alone grows to five characters, and the
    // string then extends itself.
    result.reserve(text.size());
    appendEscaped(result, text);
    return result;
}

// Looks at each source character once, so the "&" of an entity just written is not escaped again:
// "a<b" becomes "a&lt;b". Text that is already escaped must not come here, since "&lt;" would turn
// into "&amp;lt;".
void appendEscaped(QString& out, QStringView text) {
    if (!needsEscaping(text)) {
        out += text;
        return;
    }
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'&':
            out.append(QLatin1String("&amp;"));
            break;
        case u'<':
            out.append(QLatin1String("&lt;"));
            break;
        case u'>':
            out.append(QLatin1String("&gt;"));
            break;
        case u'"':
            out.append(QLatin1String("&quot;"));
            break;
        default:
            out.append(character);
        }
    }
}

// Escapes the pieces between line breaks one by one and puts the <BR> in unescaped. For "a", CR,
// LF, "b" the loop stops at index 1, writes "a" and the break, skips the LF and sets the start to
// 3, which leaves "b" for the last call.
void appendCellText(QString& out, QStringView text) {
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        appendEscaped(out, text);
        return;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        appendEscaped(out, text.mid(start, i - start));
        // The break shown, and kept in the source, where readers that take the text of a
        // cell without its markup find it.
        out += QLatin1String("<BR>\r\n");
        // CR LF is one break; without this step its LF would give a second <BR>.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The piece after the last break, empty when the text ends with one.
    appendEscaped(out, text.mid(start));
}

QStringList documentStart(const TmxHTMLOptions& options) {
    QStringList lines = {
        QStringLiteral("<HTML>"),
        QStringLiteral(" <HEAD>"),
        QStringLiteral("  <META HTTP - EQUIV = \"Content - Type\" CONTENT = \"TEXT/HTML\">"),
        // The page is written in Windows-1250; without this a browser guesses, and shows the
        // Romanian letters wrong.
        QStringLiteral(
            "  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1250\">"),
        meta("GENERATOR", QStringLiteral("Norvix 1.01, export")),
        meta("Author", QStringLiteral("Korvane")),
        meta("Description", QStringLiteral("Evidenta populatiei")),
    };
    if (options.Options.testFlag(hoDisplayTitle))
        lines << QStringLiteral("  <TITLE>%1</TITLE>").arg(escape(options.Title));
    // BODY and the FONT after it stay open at the end of the list; everything written until
    // documentEnd lies inside them.
    lines << QStringLiteral(" </HEAD>")
          << QStringLiteral(
                 " <BODY BGCOLOR=\"%1\" LINK=\"%2\" ALINK=\"%3\" VLINK=\"%4\" TEXT=\"%5\">")
                 .arg(HTMLColor(options, Role::Background), HTMLColor(options, Role::DefaultLink),
                      HTMLColor(options, Role::ActiveLink), HTMLColor(options, Role::VisitedLink),
                      HTMLColor(options, Role::DefaultText))
          << QStringLiteral(" <FONT COLOR=\"%1\" FACE=\"%2\">")
                 .arg(HTMLColor(options, Role::DefaultText),
                      escape(HTMLFontFace(options, HtmlFontPart::Body)));
    return lines;
}

// The last line opens a row and leaves it open: the header cells go into it and rowEnd closes it.
QStringList tableOpening(const TmxHTMLOptions& options) {
    const QString border =
        options.Options.testFlag(hoShowGridLines) ? QStringLiteral(" BORDER=\"1\"") : QString();
    // The table's font around the table: inside it, before the first row, it is no part of a
    // table and readers that keep to the markup refuse the page.
    return {
        QStringLiteral("  <FONT COLOR=\"%1\" FACE=\"%2\">")
            .arg(HTMLColor(options, Role::TableFontColor),
                 escape(HTMLFontFace(options, HtmlFontPart::Table))),
        QStringLiteral(
            "  <TABLE WIDTH=\"100%\" CELLPADDING=\"4\" CELLSPACING=\"0\"%1 BGCOLOR=\"%2\">")
            .arg(border, HTMLColor(options, Role::TableBackground)),
        QStringLiteral("   <TR BGCOLOR=\"%1\">").arg(HTMLColor(options, Role::HeaderBackground)),
    };
}

// The blank in front separates the attribute from "<TD" or from the width before it, so a cell can
// join the parts without checking which are empty.
QString alignAttribute(int alignment) {
    switch (alignment) {
    case 1:
        return QStringLiteral(" ALIGN=\"Left\" ");
    case 2:
        return QStringLiteral(" ALIGN=\"Right\" ");
    case 3:
        return QStringLiteral(" ALIGN=\"Center\" ");
    default:
        return {};
    }
}

QString widthAttribute(const QString* widthEntry) {
    // Only a missing entry drops the attribute; an entry that is an empty string still gives
    // WIDTH="".
    if (widthEntry == nullptr)
        return {};
    return QStringLiteral(" WIDTH=\"%1\"").arg(escape(*widthEntry));
}

QString cellContent(const TmxHTMLOptions& options, const QString& cellText, const QString& value) {
    QString content;
    appendCellContent(content, options, cellText, value);
    return content;
}

void appendCellContent(QString& out, const TmxHTMLOptions& options, const QString& cellText,
                       const QString& value) {
    // The test is on the whole value and not on the cell text, so a shortened text still links to
    // the full address.
    if (options.Options.testFlag(hoAutoLink) && namesAddress(value)) {
        out += QLatin1String("<A HREF=\"");
        // The target must not go through appendCellText, which would put a <BR> tag inside the
        // attribute.
        appendEscaped(out, value);
        out += QLatin1String("\">");
        appendCellText(out, cellText);
        out += QLatin1String("</A>");
    } else if (cellText.isEmpty()) {
        // Written past the escaping on purpose, since escaping would show the entity's name as
        // text.
        out += QLatin1String("&nbsp;");
    } else {
        appendCellText(out, cellText);
    }
}

// The content has to be finished markup, as cellContent returns it, because it is inserted as it
// stands.
QString headerCell(const TmxHTMLOptions& options, const QString& width, const QString& align,
                   QStringView content) {
    const QString color = HTMLColor(options, Role::HeadersFontColor);
    if (options.Options.testFlag(hoBoldHeaders))
        return QStringLiteral("    <TD%1%2><B><FONT COLOR=\"%3\"><small>%4</small></FONT></B></TD>")
            .arg(width, align, color, content);
    return QStringLiteral("    <TD%1%2><FONT COLOR=\"%3\"><small>%4</small></FONT></TD>")
        .arg(width, align, color, content);
}

namespace {

// The markup of a data cell around the content that `content` appends.
template <typename Content>
void appendDataCellWith(QString& out, const QString& width, const QString& align,
                        const Content& content) {
    out += QLatin1String("    <TD");
    out += width;
    out += align;
    out += QLatin1String("><small>");
    // The callback may only append: the start of this cell, and the cells before it, are already
    // in the string.
    content(out);
    out += QLatin1String("</small></TD>");
}

} // namespace

QString dataCell(const QString& width, const QString& align, QStringView content) {
    QString cell;
    // 30 covers the fixed markup, which is 7 + 8 + 13 = 28 characters.
    cell.reserve(30 + width.size() + align.size() + content.size());
    appendDataCellWith(cell, width, align, [&](QString& out) { out += content; });
    return cell;
}

void appendDataCell(QString& out, const TmxHTMLOptions& options, const QString& width,
                    const QString& align, const QString& cellText, const QString& value) {
    appendDataCellWith(out, width, align,
                       [&](QString& to) { appendCellContent(to, options, cellText, value); });
}

QString rowNumberCell(const QString& number) {
    return QLatin1String("    <TD ALIGN=\"Right\">") + escape(number) + QLatin1String("</TD>");
}

QString headerRowNumberCell() {
    return QStringLiteral("    <TD>&nbsp;</TD>");
}

QString dataRowStart(const TmxHTMLOptions& options, qint64 visitedCount) {
    // Counts from 0, so the first record (0) is plain and the second (1) is coloured. Only the
    // parity matters, which lets a caller pass just 0 or 1.
    if (options.Options.testFlag(hoOddRowColoring) && visitedCount % 2 == 1)
        return QStringLiteral("   <TR BGCOLOR=\"%1\">")
            .arg(HTMLColor(options, Role::TableOddBackground));
    return QStringLiteral("   <TR>");
}

QString rowEnd() {
    return QStringLiteral("   </TR>");
}

QStringList tableEnd() {
    return {QStringLiteral("  </TABLE>"), QStringLiteral("  </FONT>")};
}

QStringList documentEnd() {
    return {QStringLiteral(" </FONT>"), QStringLiteral(" </BODY>"), QStringLiteral("</HTML>")};
}

} // namespace norvix::exporting::html
