/*
 * Turns the raw characters between a script literal's quotes into the text the running script
 * would hold, and supplies the ordering used for keys. value() walks the body once, and its
 * helpers read hexadecimal digits and append code points. A malformed hexadecimal or Unicode
 * escape raises no error: the backslash is dropped and the rest stays as plain text.
 */
#include "Translations/ScriptLiteral.h"

namespace brevastol::ScriptLiteral {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads `count` hexadecimal digits from `at`; -1 when they are not all there.
qint64 hexNumber(const QString &text, qsizetype at, qsizetype count)
{
    // “41” gives 4 * 16 + 1 = 65. Callers ask for at most 8 digits, which fit in 64 bits, so a
    // real number cannot be mistaken for -1.
    if (at + count > text.size())
        return -1;
    qint64 number = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            return -1;
        number = number * 16 + digit;
    }
    return number;
}

bool isOctal(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('7'); }

// Code points above U+FFFF need two UTF-16 units: U+1F600 becomes D83D DE00. Smaller ones fit in
// one.
void appendCodePoint(QString &out, char32_t codePoint)
{
    if (codePoint > 0xFFFF) {
        const char32_t pair[] = {codePoint};
        out += QString::fromUcs4(pair, 1);
    } else {
        out += QChar(static_cast<char16_t>(codePoint));
    }
}

} // namespace

QString value(const QString &body)
{
    QString out;
    out.reserve(body.size());
    const qsizetype size = body.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = body.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= size) {
            out += c;
            continue;
        }
        // From here on, i rests on the last character an escape has used up, and the loop's own
        // step moves past it.
        const QChar next = body.at(++i);
        switch (next.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'b': out += QLatin1Char('\b'); break;
        case 'f': out += QLatin1Char('\f'); break;
        case 'v': out += QLatin1Char('\v'); break;
        case '\n':
        case 0x2028:
        case 0x2029:
            break; // a line continuation adds nothing
        case '\r':
            // A carriage return with its line feed is one line break. Without this step the line
            // feed would end up in the text.
            if (i + 1 < size && body.at(i + 1) == QLatin1Char('\n'))
                ++i;
            break;
        case 'x': {
            // “\x41” gives “A”, while “\xZ1” gives “xZ1”.
            const qint64 number = hexNumber(body, i + 1, 2);
            if (number < 0) {
                out += next;
            } else {
                out += QChar(static_cast<char16_t>(number));
                i += 2;
            }
            break;
        }
        case 'u': {
            if (i + 1 < size && body.at(i + 1) == QLatin1Char('{')) {
                const qsizetype close = body.indexOf(QLatin1Char('}'), i + 2);
                // Needs one to eight characters between the braces; a missing brace gives -1 from
                // indexOf() and fails the first test.
                const qint64 number = close > i + 2 && close - (i + 2) <= 8 ? hexNumber(body, i + 2, close - (i + 2)) : -1;
                if (number >= 0 && number <= 0x10FFFF) {
                    appendCodePoint(out, static_cast<char32_t>(number));
                    i = close;
                } else {
                    out += next;
                }
                break;
            }
            const qint64 number = hexNumber(body, i + 1, 4);
            if (number < 0) {
                out += next;
            } else {
                out += QChar(static_cast<char16_t>(number));
                i += 4;
            }
            break;
        }
        default:
            if (isOctal(next)) {
                // Old-style octal: up to three digits while the value stays below 256.
                int number = next.unicode() - '0';
                // A first digit up to 3 allows three digits, so “\377” is 255. From 4 on it allows
                // two, so “\400” is character 32 followed by a plain “0”.
                const int maxDigits = number <= 3 ? 3 : 2;
                int digits = 1;
                while (digits < maxDigits && i + 1 < size && isOctal(body.at(i + 1))) {
                    number = number * 8 + (body.at(++i).unicode() - '0');
                    ++digits;
                }
                out += QChar(static_cast<char16_t>(number));
            } else {
                out += next;
            }
        }
    }
    return out;
}

bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Surrogates stand for code points above every other unit, so move them up.
        const auto rank = [](char16_t unit) -> char32_t {
            // D800–DFFF moves to F800–FFFF, and E000–FFFF to D800–F7FF. U+FFFD then ranks F7FD and
            // sorts before U+1F600, whose first unit ranks F83D.
            if (unit >= 0xD800 && unit < 0xE000)
                return char32_t(unit) + 0x2000;
            if (unit >= 0xE000)
                return char32_t(unit) - 0x800;
            return unit;
        };
        return rank(x) < rank(y);
    }
    // When one text begins with the other, the shorter comes first; equal texts give false, as
    // std::sort requires.
    return a.size() < b.size();
}

} // namespace brevastol::ScriptLiteral
