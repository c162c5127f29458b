#pragma once

#include "Data/Presets/TransferEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>

class QFile;

namespace brevastol {

struct TransferOptions;

namespace TransferEncodings {
class Decoder;
}

// Comma-, tab- and otherwise separated text: rows of cells to text and back, the guess
// of an unknown delimiter, and bytes to text in the transfer encodings. Of the options
// only the delimiter, the text qualifier and the line ending are read.
namespace DelimitedText {

using Row = QStringList;
struct Syntax;

// Never fails: unbalanced quotes, ragged rows and stray qualifiers give cells, not errors.
// A quoted cell keeps its characters as written, carriage returns included.
QList<Row> rows(const QString &text, const TransferOptions &options);

// The same rows one at a time, so that a large file's text is never held again as a list
// of cells. The text must outlive the reader.
class Reader {
public:
    Reader(QStringView text, const TransferOptions &options);
    // The next row into `row` (left alone when null, which only counts it); false once
    // every row has been read.
    bool next(Row *row);
    // How many rows there are from the start, whatever has been read so far.
    qsizetype count() const;

private:
    QStringView m_text;
    qsizetype m_end = 0;
    qsizetype m_at = 0;
    bool m_done = false;
    std::shared_ptr<const Syntax> m_syntax;
};

// The same rows read from a file in chunks of bytes, decoded in the options' encoding as
// they come (a leading UTF-8 byte-order mark dropped, as decode drops it), so that only
// about one chunk of a large file is held at a time. The file is opened at once; an
// unreadable file, and bytes that are not text in the encoding, throw decode's and the
// transfer files' BrevastolError sentences.
class FileReader {
public:
    static constexpr qsizetype defaultChunkSize = 256 * 1024;

    FileReader(const QString &path, const TransferOptions &options, qsizetype chunkSize = defaultChunkSize);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // As Reader::next.
    bool next(Row *row);
    // How many rows are left to read; reads them all.
    qsizetype count();

private:
    void readMore();

    std::unique_ptr<QFile> m_file;
    std::unique_ptr<TransferEncodings::Decoder> m_decoder;
    TransferEncoding m_encoding;
    std::shared_ptr<const Syntax> m_syntax;
    qsizetype m_chunkSize;
    QString m_text;
    qsizetype m_at = 0;
    bool m_started = false;
    // Whether the text holds the file's last character.
    bool m_textEnds = false;
    bool m_done = false;
};
QString text(const QList<Row> &rows, const TransferOptions &options);
// One of ";", ",", a tab and "|", or none.
std::optional<QString> likelyDelimiter(const QString &text);

// A leading UTF-8 byte-order mark is dropped whatever the encoding. Throws a
// BrevastolError naming the encoding when the bytes are not text in it.
QString decode(const QByteArray &bytes, TransferEncoding encoding);
// Throws a BrevastolError naming the encoding when a character has no place in it.
QByteArray encode(const QString &text, TransferEncoding encoding);

} // namespace DelimitedText

} // namespace brevastol
