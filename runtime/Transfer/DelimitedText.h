#pragma once

#include "Data/TransferEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

struct TransferOptions;

// Comma-, tab- and otherwise separated text: rows of cells to text and back, the guess
// of an unknown delimiter, and bytes to text in the transfer encodings. Of the options
// only the delimiter, the text qualifier and the line ending are read.
namespace DelimitedText {

using Row = QStringList;

// Never fails: unbalanced quotes, ragged rows and stray qualifiers give cells, not errors.
// A quoted cell keeps its characters as written, carriage returns included.
QList<Row> rows(const QString &text, const TransferOptions &options);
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
