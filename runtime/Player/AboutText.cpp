/*
 * Turns about text into escaped HTML with a small recursive parser for inline Markdown. The text
 * is cut into trimmed paragraphs, and each gets a parser of its own, which walks the string and
 * hands special characters to a handler. A handler appends its HTML and returns the position to go
 * on from, which lies past the one it was given, so the walk always ends. Nested content is
 * rendered by the same walk over a part of the same string, so positions mean the same at each
 * depth. Addresses become links only after isFollowable() accepts them.
 */
#include "Player/AboutText.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <optional>

namespace brevastol::AboutText {

namespace {

// Nesting beyond this is shown as the characters that were typed: about texts are short,
// and a text of nothing but delimiters must not run the parser deep.
constexpr int deepestNesting = 24;

bool isAsciiPunctuation(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= 0x21 && code <= 0x2F) || (code >= 0x3A && code <= 0x40) || (code >= 0x5B && code <= 0x60)
        || (code >= 0x7B && code <= 0x7E);
}

QString escaped(const QString &text)
{
    // Escaping comes first: done after the line breaks, it would turn the inserted tags into
    // visible text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

class InlineParser {
public:
    explicit InlineParser(const QString &text) : m_text(text), m_runEnd(text.size())
    {
        // Where each run of equal characters ends, so that long runs are measured once.
        for (qsizetype index = text.size() - 1; index >= 0; --index)
            m_runEnd[index] = index + 1 < text.size() && text.at(index + 1) == text.at(index) ? m_runEnd[index + 1]
                                                                                               : index + 1;
    }

    QString render(qsizetype from, qsizetype to, int depth) const
    {
        // At depth 24 markup is still read; at 25 the range comes out as escaped text with only
        // its backslash escapes resolved.
        if (depth > deepestNesting)
            return escaped(unescapedLiterally(from, to));
        QString html;
        qsizetype at = from;
        while (at < to) {
            const QChar character = m_text.at(at);
            if (character == QLatin1Char('\\') && at + 1 < to && isAsciiPunctuation(m_text.at(at + 1))) {
                html += escaped(m_text.at(at + 1));
                at += 2;
            } else if (character == QLatin1Char('`')) {
                at = code(at, to, html);
            } else if (character == QLatin1Char('[')) {
                at = link(at, to, depth, html);
            } else if (character == QLatin1Char('<')) {
                at = autolink(at, to, html);
            } else if (isDelimiter(character)) {
                at = emphasis(at, to, depth, html);
            } else {
                html += escaped(character);
                ++at;
            }
        }
        return html;
    }

private:
    struct Closer {
        qsizetype at;
        qsizetype length;
    };

    static bool isDelimiter(QChar character)
    {
        return character == QLatin1Char('*') || character == QLatin1Char('_') || character == QLatin1Char('~');
    }

    // Positions outside the text read as a blank, so a run at the very start cannot close anything
    // and one at the very end cannot open anything.
    QChar at(qsizetype index) const
    {
        return index >= 0 && index < m_text.size() ? m_text.at(index) : QChar(u' ');
    }

    // Counts from `from` to the end of its run, cut off at `to`. Started inside a run it gives the
    // rest: from the second star of three it is 2.
    qsizetype runLength(qsizetype from, qsizetype to) const
    {
        return std::min(m_runEnd.at(from), to) - from;
    }

    // The text between the positions with its backslash escapes taken out.
    QString unescapedLiterally(qsizetype from, qsizetype to) const
    {
        QString plain;
        for (qsizetype index = from; index < to; ++index) {
            if (m_text.at(index) == QLatin1Char('\\') && index + 1 < to && isAsciiPunctuation(m_text.at(index + 1)))
                ++index;
            plain += m_text.at(index);
        }
        return plain;
    }

    // Where a code span that opens at `from` closes: a run of exactly as many backticks.
    std::optional<qsizetype> codeEnd(qsizetype from, qsizetype to) const
    {
        const qsizetype length = runLength(from, to);
        for (qsizetype index = from + length; index < to;) {
            if (m_text.at(index) != QLatin1Char('`')) {
                ++index;
                continue;
            }
            // Runs of another length are stepped over whole, so no part of them can match. In
            // `a``b` the pair at 2 is skipped and the span closes at 5.
            const qsizetype run = runLength(index, to);
            if (run == length)
                return index;
            index += run;
        }
        return std::nullopt;
    }

    qsizetype code(qsizetype from, qsizetype to, QString &html) const
    {
        const qsizetype length = runLength(from, to);
        const std::optional<qsizetype> end = codeEnd(from, to);
        if (!end) {
            // The whole run is written out at once; going on after a single backtick would let the
            // shorter rest of the run open a span.
            html += QString(length, QLatin1Char('`'));
            return from + length;
        }
        QString content = m_text.mid(from + length, *end - from - length);
        content.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // One blank on each side is dropped, which lets a span begin or end with a backtick.
        // Content made of blanks alone is kept as it is.
        if (content.size() >= 2 && content.startsWith(QLatin1Char(' ')) && content.endsWith(QLatin1Char(' '))
            && !content.trimmed().isEmpty())
            content = content.mid(1, content.size() - 2);
        html += QStringLiteral("<code>") + content.toHtmlEscaped() + QStringLiteral("</code>");
        return *end + length;
    }

    // The position after the bracket or parenthesis that closes the one at `from`,
    // skipping escapes and code spans; none when it does not close before `to`.
    std::optional<qsizetype> closing(qsizetype from, qsizetype to, QChar open, QChar close) const
    {
        // `from` must be the opening character itself, which brings the depth to 1. The result is
        // the index of the closing character: for [a[b]] it is 5, since the bracket at 4 only
        // closes the inner pair.
        int depth = 0;
        for (qsizetype index = from; index < to; ++index) {
            const QChar character = m_text.at(index);
            if (character == QLatin1Char('\\')) {
                ++index;
            } else if (character == QLatin1Char('`') && open == QLatin1Char('[')) {
                // Backticks count only in a label, where a bracket inside code must not close it.
                // The index is left on the last backtick because the loop adds one.
                if (const std::optional<qsizetype> end = codeEnd(index, to))
                    index = *end + runLength(*end, to) - 1;
                else
                    index += runLength(index, to) - 1;
            } else if (character == open) {
                ++depth;
            } else if (character == close && --depth == 0) {
                return index;
            }
        }
        return std::nullopt;
    }

    qsizetype link(qsizetype from, qsizetype to, int depth, QString &html) const
    {
        const std::optional<qsizetype> labelEnd = closing(from, to, QLatin1Char('['), QLatin1Char(']'));
        if (!labelEnd || *labelEnd + 1 >= to || m_text.at(*labelEnd + 1) != QLatin1Char('(')) {
            // Only the bracket is given up, so the caller's walk still reads the markup behind it.
            html += QLatin1Char('[');
            return from + 1;
        }
        const std::optional<qsizetype> targetEnd = closing(*labelEnd + 1, to, QLatin1Char('('), QLatin1Char(')'));
        if (!targetEnd) {
            html += QLatin1Char('[');
            return from + 1;
        }
        QString target = m_text.mid(*labelEnd + 2, *targetEnd - *labelEnd - 2).trimmed();
        if (target.startsWith(QLatin1Char('<'))) {
            const qsizetype end = target.indexOf(QLatin1Char('>'));
            // Without a closing angle bracket the target becomes empty, which isFollowable()
            // refuses, so just the label appears.
            target = end < 0 ? QString() : target.mid(1, end - 1);
        } else {
            // A title after the address is not shown anywhere.
            const qsizetype blank = target.indexOf(QRegularExpression(QStringLiteral("\\s")));
            if (blank >= 0)
                target.truncate(blank);
        }
        const QString label = render(from + 1, *labelEnd, depth + 1);
        if (isFollowable(target))
            html += QStringLiteral("<a href=\"") + target.toHtmlEscaped() + QStringLiteral("\">") + label
                    + QStringLiteral("</a>");
        else
            html += label;
        return *targetEnd + 1;
    }

    qsizetype autolink(qsizetype from, qsizetype to, QString &html) const
    {
        static const QRegularExpression address(
            QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.-]{1,31}:[^\\s<>]*|[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*)$"));
        const qsizetype end = m_text.indexOf(QLatin1Char('>'), from + 1);
        if (end < 0 || end >= to) {
            html += QStringLiteral("&lt;");
            return from + 1;
        }
        const QString inside = m_text.mid(from + 1, end - from - 1);
        if (!address.match(inside).hasMatch()) {
            html += QStringLiteral("&lt;");
            return from + 1;
        }
        // The mail form of the pattern admits no colon, so a colon means that a scheme is already
        // there.
        const QString target = inside.contains(QLatin1Char(':')) ? inside : QStringLiteral("mailto:") + inside;
        if (isFollowable(target))
            html += QStringLiteral("<a href=\"") + target.toHtmlEscaped() + QStringLiteral("\">") + inside.toHtmlEscaped()
                    + QStringLiteral("</a>");
        else
            html += inside.toHtmlEscaped();
        return end + 1;
    }

    // A run of delimiters can open when a character that is not blank follows it, and
    // close when one that is not blank comes before it; an underscore inside a word
    // (snake_case) does neither.
    bool canOpen(qsizetype run, qsizetype length) const
    {
        const QChar next = at(run + length);
        if (next.isSpace())
            return false;
        return m_text.at(run) != QLatin1Char('_') || !at(run - 1).isLetterOrNumber();
    }

    bool canClose(qsizetype run, qsizetype length) const
    {
        if (at(run - 1).isSpace())
            return false;
        return m_text.at(run) != QLatin1Char('_') || !at(run + length).isLetterOrNumber();
    }

    // The delimiters that close `length` delimiters opened just before `from`. Runs that
    // open something of their own on the way are matched first, so inner spans close
    // before outer ones.
    std::optional<Closer> closer(QChar delimiter, qsizetype length, qsizetype from, qsizetype to, int depth) const
    {
        if (depth > deepestNesting)
            return std::nullopt;
        // Each opening is looked for once: openers that nothing closes would otherwise
        // send every level of nesting over the rest of the text again.
        const std::pair<qsizetype, qsizetype> key(from, length);
        // The delimiter is not part of the key because it is the character just before `from`.
        if (const auto known = m_closers.constFind(key); known != m_closers.constEnd())
            return *known;
        const std::optional<Closer> found = searchCloser(delimiter, length, from, to, depth);
        m_closers.insert(key, found);
        return found;
    }

    // Traced on ***a*** for length 2 from position 2: the star at 2 opens a span of one, which
    // closes at 4 with one star of the run, and the search goes on at 5, where the remaining two
    // match exactly. The result is 5 with length 2: bold around italic.
    std::optional<Closer> searchCloser(QChar delimiter, qsizetype length, qsizetype from, qsizetype to,
                                       int depth) const
    {
        qsizetype index = from;
        while (index < to) {
            const QChar character = m_text.at(index);
            if (character == QLatin1Char('\\')) {
                index += 2;
                continue;
            }
            if (character == QLatin1Char('`')) {
                const std::optional<qsizetype> end = codeEnd(index, to);
                index = end ? *end + runLength(*end, to) : index + runLength(index, to);
                continue;
            }
            if (character != delimiter) {
                ++index;
                continue;
            }
            const qsizetype run = runLength(index, to);
            // A run directly at `from` would enclose nothing, so it cannot close.
            const bool closes = index > from && canClose(index, run);
            if (closes && run == length)
                return Closer{index, length};
            if (canOpen(index, run) && delimiter != QLatin1Char('~')) {
                const qsizetype inner = std::min<qsizetype>(run, 2);
                // In *a**b**c* the pair at 2 could close the single star, but it opens a span that
                // ends at 5, so the search resumes at 7 and finds the star at 8.
                if (const std::optional<Closer> nested = closer(delimiter, inner, index + inner, to, depth + 1)) {
                    index = nested->at + nested->length;
                    continue;
                }
            }
            // Reached when the run opens nothing that closes: its first `length` delimiters are
            // taken and the rest is left for whatever follows.
            if (closes && run > length)
                return Closer{index, length};
            index += run;
        }
        return std::nullopt;
    }

    qsizetype emphasis(qsizetype from, qsizetype to, int depth, QString &html) const
    {
        const QChar delimiter = m_text.at(from);
        const qsizetype run = runLength(from, to);
        QList<qsizetype> lengths;
        if (delimiter == QLatin1Char('~')) {
            if (run != 2) {
                html += QString(run, delimiter);
                return from + run;
            }
            lengths = {2};
        } else {
            lengths = run >= 2 ? QList<qsizetype>{2, 1} : QList<qsizetype>{1};
        }
        if (!canOpen(from, run)) {
            // No part of the run opens anything either.
            html += QString(run, delimiter);
            return from + run;
        }
        for (const qsizetype length : std::as_const(lengths)) {
            const std::optional<Closer> end = closer(delimiter, length, from + length, to, depth + 1);
            if (!end)
                continue;
            const QString inner = render(from + length, end->at, depth + 1);
            const char *tag = delimiter == QLatin1Char('~') ? "s" : length == 2 ? "b" : "i";
            // Both values go in with one arg() call, so a %1 in the text itself is not taken for a
            // placeholder.
            html += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), inner);
            return end->at + end->length;
        }
        // Delimiters that match nothing are the characters they are.
        html += delimiter;
        // Just one delimiter is given up, so the rest of the run gets its own try: **a* comes out
        // as a star followed by an italic a.
        return from + 1;
    }

    // Not a copy: the string must outlive the parser and stay unchanged, since the two members
    // below hold positions in it.
    const QString &m_text;
    // For each index, the position just after its run of equal characters: **a gives 2, 2, 3.
    QList<qsizetype> m_runEnd;
    // Mutable because the const search methods fill it while rendering. Failed searches are kept
    // too.
    mutable QHash<std::pair<qsizetype, qsizetype>, std::optional<Closer>> m_closers;
};

} // namespace

QString inlineHtml(const QString &markdown)
{
    return InlineParser(markdown).render(0, markdown.size(), 0);
}

QStringList paragraphs(const QString &text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList result;
    // Of three line breaks in a row, one is left for trimming to remove. A line holding only
    // spaces does not separate paragraphs, as the two breaks must be adjacent.
    for (const QString &piece : unified.split(QStringLiteral("\n\n"))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            result.append(inlineHtml(trimmed));
    }
    return result;
}

bool isFollowable(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail address has no host, so its path is what must be there. A relative address has an
    // empty scheme and is refused below.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace brevastol::AboutText
