/*
 * Writes text and property accesses as JavaScript source. `member` asks `isPlainIdentifier`
 * whether a name can follow a dot and otherwise puts it in brackets as a literal made by `string`.
 */
#include "FormModel/JavaScriptLiteral.h"

#include <QSet>

namespace brevastol::JavaScriptLiteral {

// Returns the literal with its double quotes; empty text gives just the two quotes.
QString string(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // Each `continue` belongs to the for loop, so these characters skip the checks below.
        switch (u) {
        case u'"': result += QLatin1String("\\\""); continue;
        case u'\\': result += QLatin1String("\\\\"); continue;
        case u'\n': result += QLatin1String("\\n"); continue;
        case u'\r': result += QLatin1String("\\r"); continue;
        case u'\t': result += QLatin1String("\\t"); continue;
        default: break;
        }
        // Control characters are escaped, and so are U+2028 and U+2029, which older JavaScript
        // treats as line ends that break a string literal.
        bool escape = u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029;
        if (c.isHighSurrogate()) {
            // A valid pair is copied whole, and ++i steps over its second half so that it is not
            // taken for a lone one.
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                result += c;
                result += text.at(++i);
                continue;
            }
            // Half a pair has no UTF-8 form and would be lost when the source is encoded; as an
            // escape it survives.
            escape = true;
        } else if (c.isLowSurrogate()) {
            escape = true;
        }
        if (escape)
            result += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    result += QLatin1Char('"');
    return result;
}

// Accepts ASCII names only. Other letters that JavaScript allows give false, which merely leads
// `member` to use brackets.
bool isPlainIdentifier(const QString &name)
{
    static const QSet<QString> reserved{
        QStringLiteral("break"), QStringLiteral("case"), QStringLiteral("catch"), QStringLiteral("class"),
        QStringLiteral("const"), QStringLiteral("continue"), QStringLiteral("debugger"), QStringLiteral("default"),
        QStringLiteral("delete"), QStringLiteral("do"), QStringLiteral("else"), QStringLiteral("enum"),
        QStringLiteral("export"), QStringLiteral("extends"), QStringLiteral("false"), QStringLiteral("finally"),
        QStringLiteral("for"), QStringLiteral("function"), QStringLiteral("if"), QStringLiteral("import"),
        QStringLiteral("in"), QStringLiteral("instanceof"), QStringLiteral("new"), QStringLiteral("null"),
        QStringLiteral("return"), QStringLiteral("super"), QStringLiteral("switch"), QStringLiteral("this"),
        QStringLiteral("throw"), QStringLiteral("true"), QStringLiteral("try"), QStringLiteral("typeof"),
        QStringLiteral("var"), QStringLiteral("void"), QStringLiteral("while"), QStringLiteral("with"),
        QStringLiteral("yield"), QStringLiteral("let"), QStringLiteral("static"), QStringLiteral("await"),
        QStringLiteral("implements"), QStringLiteral("interface"), QStringLiteral("package"),
        QStringLiteral("private"), QStringLiteral("protected"), QStringLiteral("public")};
    // The comparison is case-sensitive: class is refused, Class passes.
    if (name.isEmpty() || reserved.contains(name))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u == u'$';
        const bool digit = u >= u'0' && u <= u'9';
        // A digit may not come first: a2 passes, 2a does not.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// With form as the object, total gives form.total and unit price gives form["unit price"]. The
// object is inserted unchanged, so it must already be a valid expression.
QString member(const QString &object, const QString &name)
{
    if (isPlainIdentifier(name))
        return object + QLatin1Char('.') + name;
    return object + QLatin1Char('[') + string(name) + QLatin1Char(']');
}

} // namespace brevastol::JavaScriptLiteral
