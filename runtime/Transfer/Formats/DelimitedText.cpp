#include "Transfer/Formats/DelimitedText.h"

#include "Support/BrevastolError.h"
#include "Data/Presets/TransferOptions.h"

#include <QFile>
#include <QStringView>

#include <algorithm>
#include <utility>

namespace brevastol {

namespace {

// The first character (code point) of a setting, or the given one when it is empty.
QString firstCharacter(const QString &text, const QString &otherwise = {})
{
    if (text.isEmpty())
        return otherwise;
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool matchesAt(QStringView text, qsizetype at, const QString &character)
{
    return !character.isEmpty() && text.mid(at).startsWith(character);
}

} // namespace

namespace DelimitedText {

// The delimiter and the text qualifier of the options, and reading one row with them.
struct Syntax {
    QString delimiter;
    QString qualifier;

    explicit Syntax(const TransferOptions &options)
        : delimiter(firstCharacter(options.delimiter, QStringLiteral(","))),
          qualifier(firstCharacter(options.textQualifier))
    {
    }

    // Reads the row that starts at `at`, up to `end`, where the text's trailing line breaks
    // begin. Answers where the next row starts, or none when the row runs up to `end` and
    // the text may go on beyond it (`textEnds` false): the row is then read again once more
    // text has come.
    std::optional<qsizetype> readRow(QStringView view, qsizetype at, qsizetype end, bool textEnds, Row *row) const;
};

} // namespace DelimitedText

namespace {

// Where the trailing line breaks of a text begin: they end the last row, never start one.
qsizetype endBeforeLineBreaks(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isLineBreak(text.at(end - 1)))
        --end;
    return end;
}

[[noreturn]] void notInEncoding(TransferEncoding encoding)
{
    throw BrevastolError(QStringLiteral("This file is not %@. Choose the encoding it was written in — Windows-1252 is the usual answer for files from older programs."),
                         {encoding.displayName()});
}

} // namespace

std::optional<qsizetype> DelimitedText::Syntax::readRow(QStringView view, qsizetype at, qsizetype end, bool textEnds,
                                                        Row *row) const
{
    const qsizetype delimiterLength = delimiter.size();
    const qsizetype qualifierLength = qualifier.size();
    // With single-unit characters, which is nearly always, one comparison per unit does.
    const bool simple = delimiterLength == 1 && qualifierLength <= 1;
    const QChar delimiterUnit = delimiter.at(0);
    const QChar qualifierUnit = qualifierLength > 0 ? qualifier.at(0) : QChar();

    const auto isDelimiterAt = [&](qsizetype i) {
        return simple ? view.at(i) == delimiterUnit : matchesAt(view.first(end), i, delimiter);
    };
    const auto isQualifierAt = [&](qsizetype i) {
        if (qualifierLength == 0)
            return false;
        return simple ? view.at(i) == qualifierUnit : matchesAt(view.first(end), i, qualifier);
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
    qsizetype i = at;
    while (i < end) {
        if (inQuotes) {
            if (isQualifierAt(i)) {
                if (i + qualifierLength < end && isQualifierAt(i + qualifierLength)) {
                    append(cell, qualifier);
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
            return i + ((c == u'\r' && i + 1 < end && view.at(i + 1) == u'\n') ? 2 : 1);
        }
        // A qualifier inside a cell that already holds text is an ordinary character.
        qsizetype run = i + 1;
        while (run < end && !isLineBreak(view.at(run)) && !isDelimiterAt(run))
            ++run;
        append(cell, view.sliced(i, run - i));
        cellStarted = true;
        i = run;
    }
    if (!textEnds)
        return std::nullopt;
    finishCell(cell);
    return end;
}

DelimitedText::Reader::Reader(QStringView text, const TransferOptions &options)
    : m_text(text), m_end(endBeforeLineBreaks(text)), m_syntax(std::make_shared<Syntax>(options))
{
}

bool DelimitedText::Reader::next(Row *row)
{
    if (m_done)
        return false;
    m_at = *m_syntax->readRow(m_text, m_at, m_end, true, row);
    m_done = m_at >= m_end;
    return true;
}

qsizetype DelimitedText::Reader::count() const
{
    Reader counting = *this;
    counting.m_at = 0;
    counting.m_done = false;
    qsizetype rows = 0;
    while (counting.next(nullptr))
        ++rows;
    return rows;
}

DelimitedText::FileReader::FileReader(const QString &path, const TransferOptions &options, qsizetype chunkSize)
    : m_file(std::make_unique<QFile>(path)),
      m_decoder(std::make_unique<TransferEncodings::Decoder>(options.encoding)),
      m_encoding(options.encoding),
      m_syntax(std::make_shared<Syntax>(options)),
      m_chunkSize(std::max<qsizetype>(chunkSize, 4))
{
    if (!m_file->open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("“%@” could not be opened."), {path}, m_file->errorString());
}

DelimitedText::FileReader::~FileReader() = default;

bool DelimitedText::FileReader::next(Row *row)
{
    while (!m_done) {
        const qsizetype end = endBeforeLineBreaks(m_text);
        if (m_textEnds || m_at < end) {
            if (const auto after = m_syntax->readRow(m_text, m_at, end, m_textEnds, row)) {
                m_at = *after;
                m_done = m_textEnds && m_at >= end;
                return true;
            }
        }
        readMore();
    }
    return false;
}

qsizetype DelimitedText::FileReader::count()
{
    qsizetype rows = 0;
    while (next(nullptr))
        ++rows;
    return rows;
}

void DelimitedText::FileReader::readMore()
{
    // What has been read goes, so the text held stays about one chunk long. A row longer
    // than a chunk is read again as its text grows; asking for as much again as is held
    // keeps that from costing more than reading it a few times over.
    m_text.remove(0, m_at);
    m_at = 0;
    QByteArray bytes = m_file->read(std::max(m_chunkSize, m_text.size()));
    if (m_file->error() != QFileDevice::NoError)
        throw BrevastolError(QStringLiteral("“%@” could not be opened."), {m_file->fileName()}, m_file->errorString());
    if (!m_started) {
        m_started = true;
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
    }
    m_textEnds = bytes.isEmpty() || m_file->atEnd();
    const std::optional<QString> text = m_decoder->decode(bytes, m_textEnds);
    if (!text)
        notInEncoding(m_encoding);
    m_text += *text;
}

QList<DelimitedText::Row> DelimitedText::rows(const QString &text, const TransferOptions &options)
{
    Reader reader(text, options);
    QList<Row> result;
    Row row;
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
        for (const QString &line : std::as_const(lines)) {
            const QList<Row> read = rows(line, options);
            const qsizetype cells = read.isEmpty() ? 0 : read.first().size();
            if (count >= 0 && cells != count) {
                same = false;
                break;
            }
            count = cells;
        }
        if (same && count >= 2 && count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

QString DelimitedText::decode(const QByteArray &bytes, TransferEncoding encoding)
{
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    if (auto text = encoding.toText(body))
        return *std::move(text);
    notInEncoding(encoding);
}

QByteArray DelimitedText::encode(const QString &text, TransferEncoding encoding)
{
    auto bytes = encoding.toBytes(text);
    if (!bytes) {
        throw BrevastolError(QStringLiteral("This data cannot be written as %@ — it contains characters that encoding has no room for. UTF-8 can hold anything."),
                             {encoding.displayName()});
    }
    if (encoding == TransferEncoding::utf8WithBOM)
        bytes->prepend("\xEF\xBB\xBF", 3);
    return *std::move(bytes);
}

} // namespace brevastol
