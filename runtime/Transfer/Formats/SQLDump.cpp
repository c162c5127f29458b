/*
 * Writes a table's records as SQL text and reads INSERT statements back out of such text. Writing
 * runs from write through createStatement, quotedIdentifier and literal, where a text with line
 * breaks becomes nested replace() calls. Reading starts in read, which cuts the text at semicolons
 * and counts lines; append then sorts statements by their first word, and parseInsert takes an
 * INSERT apart with split, unquote and value. ShellText undoes the replace() calls. The Reading
 * that read hands to append carries the results, so statements and problems gather in file order.
 */
#include "Transfer/Formats/SQLDump.h"

#include "Data/FieldCodec.h"
#include "Schema/Table.h"
#include "Support/NumberParsing.h"

#include <QRegularExpression>
#include <cmath>

namespace brevastol {

namespace {

// Amounts are INTEGER because they are stored as whole minor units. The return after the switch
// covers a value outside the enumeration; with no default case, a compiler can still warn when a
// new FieldType is missing here.
QString columnType(FieldType type)
{
    switch (type) {
    case FieldType::text: return QStringLiteral("TEXT");
    case FieldType::integer: return QStringLiteral("INTEGER");
    case FieldType::decimal: return QStringLiteral("REAL");
    case FieldType::amount: return QStringLiteral("INTEGER");
    case FieldType::date:
    case FieldType::time:
    case FieldType::timestamp: return QStringLiteral("TEXT");
    case FieldType::boolean: return QStringLiteral("INTEGER");
    case FieldType::image:
    case FieldType::file:
    case FieldType::uuid: return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

// Narrower than QChar::isSpace: line breaks do not count, so parseInsert trims a table name itself
// before it calls unquote.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// A plain prefix test against upper-case words, so the caller has to pass text already put through
// toUpper.
bool startsWithWord(const QString &upper, const char *word)
{
    return upper.startsWith(QLatin1String(word));
}

// The expressions the sqlite3 shell writes for a text that apostrophes alone cannot carry:
// replace('a\nb','\n',char(10)) for line breaks (nested once more for carriage returns,
// with another marker when the text holds \n itself), and in older versions pieces joined
// by || with char(…). They are read as the text SQLite would store; nothing else of SQL
// is evaluated.
class ShellText {
public:
    // Holds a view, so the text has to outlive this object. m_at is not reset, so one object
    // serves one read.
    explicit ShellText(QStringView text) : m_text(text) {}

    std::optional<QString> read()
    {
        // The whole text has to be one expression: 'a' 'b' leaves the second piece unread and
        // gives none, so a half-understood expression is not taken for a value.
        std::optional<QString> result = joined(0);
        skipBlanks();
        if (!result || m_at != m_text.size())
            return std::nullopt;
        return result;
    }

private:
    // The shell nests two replace calls; anything far deeper is no dump of its.
    static constexpr int deepest = 16;

    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }

    // Blanks before the token are skipped even when it does not match, so a failed take may still
    // move m_at; call puts the position back itself.
    bool take(QStringView token)
    {
        skipBlanks();
        if (!m_text.sliced(m_at).startsWith(token, Qt::CaseInsensitive))
            return false;
        m_at += token.size();
        return true;
    }

    // A function name followed by its opening parenthesis.
    bool call(QStringView name)
    {
        const qsizetype start = m_at;
        if (take(name) && take(u"("))
            return true;
        m_at = start;
        return false;
    }

    // A lone piece is a chain of one. For 'a'||char(10)||'b' the loop runs twice and gives a, a
    // line feed and b; a || with nothing readable behind it spoils the whole expression.
    std::optional<QString> joined(int depth)
    {
        std::optional<QString> result = piece(depth);
        while (result && take(u"||")) {
            const std::optional<QString> next = piece(depth);
            if (!next)
                return std::nullopt;
            *result += *next;
        }
        return result;
    }

    std::optional<QString> piece(int depth)
    {
        // The depth grows by one per nested replace, so this bounds the recursion, and with it the
        // stack, for a file with thousands of nested calls.
        if (depth > deepest)
            return std::nullopt;
        skipBlanks();
        if (m_at < m_text.size() && m_text.at(m_at) == u'\'')
            return quoted();
        if (call(u"char"))
            return characters();
        if (call(u"replace"))
            return replacement(depth);
        return std::nullopt;
    }

    // Called with m_at on the opening apostrophe; leaves it just behind the closing one. A doubled
    // apostrophe is passed over as a pair, so 'it''s' gives it's. A text without its closing
    // apostrophe gives none.
    std::optional<QString> quoted()
    {
        QString result;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            if (m_text.at(m_at) != u'\'') {
                result += m_text.at(m_at);
            } else if (m_at + 1 < m_text.size() && m_text.at(m_at + 1) == u'\'') {
                result += u'\'';
                ++m_at;
            } else {
                ++m_at;
                return result;
            }
        }
        return std::nullopt;
    }

    // As SQLite's char(): a code point out of range becomes U+FFFD.
    std::optional<QString> characters()
    {
        QString result;
        if (take(u")"))
            return result;
        do {
            skipBlanks();
            // An optional sign and ASCII digits are measured first, because isDigit also accepts
            // the digits of other scripts. An empty run or a number past 64 bits fails in
            // toLongLong and ends the whole expression.
            qsizetype end = m_at;
            if (end < m_text.size() && (m_text.at(end) == u'+' || m_text.at(end) == u'-'))
                ++end;
            while (end < m_text.size() && m_text.at(end).isDigit() && m_text.at(end).unicode() < 128)
                ++end;
            bool ok = false;
            const qint64 code = m_text.sliced(m_at, end - m_at).toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            m_at = end;
            // Surrogates are replaced too, since alone they are not characters. char(72,105) gives
            // Hi, while char(55296), which is 0xD800, gives U+FFFD.
            const bool valid = code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            const char32_t character = valid ? char32_t(code) : U'\uFFFD';
            result += QString::fromUcs4(&character, 1);
        } while (take(u","));
        if (!take(u")"))
            return std::nullopt;
        return result;
    }

    // As SQLite's replace(): every occurrence, left to right; an empty pattern changes nothing.
    std::optional<QString> replacement(int depth)
    {
        // The three arguments go through joined, so they may be texts, char() or further replace
        // calls, and the depth rises here.
        std::optional<QString> text = joined(depth + 1);
        if (!text || !take(u","))
            return std::nullopt;
        const std::optional<QString> pattern = joined(depth + 1);
        if (!pattern || !take(u","))
            return std::nullopt;
        const std::optional<QString> replacement = joined(depth + 1);
        if (!replacement || !take(u")"))
            return std::nullopt;
        // QString::replace with an empty pattern would put the replacement between the characters,
        // so that case is kept away from it.
        if (!pattern->isEmpty())
            text->replace(*pattern, *replacement);
        return text;
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

// The marker the sqlite3 shell writes in place of a line feed or carriage return: the
// first of its two usual ones that the text does not hold, else a numbered one.
QString unusedMarker(const QString &text, const QString &first, const QString &second)
{
    if (!text.contains(first))
        return first;
    if (!text.contains(second))
        return second;
    // Ends because a finite text cannot hold every number. A text with both \n and \012 written
    // out gets (\n0), or (\n1) if that stands in it too.
    for (qint64 number = 0;; ++number) {
        const QString marker = u'(' + first + QString::number(number) + u')';
        if (!text.contains(marker))
            return marker;
    }
}

// A text as the sqlite3 shell dumps it. Line feeds and carriage returns stand in it as
// markers that replace() turns back: the shell reading a file drops a carriage return
// before a line feed, so written as they are they would not all come back.
QString textLiteral(const QString &text)
{
    // Apostrophes are doubled before the markers go in; the markers hold none, so they need no
    // doubling of their own.
    QString body = QString(text).replace(u'\'', QStringLiteral("''"));
    const bool lineFeeds = text.contains(u'\n');
    const bool carriageReturns = text.contains(u'\r');
    if (!lineFeeds && !carriageReturns)
        return u'\'' + body + u'\'';
    QString result;
    QString ends;
    if (lineFeeds) {
        // The marker must not occur in the value: replace() would turn that occurrence into a line
        // feed as well.
        const QString marker = unusedMarker(text, QStringLiteral("\\n"), QStringLiteral("\\012"));
        body.replace(u'\n', marker);
        result += QStringLiteral("replace(");
        ends.prepend(QStringLiteral(",'") + marker + QStringLiteral("',char(10))"));
    }
    if (carriageReturns) {
        const QString marker = unusedMarker(text, QStringLiteral("\\r"), QStringLiteral("\\015"));
        body.replace(u'\r', marker);
        result += QStringLiteral("replace(");
        // Prepending puts these arguments in front, which pairs them with the inner replace. CR LF
        // between a and b gives replace(replace('a\r\nb','\r',char(13)),'\n',char(10)).
        ends.prepend(QStringLiteral(",'") + marker + QStringLiteral("',char(13))"));
    }
    return result + u'\'' + body + u'\'' + ends;
}

// An expression as a problem names it: short enough to read in one line.
QString shortened(const QString &expression)
{
    constexpr qsizetype longest = 60;
    if (expression.size() <= longest)
        return expression;
    // A cut between the halves of a surrogate pair would leave a broken character. When index 60
    // holds the low half, 59 units are kept and the pair goes whole.
    const qsizetype cut = expression.at(longest).isLowSurrogate() ? longest - 1 : longest;
    return expression.left(cut) + u'…';
}

} // namespace

QString SQLDump::quotedIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Apart from NaN, the literal has the storage class of the value. A blob takes two hex digits per
// byte: 4A 6F becomes X'4a6f', and an empty one X''.
QString SQLDump::literal(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
        return QString::number(value.asInteger());
    case SQLiteValue::Kind::real: {
        const double number = value.asReal();
        // SQLite reads an out-of-range literal as infinity; it has no literal for NaN.
        if (std::isnan(number))
            return QStringLiteral("NULL");
        if (std::isinf(number))
            return number > 0 ? QStringLiteral("1e999") : QStringLiteral("-1e999");
        return FieldCodec::shortestText(number);
    }
    case SQLiteValue::Kind::text:
        return textLiteral(value.asText());
    case SQLiteValue::Kind::blob:
        return QStringLiteral("X'") + QString::fromLatin1(value.asBlob().toHex()) + u'\'';
    case SQLiteValue::Kind::null:
        return QStringLiteral("NULL");
    }
    return QStringLiteral("NULL");
}

// The column named exactly id becomes the primary key, and NOT NULL can follow on the same line.
// IF NOT EXISTS leaves a table that is already there as it is, so the INSERT statements then have
// to fit its columns.
QString SQLDump::createStatement(const Table &table, const QList<Field> &fields)
{
    QStringList lines;
    for (const Field &field : fields) {
        QString line = QStringLiteral("  ") + quotedIdentifier(field.name) + u' ' + columnType(field.type);
        if (field.name == u"id")
            line += QStringLiteral(" PRIMARY KEY");
        if (field.required)
            line += QStringLiteral(" NOT NULL");
        lines.append(line);
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quotedIdentifier(table.name) + QStringLiteral(" (\n")
        + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n);");
}

QString SQLDump::write(qsizetype recordCount, const StoredValues &storedValue, const Table &table,
                       const QList<Field> &fields, bool creates, bool includingFiles)
{
    QString dump = QStringLiteral("-- Brevastol export · table \"") + table.name + QStringLiteral("\" · ")
        + QString::number(recordCount) + QStringLiteral(" record(s)\n")
        + QStringLiteral("-- Values are SQLite's own storage classes; amounts are whole minor units.\n\n");
    if (creates)
        dump += createStatement(table, fields) + QStringLiteral("\n\n");
    // Outside a transaction SQLite would commit the rows one by one, which is far slower for a
    // large table.
    dump += QStringLiteral("BEGIN TRANSACTION;\n");

    QStringList names;
    for (const Field &field : fields)
        names.append(quotedIdentifier(field.name));
    // The names here and the values below both follow the order of fields, which is what ties a
    // value to its column.
    const QString prefix = QStringLiteral("INSERT INTO ") + quotedIdentifier(table.name) + QStringLiteral(" (")
        + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (");

    for (qsizetype record = 0; record < recordCount; ++record) {
        dump += prefix;
        for (qsizetype f = 0; f < fields.size(); ++f) {
            if (f > 0)
                dump += QStringLiteral(", ");
            const Field &field = fields.at(f);
            // An attachment left out still takes its place as NULL, or the row would have fewer
            // values than names. storedValue is not asked for it.
            const bool isAttachment = field.type == FieldType::image || field.type == FieldType::file;
            if (isAttachment && !includingFiles)
                dump += QStringLiteral("NULL");
            else
                dump += literal(storedValue(record, field.name));
        }
        dump += QStringLiteral(");\n");
    }
    dump += QStringLiteral("COMMIT;\n");
    return dump;
}

// Tracks whether it is inside a text, because -- there is content: 'a--b' stays whole. read has
// already dropped comments when it calls append, so this serves statements handed to append
// directly.
QString SQLDump::stripComments(const QString &statement)
{
    QString result;
    result.reserve(statement.size());
    bool inString = false;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (inString) {
            result += c;
            if (c == u'\'') {
                if (i + 1 < statement.size() && statement.at(i + 1) == u'\'')
                    result += statement.at(++i);
                else
                    inString = false;
            }
            continue;
        }
        if (c == u'-' && i + 1 < statement.size() && statement.at(i + 1) == u'-') {
            // Up to the line break, which stays.
            while (i < statement.size() && statement.at(i) != u'\n' && statement.at(i) != u'\r')
                ++i;
            // The for statement steps forward again, so going back by one makes it land on the
            // line break and copy it, which keeps the words on both sides apart.
            --i;
            continue;
        }
        if (c == u'\'')
            inString = true;
        result += c;
    }
    return result;
}

// Cuts at commas outside texts and parentheses: 1, replace('a,b','\n',char(10)), 'x' gives three
// parts. An empty part between two commas is kept, for parseInsert to refuse; an empty end is
// dropped, so an empty list gives no parts.
QStringList SQLDump::split(const QString &list)
{
    QStringList parts;
    QString part;
    bool inString = false;
    int depth = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (inString) {
            part += c;
            if (c == u'\'') {
                if (i + 1 < list.size() && list.at(i + 1) == u'\'')
                    part += list.at(++i);
                else
                    inString = false;
            }
            continue;
        }
        if (c == u'\'') {
            inString = true;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            parts.append(part.trimmed());
            part.clear();
            continue;
        }
        part += c;
    }
    const QString last = part.trimmed();
    if (!last.isEmpty())
        parts.append(last);
    return parts;
}

// The first character decides. A quoted name loses its quotes and keeps its dots, and "a""b" gives
// a"b; a bare main.orders gives orders, without the schema.
QString SQLDump::unquote(const QString &identifier)
{
    const QString text = trimmedOfBlanks(identifier);
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    if (first == u'"' || first == u'`' || first == u'[' || first == u'\'') {
        const QString inner = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
        return QString(inner).replace(QString(2, first), QString(first));
    }
    const QStringList pieces = text.split(u'.', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? text : pieces.last();
}

// The order of the tests matters: plain digits match realForm too, so 42 would become a real if
// the integer test came later. Quoted texts, plain ones included, are left to ShellText at the
// end.
std::optional<SQLiteValue> SQLDump::value(const QString &literalText)
{
    const QString text = literalText.trimmed();
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return SQLiteValue::null();
    if (text.size() >= 2 && (text.at(0) == u'X' || text.at(0) == u'x') && text.at(1) == u'\'') {
        // The length less three drops X and both apostrophes: X'4A6F' has seven characters, which
        // leaves 4A6F and so two bytes.
        const QString hex = text.mid(2, text.size() - 3);
        QByteArray bytes;
        for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
            bool ok = false;
            const uint byte = hex.mid(i, 2).toUInt(&ok, 16);
            if (ok && byte <= 255)
                bytes.append(char(byte));
        }
        return SQLiteValue::blob(bytes);
    }
    static const QRegularExpression integerForm(QStringLiteral("^[+-]?[0-9]+$"));
    if (integerForm.match(text).hasMatch()) {
        bool ok = false;
        // A number too large is no failure here: 9223372036854775808 is one past the largest
        // 64-bit integer, so ok is false and the text goes on to the real form, as in SQLite.
        const qlonglong number = text.toLongLong(&ok, 10);
        if (ok)
            return SQLiteValue::integer(number);
    }
    // Decimal forms only: the C library would also take words such as inf and nan, which
    // in SQL are names, not numbers.
    static const QRegularExpression realForm(QStringLiteral(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    if (realForm.match(text).hasMatch()) {
        if (const auto number = NumberParsing::wholeNumber(text))
            return SQLiteValue::real(*number);
    }
    // What SQLite stores for its words for yes and no.
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return SQLiteValue::integer(1);
    if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return SQLiteValue::integer(0);
    if (auto shellText = ShellText(text).read())
        return SQLiteValue::text(*std::move(shellText));
    return std::nullopt;
}

// Finds its way by INTO, the first parenthesis, VALUES and the last parenthesis. A column list is
// required: in INSERT INTO t VALUES (1) the first parenthesis already belongs to the values, no
// VALUES follows it, and the statement is refused.
std::variant<SQLDump::Statement, QString> SQLDump::parseInsert(const QString &statement, qint64 line)
{
    const QString unreadable = QStringLiteral("This INSERT could not be read.");
    const qsizetype into = statement.indexOf(QLatin1String("INTO"), 0, Qt::CaseInsensitive);
    if (into < 0)
        return unreadable;
    const qsizetype open = statement.indexOf(u'(', into + 4);
    if (open < 0)
        return unreadable;
    // Line breaks around the name are trimmed too: a name never ends in one.
    const QString table = unquote(statement.mid(into + 4, open - into - 4).trimmed());
    if (table.isEmpty())
        return unreadable;

    const qsizetype values = statement.indexOf(QLatin1String("VALUES"), open + 1, Qt::CaseInsensitive);
    if (values < 0)
        return unreadable;
    const QString columnText = statement.mid(open + 1, values - open - 1);
    const qsizetype columnEnd = columnText.lastIndexOf(u')');
    if (columnEnd < 0)
        return unreadable;
    QStringList columns;
    for (const QString &part : split(columnText.left(columnEnd)))
        columns.append(unquote(part));

    const QString valueText = statement.mid(values + 6).trimmed();
    if (!valueText.startsWith(u'('))
        return unreadable;
    // Searched from the end because values may hold parentheses, as in char(10). For VALUES
    // (1,2),(3,4) split then gives 1, 2),(3 and 4, and three pieces for two columns are refused.
    const qsizetype valueEnd = valueText.lastIndexOf(u')');
    if (valueEnd < 0)
        return unreadable;
    const QStringList parts = split(valueText.mid(1, valueEnd - 1));
    if (columns.isEmpty() || columns.size() != parts.size())
        return unreadable;
    QList<SQLiteValue> row;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return unreadable;
        auto read = value(part);
        if (!read) {
            // One unreadable value refuses the whole statement, so no row with a gap reaches the
            // import.
            return u'“' + shortened(part) + QStringLiteral("” is an expression, not a value — only numbers, texts, "
                                                          "blobs and NULL are read.");
        }
        row.append(*std::move(read));
    }
    return Statement{table, columns, row, line};
}

void SQLDump::append(const QString &statement, qint64 line, Reading &reading)
{
    const QString text = stripComments(statement).trimmed();
    if (text.isEmpty())
        return;
    // Upper case serves the comparisons and the first word of a problem; parseInsert gets the text
    // as written, since names and values must keep their case.
    const QString upper = text.toUpper();
    for (const char *ignored : {"BEGIN", "COMMIT", "END", "PRAGMA", "SAVEPOINT", "RELEASE"}) {
        if (startsWithWord(upper, ignored))
            return;
    }
    if (startsWithWord(upper, "INSERT")) {
        auto parsed = parseInsert(text, line);
        if (auto *statement = std::get_if<Statement>(&parsed))
            reading.statements.append(std::move(*statement));
        else
            reading.problems.append({line, std::get<QString>(std::move(parsed))});
        return;
    }
    // A CREATE TABLE statement is reported as CREATE is not an import — only INSERT is read.
    // Without a space the whole text counts as the word.
    const qsizetype space = upper.indexOf(u' ');
    reading.problems.append({line, (space < 0 ? upper : upper.left(space))
                                       + QStringLiteral(" is not an import — only INSERT is read.")});
}

SQLDump::Reading SQLDump::read(const QString &text)
{
    Reading reading;
    qint64 line = 1;
    qint64 beginning = 1;
    bool inString = false;
    QString current;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        // CR LF is one break of two characters, so it raises the line count once and is copied as
        // a pair.
        const bool crlf = c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n';
        const bool lineBreak = c == u'\n' || crlf;
        const qsizetype length = crlf ? 2 : 1;
        if (lineBreak)
            ++line;

        // Tested before comments and semicolons, which are mere content inside a text. Its line
        // breaks were counted above, so later statements keep their right line.
        if (inString) {
            if (c == u'\'') {
                if (i + 1 < size && text.at(i + 1) == u'\'') {
                    current += QStringLiteral("''");
                    i += 2;
                    continue;
                }
                inString = false;
            }
            current += QStringView(text).sliced(i, length);
            i += length;
            continue;
        }

        if (c == u'-' && i + 1 < size && text.at(i + 1) == u'-') {
            // Stops in front of the line break so that the next round counts it; with CR LF it
            // steps back to the CR, so the two are seen as a pair.
            qsizetype end = text.indexOf(u'\n', i + 2);
            if (end < 0)
                end = size;
            else if (end > i + 2 && text.at(end - 1) == u'\r')
                --end;
            i = end;
            continue;
        }
        if (c == u';') {
            append(current, beginning, reading);
            current.clear();
            beginning = line;
            ++i;
            continue;
        }
        // Blanks and breaks ahead of a statement are not kept, so beginning waits for the line
        // where its text starts.
        if (current.isEmpty() && (c == u' ' || lineBreak)) {
            i += length;
            continue;
        }
        if (current.isEmpty())
            beginning = line;
        if (c == u'\'')
            inString = true;
        current += QStringView(text).sliced(i, length);
        i += length;
    }
    // The last statement may lack its semicolon; if nothing is left over, append passes the empty
    // text by.
    append(current, beginning, reading);
    return reading;
}

} // namespace brevastol
