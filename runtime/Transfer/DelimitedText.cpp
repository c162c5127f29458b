/*
 * Reads separated text into rows of cells and writes it back, guesses a delimiter, and converts
 * between text and bytes. The Reader walks a view of the text one row per call, and rows(),
 * count() and, through rows(), likelyDelimiter() are built on it, so they share one set of quoting
 * rules. Reader and writer both take the first code point of the delimiter and qualifier settings,
 * and both fall back to a comma for an empty delimiter. The view is not a copy: the text must
 * outlive its Reader.
 */
#include "Transfer/DelimitedText.h"

#include "Support/BrevastolError.h"
#include "Data/TransferOptions.h"

#include <QStringView>

#include <utility>

namespace brevastol {

namespace {

// The first character (code point) of a setting, or the given one when it is empty.
QString firstCharacter(const QString &text, const QString &otherwise = {})
{
    if (text.isEmpty())
        return otherwise;
    // A code point beyond the basic plane takes two UTF-16 units; taking only one would leave half
    // a surrogate pair.
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool matchesAt(QStringView text, qsizetype at, const QString &character)
{
    // An empty text is a prefix of everything, so without the first test an unset qualifier would
    // match everywhere.
    return !character.isEmpty() && text.mid(at).startsWith(character);
}

} // namespace

DelimitedText::Reader::Reader(QStringView text, const TransferOptions &options)
    : m_text(text),
      m_delimiter(firstCharacter(options.delimiter, QStringLiteral(","))),
      m_qualifier(firstCharacter(options.textQualifier))
{
    // All trailing line breaks are cut off, so "a,b\n\n" reads as one row. Breaks before a closing
    // qualifier stay, since the text then ends with the qualifier.
    m_end = m_text.size();
    while (m_end > 0 && isLineBreak(m_text.at(m_end - 1)))
        --m_end;
}

// Reads the row at m_at and leaves m_at at the start of the following one. A null row walks the
// same path without building cells, which is how count() uses it. An empty text still gives one
// row holding one empty cell.
bool DelimitedText::Reader::next(Row *row)
{
    if (m_done)
        return false;
    const QStringView view = m_text;
    const qsizetype end = m_end;
    const qsizetype delimiterLength = m_delimiter.size();
    const qsizetype qualifierLength = m_qualifier.size();
    // With single-unit characters, which is nearly always, one comparison per unit does.
    const bool simple = delimiterLength == 1 && qualifierLength <= 1;
    // The constructor's comma fallback keeps m_delimiter from being empty, so at(0) is within
    // range.
    const QChar delimiterUnit = m_delimiter.at(0);
    const QChar qualifierUnit = qualifierLength > 0 ? m_qualifier.at(0) : QChar();

    const auto isDelimiterAt = [&](qsizetype i) {
        return simple ? view.at(i) == delimiterUnit : matchesAt(view, i, m_delimiter);
    };
    const auto isQualifierAt = [&](qsizetype i) {
        if (qualifierLength == 0)
            return false;
        return simple ? view.at(i) == qualifierUnit : matchesAt(view.first(end), i, m_qualifier);
    };
    // A counted row only needs to know where its cells start and end.
    const auto append = [row](QString &cell, QStringView part) {
        if (row)
            cell += part;
    };
    const auto finishCell = [row](QString &cell) {
        if (row)
            row->append(std::exchange(cell, QString()));
    };

    if (row)
        row->clear();
    QString cell;
    // Whether the cell at hand holds anything yet; a counted row builds no text to ask.
    bool cellStarted = false;
    bool inQuotes = false;
    qsizetype i = m_at;
    while (i < end) {
        if (inQuotes) {
            if (isQualifierAt(i)) {
                // A doubled qualifier stands for one literal qualifier; a single one ends the
                // quoting. So "say ""hi""" in qualifiers gives the cell say "hi".
                if (i + qualifierLength < end && isQualifierAt(i + qualifierLength)) {
                    append(cell, m_qualifier);
                    cellStarted = true;
                    i += 2 * qualifierLength;
                } else {
                    inQuotes = false;
                    i += qualifierLength;
                }
                continue;
            }
            // Line breaks included: a quoted cell keeps every character as written, so a
            // text holding a carriage return comes back holding it.
            qsizetype run = i + 1;
            while (run < end && !isQualifierAt(run))
                ++run;
            append(cell, view.sliced(i, run - i));
            cellStarted = true;
            i = run;
            continue;
        }

        // A qualifier opens quoting only before the cell holds anything: in 5" pipe the mark is
        // plain text.
        if (!cellStarted && isQualifierAt(i)) {
            inQuotes = true;
            i += qualifierLength;
            continue;
        }
        if (isDelimiterAt(i)) {
            finishCell(cell);
            cellStarted = false;
            i += delimiterLength;
            continue;
        }
        const QChar c = view.at(i);
        if (isLineBreak(c)) {
            finishCell(cell);
            // A CR LF pair counts as one break, or the LF would yield an extra row. In "a,b\r\nc"
            // the CR is at 3, so the next row starts at 5.
            m_at = i + ((c == u'\r' && i + 1 < end && view.at(i + 1) == u'\n') ? 2 : 1);
            return true;
        }
        // A qualifier inside a cell that already holds text is an ordinary character.
        qsizetype run = i + 1;
        // The unit at i has been ruled out as a delimiter or break, so the run starts one further
        // and always advances.
        while (run < end && !isLineBreak(view.at(run)) && !isDelimiterAt(run))
            ++run;
        append(cell, view.sliced(i, run - i));
        cellStarted = true;
        i = run;
    }
    // The last row ends with the text, not with a break. A quoted cell that was never closed also
    // ends here, with what it has gathered.
    finishCell(cell);
    m_at = end;
    // Without this flag each further call would give another row with one empty cell, and loops
    // over next() would not end.
    m_done = true;
    return true;
}

qsizetype DelimitedText::Reader::count() const
{
    // Counts on a copy that starts from the beginning, so this reader keeps its place. Each call
    // walks the whole text.
    Reader counting = *this;
    counting.m_at = 0;
    counting.m_done = false;
    qsizetype rows = 0;
    while (counting.next(nullptr))
        ++rows;
    return rows;
}

QList<DelimitedText::Row> DelimitedText::rows(const QString &text, const TransferOptions &options)
{
    Reader reader(text, options);
    QList<Row> result;
    Row row;
    // One Row is reused, since next() clears it first; the list receives its own copy each time.
    while (reader.next(&row))
        result.append(row);
    return result;
}

QString DelimitedText::text(const QList<Row> &rows, const TransferOptions &options)
{
    // An empty delimiter would run the cells together beyond reading them apart again;
    // the reader takes a comma then, and so does the writer.
    const QString delimiter = options.delimiter.isEmpty() ? QStringLiteral(",") : options.delimiter;
    const QString delimiterCharacter = firstCharacter(delimiter);
    const QString qualifier = firstCharacter(options.textQualifier);
    const QString doubledQualifier = qualifier + qualifier;
    const QString lineBreak = options.lineEnding.text();

    QString result;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Breaks go between rows only, so the text does not end with one.
        if (r > 0)
            result += lineBreak;
        const Row &row = rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                result += delimiter;
            const QString &cell = row.at(c);
            // Quoted also when the cell holds only the first character of a longer delimiter
            // or qualifier: the reader splits and quotes at that one character.
            const bool quoted = !qualifier.isEmpty()
                && (cell.contains(delimiter) || cell.contains(delimiterCharacter) || cell.contains(options.textQualifier)
                    || cell.contains(qualifier) || cell.contains(u'\n') || cell.contains(u'\r'));
            if (quoted) {
                result += qualifier;
                // Replaces in a copy, doubling each qualifier as the reader expects: say "hi" is
                // written as "say ""hi""".
                result += QString(cell).replace(qualifier, doubledQualifier);
                result += qualifier;
            } else {
                result += cell;
            }
        }
    }
    return result;
}

std::optional<QString> DelimitedText::likelyDelimiter(const QString &text)
{
    // Gathers up to 20 non-empty lines as the sample; blank lines would count as one cell and
    // spoil the comparison.
    QStringList lines;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        if (end > start && lines.size() < 20)
            lines.append(text.mid(start, end - start));
    };
    for (qsizetype i = 0; i < text.size() && lines.size() < 20; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            take(i);
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // The last line may have no break after it. take() checks the limit again, so a full sample
    // stays at 20.
    take(text.size());
    if (lines.isEmpty())
        return std::nullopt;

    std::optional<QString> best;
    qsizetype bestCount = 0;
    for (const QString &candidate : {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("\t"), QStringLiteral("|")}) {
        TransferOptions options;
        options.delimiter = candidate;
        options.textQualifier = QStringLiteral("\"");
        qsizetype count = -1;
        bool same = true;
        // A candidate must split every sampled line into the same number of cells. Quoting is
        // honoured, so a comma inside quotes does not count.
        for (const QString &line : std::as_const(lines)) {
            const QList<Row> read = rows(line, options);
            const qsizetype cells = read.isEmpty() ? 0 : read.first().size();
            if (count >= 0 && cells != count) {
                same = false;
                break;
            }
            count = cells;
        }
        // One cell per line means the candidate does not occur as a separator. On a tie the
        // earlier candidate stays: "1,5;2" gives two cells with ";" and two with ",", so ";" wins.
        if (same && count >= 2 && count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

QString DelimitedText::decode(const QByteArray &bytes, TransferEncoding encoding)
{
    // The mark is removed before conversion, so it cannot end up as part of the first cell.
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    if (auto text = encoding.toText(body))
        return *std::move(text);
    throw BrevastolError(QStringLiteral("This file is not %@. Choose the encoding it was written in — Windows-1252 is the usual answer for files from older programs."),
                         {encoding.displayName()});
}

QByteArray DelimitedText::encode(const QString &text, TransferEncoding encoding)
{
    auto bytes = encoding.toBytes(text);
    if (!bytes) {
        throw BrevastolError(QStringLiteral("This data cannot be written as %@ — it contains characters that encoding has no room for. UTF-8 can hold anything."),
                             {encoding.displayName()});
    }
    // The mark is added after conversion, as bytes; decode() takes it off again.
    if (encoding == TransferEncoding::utf8WithBOM)
        bytes->prepend("\xEF\xBB\xBF", 3);
    return *std::move(bytes);
}

} // namespace brevastol
