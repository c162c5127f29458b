/*
 * Turns free labels into camel-case names by splitting them into user-perceived characters,
 * keeping letters and numbers, and joining the words. A fallback word replaces a label with
 * nothing usable, and a letter goes in front of a leading number, before the opening capitals are
 * lowered. Field names are then also kept clear of system names and of the names already taken.
 * Table names get no such check, so a caller needing a unique one must see to it.
 */
#include "Transfer/SafeName.h"

#include "Schema/Schema.h"

#include <QTextBoundaryFinder>

namespace brevastol {

namespace {

// User-perceived characters, so that a letter with combining marks stays one piece.
QStringList graphemes(const QString &text)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The end of the text is a boundary too, so the last piece is included before -1 ends the
    // loop; empty text gives no pieces.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        pieces.append(text.mid(start, end - start));
        start = end;
    }
    return pieces;
}

bool isLetterOrNumber(const QString &grapheme)
{
    if (grapheme.isEmpty())
        return false;
    // Only the first code point decides, so a letter followed by a combining accent counts as a
    // letter.
    const char32_t first = grapheme.toUcs4().value(0);
    return QChar::isLetterOrNumber(first);
}

QString joinedWords(const QString &label)
{
    QString result;
    bool breakPending = false;
    for (const QString &piece : graphemes(label)) {
        if (isLetterOrNumber(piece)) {
            // Any run of other characters counts as one word break, and leading ones are ignored:
            // " order - no. 2" becomes "orderNo2".
            result += breakPending ? piece.toUpper() : piece;
            breakPending = false;
        } else if (!result.isEmpty()) {
            breakPending = true;
        }
    }
    return result;
}

bool startsWithNumber(const QString &text)
{
    return !text.isEmpty() && QChar::isNumber(text.toUcs4().value(0));
}

} // namespace

QString SafeName::startingLowercase(const QString &text)
{
    const QStringList pieces = graphemes(text);
    const qsizetype n = pieces.size();
    qsizetype k = 0;
    while (k < n && QChar::isUpper(pieces.at(k).toUcs4().value(0)))
        ++k;
    if (k > 1) {
        // The last capital of the run begins the next word, so it is kept: "URLString" counts
        // four, steps back to three and gives "urlString". "ID" is capitals to the end and becomes
        // "id".
        if (k < n)
            --k;
        QString result;
        for (qsizetype i = 0; i < n; ++i)
            result += i < k ? pieces.at(i).toLower() : pieces.at(i);
        return result;
    }
    if (n == 0)
        return text;
    return pieces.first().toLower() + pieces.mid(1).join(QString());
}

QString SafeName::field(const QString &label, const QStringList &taken)
{
    QString name = joinedWords(label);
    if (name.isEmpty())
        name = QStringLiteral("field");
    if (startsWithNumber(name))
        name.prepend(u'f');
    name = startingLowercase(name);
    // This has to follow the lowering, since the comparison is exact and needs the final spelling.
    if (Schema::systemFieldNames().contains(name))
        name += QStringLiteral("Value");
    // Column names differing only in case are one column to the database.
    if (!taken.contains(name, Qt::CaseInsensitive))
        return name;
    // Numbering starts at 2: with "name" and "name2" taken, a further "Name" becomes "name3".
    for (int number = 2;; ++number) {
        const QString candidate = name + QString::number(number);
        if (!taken.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

QString SafeName::table(const QString &label)
{
    QString name = joinedWords(label);
    if (name.isEmpty())
        name = QStringLiteral("imported");
    if (startsWithNumber(name))
        name.prepend(u't');
    return startingLowercase(name);
}

} // namespace brevastol
