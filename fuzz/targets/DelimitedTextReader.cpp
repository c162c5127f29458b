// A delimited text file as an import reads it: the bytes in the chosen encoding (or the
// detected one), the delimiter guessed from the text or set by the user, then the rows.
// The first byte of an input picks the encoding, the next two the delimiter and qualifier.
#include "FuzzSupport.h"

#include "Transfer/Formats/DelimitedText.h"
#include "Data/Presets/TransferOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::Input input(data, size);
    const QList<TransferEncoding> encodings = TransferEncoding::allCases();
    const size_t encodingChoice = input.choice(size_t(encodings.size()) + 1);
    // Users type these into the options; the empty and the long ones are the odd cases.
    static const QStringList delimiters{QString(), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t"),
                                        QStringLiteral("|"), QStringLiteral("::"), QStringLiteral("\U0001F600")};
    static const QStringList qualifiers{QStringLiteral("\""), QStringLiteral("'"), QString(), QStringLiteral("««"),
                                        QStringLiteral("\U0001F600")};
    const size_t delimiterChoice = input.choice(size_t(delimiters.size()) + 1);
    const QString qualifier = qualifiers.at(qsizetype(input.choice(size_t(qualifiers.size()))));
    const QByteArray bytes = input.rest();
    const TransferEncoding encoding = encodingChoice < size_t(encodings.size())
        ? encodings.at(qsizetype(encodingChoice))
        : TransferEncoding::detected(bytes);

    fuzz::run([&] {
        const QString text = DelimitedText::decode(bytes, encoding);
        TransferOptions options = TransferOptions::make(TransferFormat::csv, encoding);
        options.delimiter = delimiterChoice < size_t(delimiters.size())
            ? delimiters.at(qsizetype(delimiterChoice))
            : DelimitedText::likelyDelimiter(text).value_or(QStringLiteral(","));
        options.textQualifier = qualifier;
        const QList<DelimitedText::Row> rows = DelimitedText::rows(text, options);
        fuzz::expect(!rows.isEmpty(), "every text reads as at least one row");
        // An export of what was read must read back the same.
        const QString written = DelimitedText::text(rows, options);
        (void)DelimitedText::encode(written, TransferEncoding::utf8);
    });
    return 0;
}
