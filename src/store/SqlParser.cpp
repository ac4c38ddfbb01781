/*
 * Turns the lines of one SQL statement into a Statement, or throws a StoreError that names the
 * table when it is known, the fault and its place. Work runs in two passes: a Lexer cuts the lines
 * into tokens closed by an End token, then a Parser walks that list by recursive descent, looking
 * one token ahead and never going back. The parser's methods share the index at_ into the list and
 * move it on once a token has been recognised. Faults of both passes leave through statementError,
 * so they read alike. Whether the table or its columns exist is not checked here.
 */
#include "SqlParser.h"

#include "StoreError.h"

#include <QSet>

namespace norvix::store::sql {

QString where(Position position) {
    return QStringLiteral("la linia %1, coloana %2").arg(position.line).arg(position.column);
}

// The first letter is lowered only when the second is already lower case, so a text that opens
// with an abbreviation in capitals keeps it. With no table known the text stands alone and gets a
// capital: "eroare in ..." becomes "Eroare in ...".
QString tableMessage(const QString& table, const QString& what) {
    QString text = what;
    if (table.isEmpty()) {
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        return text;
    }
    // "Valoarea ..." from the field writers reads on after the table's name in lower case.
    if (text.size() > 1 && text[0].isUpper() && text[1].isLower())
        text[0] = text[0].toLower();
    // Both texts go into one arg call, which fills the markers in a single pass; with chained
    // calls a "%2" inside a table's name would be taken for a marker.
    return QStringLiteral("Tabela \"%1\": %2").arg(table, text);
}

namespace {

[[noreturn]] void statementError(const QString& table, Position position, const QString& what) {
    throw StoreError(tableMessage(
        table,
        QStringLiteral("eroare in instructiunea SQL: %1, %2.").arg(what, sql::where(position))));
}

// The kind decides which members count: number is set for Number tokens alone, and text stays
// empty for End. Keywords are not told apart here; they arrive as Word and the parser judges them
// by context.
struct Token {
    enum class Kind { Word, Path, Text, Number, Parameter, Symbol, End };
    Kind kind = Kind::End;
    QString text; // a word as written, a quoted text without its quotes, a symbol
    double number = 0;
    Position position;
};

class Lexer {
public:
    Lexer(const QStringList& lines, bool parameters)
        : lines_(lines)
        , parameters_(parameters) {}

    // Scans line by line, so a line break separates tokens as a blank does and no token spans two
    // lines. What is not a word, number, quoted text or parameter becomes a symbol, even a
    // character the grammar has no use for; the parser then refuses it with its position.
    QList<Token> run() {
        QList<Token> tokens;
        for (line_ = 0; line_ < lines_.size(); ++line_) {
            const QString& text = lines_[line_];
            int i = 0;
            while (i < text.size()) {
                const QChar c = text[i];
                if (c.isSpace()) {
                    ++i;
                    continue;
                }
                // Comments are not part of what the program writes; a dash stays a symbol.
                Token token;
                token.position = {line_ + 1, i + 1};
                if (c.isLetter() || c == u'_') {
                    int end = i;
                    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
                        ++end;
                    token.kind = Token::Kind::Word;
                    token.text = text.mid(i, end - i);
                    i = end;
                } else if (c.isDigit() ||
                           (c == u'.' && i + 1 < text.size() && text[i + 1].isDigit())) {
                    // Digits and dots are taken together, so 1.2.3 is refused as one bad number
                    // instead of being split into 1.2 and .3. A sign is not part of the token:
                    // value() joins a leading minus to it.
                    int end = i;
                    while (end < text.size() && (text[end].isDigit() || text[end] == u'.'))
                        ++end;
                    token.kind = Token::Kind::Number;
                    token.text = text.mid(i, end - i);
                    bool ok = false;
                    token.number = token.text.toDouble(&ok);
                    if (!ok || text.mid(i, end - i).count(u'.') > 1)
                        fail(token.position,
                             QStringLiteral("numarul \"%1\" nu este valid").arg(token.text));
                    i = end;
                } else if (c == u'\'' || c == u'"') {
                    token.kind = c == u'"' ? Token::Kind::Path : Token::Kind::Text;
                    // quoted() moves i behind the closing quote, while token.position keeps
                    // pointing at the opening one.
                    token.text = quoted(text, i, c, token.position);
                    // The first path names the table in later messages of this pass; further ones
                    // do not replace it.
                    if (token.kind == Token::Kind::Path && table_.isEmpty())
                        table_ = token.text;
                } else if (c == u':' && parameters_ && i + 1 < text.size() &&
                           (text[i + 1].isLetterOrNumber() || text[i + 1] == u'_')) {
                    // The colon is dropped, so :cod gives the text cod. A colon followed by a
                    // blank, or met with parameters off, becomes a symbol instead.
                    int end = i + 1;
                    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
                        ++end;
                    token.kind = Token::Kind::Parameter;
                    token.text = text.mid(i + 1, end - i - 1);
                    i = end;
                } else {
                    token.kind = Token::Kind::Symbol;
                    static const QStringList pairs{QStringLiteral("<="), QStringLiteral(">="),
                                                   QStringLiteral("<>"), QStringLiteral("!=")};
                    // Pairs are tried before single characters, or <= would arrive as < and =, and
                    // op() would take the < alone. Storing != as <> leaves the parser one spelling
                    // to know.
                    const QString two = text.mid(i, 2);
                    if (pairs.contains(two)) {
                        token.text = two == QStringLiteral("!=") ? QStringLiteral("<>") : two;
                        i += 2;
                    } else {
                        token.text = c;
                        ++i;
                    }
                }
                tokens.append(token);
            }
        }
        Token end;
        end.kind = Token::Kind::End;
        end.position = {int(lines_.size()), lines_.isEmpty() ? 1 : int(lines_.last().size()) + 1};
        if (lines_.isEmpty())
            end.position.line = 1;
        tokens.append(end);
        return tokens;
    }

private:
    // A quoted text on one line; the quote character written twice stands for itself.
    QString quoted(const QString& text, int& i, QChar quote, Position start) {
        QString value;
        int j = i + 1;
        for (;;) {
            // Reaching the end of the line means that the quote was not closed. The message points
            // at the opening quote, which shows where the text began.
            if (j >= text.size())
                fail(start, quote == u'"'
                                ? QStringLiteral("numele tabelei nu are ghilimelele de inchidere")
                                : QStringLiteral("textul nu are apostroful de inchidere"));
            // In 'a''b' the quote after a is followed by another, so one is added and both are
            // skipped; the quote after b has no twin and ends the loop, which gives a'b.
            if (text[j] == quote) {
                if (j + 1 < text.size() && text[j + 1] == quote) {
                    value += quote;
                    j += 2;
                    continue;
                }
                break;
            }
            value += text[j++];
        }
        i = j + 1;
        return value;
    }

    [[noreturn]] void fail(Position position, const QString& what) const {
        statementError(table_, position, what);
    }

    // A reference, so the list must outlive the lexer; parse() uses up the lexer within one
    // expression.
    const QStringList& lines_;
    // Empty until a path has been read, so a fault before that is reported without a table.
    QString table_;
    bool parameters_;
    int line_ = 0;
};

// Each grammar method starts with peek() on the first token of its construct and returns with
// peek() on the token after it. A mismatch throws, so no half-filled Statement reaches the caller.
// The token list is not changed after construction, which keeps references from peek() valid
// across next().
class Parser {
public:
    explicit Parser(QList<Token> tokens)
        : tokens_(std::move(tokens)) {
        // Messages name the table even when the fault stands before its name.
        for (const Token& token : tokens_)
            if (token.kind == Token::Kind::Path) {
                table_ = token.text;
                break;
            }
    }

    // The first word picks the branch. UPDATE and DELETE insist on WHERE, so leaving it out is an
    // error and not a change to the whole table, while SELECT may omit it. SELECT takes either *
    // or DISTINCT with a single column.
    Statement statement() {
        Statement s;
        const Token& first = peek();
        if (isWord(first, "CREATE")) {
            next();
            expectWord("TABLE");
            s.kind = Statement::Kind::CreateTable;
            s.table = path();
            createColumns(s);
        } else if (isWord(first, "INSERT")) {
            next();
            expectWord("INTO");
            s.kind = Statement::Kind::Insert;
            s.table = path();
            insertValues(s);
        } else if (isWord(first, "UPDATE")) {
            next();
            s.kind = Statement::Kind::Update;
            s.table = path();
            expectWord("SET");
            do {
                Assignment a;
                // The position is taken before column() consumes the name, because peek() then
                // shows the next token.
                a.position = peek().position;
                a.column = column();
                expectSymbol("=");
                a.value = value();
                s.assignments.append(a);
            } while (acceptSymbol(","));
            expectWord("WHERE");
            s.where = conjunction();
        } else if (isWord(first, "DELETE")) {
            next();
            expectWord("FROM");
            s.kind = Statement::Kind::Delete;
            s.table = path();
            expectWord("WHERE");
            s.where = conjunction();
        } else if (isWord(first, "SELECT")) {
            next();
            s.kind = Statement::Kind::Select;
            if (acceptWord("DISTINCT")) {
                s.distinct = true;
                s.distinctPosition = peek().position;
                s.distinctColumn = column();
            } else {
                expectSymbol("*");
            }
            expectWord("FROM");
            s.table = path();
            if (acceptWord("WHERE"))
                s.where = conjunction();
            if (acceptWord("ORDER")) {
                expectWord("BY");
                do {
                    s.orderByPositions.append(peek().position);
                    s.orderBy.append(column());
                } while (acceptSymbol(","));
            }
        } else {
            expected(QStringLiteral("CREATE TABLE, INSERT, UPDATE, DELETE sau SELECT"));
        }
        // One closing semicolon is allowed. What still follows, such as a second statement or an
        // OR after a comparison, is refused here rather than silently ignored.
        acceptSymbol(";");
        if (peek().kind != Token::Kind::End)
            expected(QStringLiteral("sfarsitul instructiunii"));
        return s;
    }

private:
    // A comma calls for another column, so a trailing comma before the closing bracket fails in
    // column().
    void createColumns(Statement& s) {
        expectSymbol("(");
        QSet<QString> names;
        do {
            ColumnDefinition def;
            def.position = peek().position;
            def.field.name = column();
            // The name field of a DBF header entry has 11 bytes, the last of them for the closing
            // zero.
            if (def.field.name.size() > 10)
                fail(def.position, QStringLiteral("numele coloanei %1 are mai mult de 10 caractere")
                                       .arg(def.field.name));
            // column() returns capitals, so Cod and COD meet here as the same name.
            if (names.contains(def.field.name))
                fail(def.position,
                     QStringLiteral("coloana %1 apare de doua ori").arg(def.field.name));
            names.insert(def.field.name);
            const Token& type = peek();
            if (isWord(type, "DECIMAL") || isWord(type, "NUMERIC")) {
                next();
                expectSymbol("(");
                const Position at = peek().position;
                const int precision = whole();
                int scale = 0;
                if (acceptSymbol(","))
                    scale = whole();
                expectSymbol(")");
                // The scale must stay below the precision, which leaves at least one place besides
                // the decimals: DECIMAL(10,2) and DECIMAL(1) pass, DECIMAL(2,2) and DECIMAL(21) do
                // not. The message points at the precision, not at the type's name.
                if (precision < 1 || precision > 20 || scale < 0 || scale >= precision)
                    fail(at, QStringLiteral("DECIMAL(%1,%2) nu este o lungime valida pentru "
                                            "coloana %3")
                                 .arg(precision)
                                 .arg(scale)
                                 .arg(def.field.name));
                def.field.type = FieldType::Numeric;
                def.field.length = precision;
                def.field.decimals = scale;
            } else if (isWord(type, "CHAR") || isWord(type, "VARCHAR")) {
                next();
                expectSymbol("(");
                const Position at = peek().position;
                const int length = whole();
                expectSymbol(")");
                if (length < 1 || length > 254)
                    fail(at, QStringLiteral("CHAR(%1) nu este o lungime valida pentru coloana %2")
                                 .arg(length)
                                 .arg(def.field.name));
                def.field.type = FieldType::Character;
                def.field.length = length;
            } else if (isWord(type, "DATE")) {
                next();
                def.field.type = FieldType::Date;
                // A DBF date is stored as eight digits for year, month and day, hence the fixed
                // length.
                def.field.length = 8;
            } else {
                expected(QStringLiteral("un tip de coloana (DECIMAL, CHAR sau DATE)"));
            }
            s.columns.append(def);
        } while (acceptSymbol(","));
        expectSymbol(")");
    }

    // Pairs names and values by their order: (A, B) VALUES (1, 'x') gives A = 1 and B = 'x'. The
    // position kept with each pair is that of the column, as the Value carries its own.
    void insertValues(Statement& s) {
        expectSymbol("(");
        QList<Position> positions;
        QStringList names;
        do {
            positions.append(peek().position);
            const QString name = column();
            if (names.contains(name, Qt::CaseInsensitive))
                fail(positions.last(), QStringLiteral("coloana %1 apare de doua ori").arg(name));
            names.append(name);
        } while (acceptSymbol(","));
        expectSymbol(")");
        expectWord("VALUES");
        expectSymbol("(");
        QList<Value> values;
        do
            values.append(value());
        while (acceptSymbol(","));
        // Taken before the bracket is consumed, so that a wrong count of values is reported at the
        // end of the value list.
        const Position close = peek().position;
        expectSymbol(")");
        if (values.size() != names.size())
            fail(close,
                 QStringLiteral("%1 coloane dar %2 valori").arg(names.size()).arg(values.size()));
        for (int i = 0; i < names.size(); ++i)
            s.assignments.append({names[i], values[i], positions[i]});
    }

    // Brackets may enclose one comparison, not a group: ((A = 1)) AND B = 2 is read, while in (A =
    // 1 AND B = 2) a closing bracket is expected where AND stands. The result can therefore be a
    // flat list of terms that must hold together.
    QList<Comparison> conjunction() {
        QList<Comparison> terms;
        do {
            int parens = 0;
            while (acceptSymbol("("))
                ++parens;
            Comparison c;
            c.position = peek().position;
            c.column = column();
            c.op = op();
            c.value = value();
            while (parens-- > 0)
                expectSymbol(")");
            terms.append(c);
        } while (acceptWord("AND"));
        return terms;
    }

    // Whole token texts are compared, so the order of the table does not matter: the lexer has
    // already made <= one token. expected() does not return, so no result is needed after it.
    Op op() {
        static const QList<std::pair<const char*, Op>> ops{
            {"=", Op::Equal},      {"<>", Op::NotEqual}, {"<", Op::Less},
            {"<=", Op::LessEqual}, {">", Op::Greater},   {">=", Op::GreaterEqual},
        };
        const Token& t = peek();
        if (t.kind == Token::Kind::Symbol)
            for (const auto& [symbol, value] : ops)
                if (t.text == QLatin1StringView(symbol)) {
                    next();
                    return value;
                }
        expected(QStringLiteral("un operator de comparatie (= <> < <= > >=)"));
    }

    // A minus is accepted before a number alone, and blanks may stand between them: "- 5" gives
    // the number -5 and the text "-5", with the position of the minus. For a parameter just the
    // name is stored; its value is looked up when the statement is carried out.
    Value value() {
        Value v;
        v.position = peek().position;
        bool negative = false;
        if (acceptSymbol("-"))
            negative = true;
        const Token& t = peek();
        if (t.kind == Token::Kind::Number) {
            v.kind = Value::Kind::Number;
            v.number = negative ? -t.number : t.number;
            v.text = (negative ? QStringLiteral("-") : QString()) + t.text;
            next();
            return v;
        }
        if (negative)
            expected(QStringLiteral("un numar"));
        if (t.kind == Token::Kind::Text) {
            v.kind = Value::Kind::Text;
            v.text = t.text;
        } else if (t.kind == Token::Kind::Parameter) {
            v.kind = Value::Kind::Parameter;
            v.text = t.text;
        } else if (isWord(t, "NULL")) {
            v.kind = Value::Kind::Null;
        } else {
            expected(QStringLiteral("o valoare (text intre apostrofuri, numar, NULL sau "
                                    "parametru)"));
        }
        next();
        return v;
    }

    // Reserved words are refused so that a forgotten name is reported where it is missing: in
    // SELECT DISTINCT FROM "T" the FROM is not taken for the column. Names come out in capitals,
    // whatever the statement's spelling.
    QString column() {
        const Token& t = peek();
        if (t.kind != Token::Kind::Word || isReserved(t))
            expected(QStringLiteral("un nume de coloana"));
        next();
        return t.text.toUpper();
    }

    // The path is returned as written, outer blanks included; trimming serves just to detect an
    // empty one.
    QString path() {
        const Token& t = peek();
        if (t.kind != Token::Kind::Path)
            expected(QStringLiteral("calea tabelei intre ghilimele"));
        if (t.text.trimmed().isEmpty())
            fail(t.position, QStringLiteral("calea tabelei este goala"));
        next();
        return t.text;
    }

    // The upper bound is tested on the double before the cast, so a long run of digits cannot
    // overflow the int. A minus arrives as a symbol of its own and is refused as well.
    int whole() {
        const Token& t = peek();
        if (t.kind != Token::Kind::Number || t.text.contains(u'.') || t.number > 1e6)
            expected(QStringLiteral("un numar intreg"));
        next();
        return int(t.number);
    }

    // Words outside this set stay usable as column names: DATE DATE in a CREATE TABLE is a column
    // DATE of type DATE.
    static bool isReserved(const Token& t) {
        static const QSet<QString> words{
            QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),
            QStringLiteral("ORDER"),  QStringLiteral("BY"),     QStringLiteral("AND"),
            QStringLiteral("SET"),    QStringLiteral("VALUES"), QStringLiteral("DISTINCT"),
            QStringLiteral("NULL"),   QStringLiteral("INTO"),   QStringLiteral("TABLE"),
        };
        return words.contains(t.text.toUpper());
    }

    static bool isWord(const Token& t, const char* word) {
        return t.kind == Token::Kind::Word &&
               t.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    }

    const Token& peek() const { return tokens_[at_]; }
    // Stops at the End token, so at_ remains a valid index however often this is called.
    void next() {
        if (at_ + 1 < tokens_.size())
            ++at_;
    }

    // The accept methods consume the token on a match and otherwise leave it in place for the next
    // attempt; the expect methods throw where these return false.
    bool acceptWord(const char* word) {
        if (!isWord(peek(), word))
            return false;
        next();
        return true;
    }
    void expectWord(const char* word) {
        if (!acceptWord(word))
            expected(QString::fromLatin1(word));
    }
    bool acceptSymbol(const char* symbol) {
        const Token& t = peek();
        if (t.kind != Token::Kind::Symbol || t.text != QLatin1StringView(symbol))
            return false;
        next();
        return true;
    }
    void expectSymbol(const char* symbol) {
        if (!acceptSymbol(symbol))
            expected(QStringLiteral("\"%1\"").arg(QLatin1StringView(symbol)));
    }

    // Describes the current token, so it must be called before next() moves past the offending
    // one. DELETE FROM "T" with nothing after it gives "se astepta WHERE dar instructiunea s-a
    // terminat".
    [[noreturn]] void expected(const QString& what) const {
        const Token& t = peek();
        QString found;
        switch (t.kind) {
        case Token::Kind::End:
            found = QStringLiteral("dar instructiunea s-a terminat");
            break;
        case Token::Kind::Path:
            found = QStringLiteral("langa \"%1\"").arg(t.text);
            break;
        case Token::Kind::Text:
            found = QStringLiteral("langa '%1'").arg(t.text);
            break;
        case Token::Kind::Parameter:
            found = QStringLiteral("langa :%1").arg(t.text);
            break;
        default:
            found = QStringLiteral("langa %1").arg(t.text);
        }
        fail(t.position, QStringLiteral("se astepta %1 %2").arg(what, found));
    }

    [[noreturn]] void fail(Position position, const QString& what) const {
        statementError(table_, position, what);
    }

    QList<Token> tokens_;
    int at_ = 0;
    QString table_;
};

} // namespace

// The lexer finishes before the parser starts, so an unclosed quote at the end is reported ahead
// of a misspelt first word.
Statement parse(const QStringList& lines, bool parameters) {
    QList<Token> tokens = Lexer(lines, parameters).run();
    return Parser(std::move(tokens)).statement();
}

} // namespace norvix::store::sql
