/*
 * Reads XML into a tree of Element values and writes such a tree back as indented XML. Both parse
 * overloads end in parseCharacters, the one for bytes after documentText has settled the encoding;
 * there a stack of open elements becomes the tree. write and build go through writeInto, which
 * checks names and escapes values, and element turns a script object into a tree they can take.
 * Reading, writing and converting share one depth limit, and input they refuse is reported by
 * throwing a BrevastolError.
 */
#include "Transfer/Formats/XMLToolkit.h"

#include "Support/BrevastolError.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace brevastol {

namespace {

// Callers pass 0 where no position is known, for instance when decoding fails before the reader
// has started; the sentence then names no line.
[[noreturn]] void unreadable(qint64 line, const std::optional<QString> &detail)
{
    if (line >= 1)
        throw BrevastolError(QStringLiteral("This XML could not be read (line %@)."), {QString::number(line)}, detail);
    throw BrevastolError(QStringLiteral("This XML could not be read."), {}, detail);
}

// Wider than the four blanks of XML itself: U+0085, the line and paragraph separators and spaces
// such as the no-break space count too, so they vanish from both ends of an element's text.
bool isXmlTrimmed(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029
        || c.category() == QChar::Separator_Space;
}

QString trimmedText(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isXmlTrimmed(text.at(start)))
        ++start;
    while (end > start && isXmlTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The characters an entity stands for once every entity it names is expanded, counted
// without expanding anything. None for an entity that names itself, directly or not.
class EntitySizes {
public:
    explicit EntitySizes(const QXmlStreamEntityDeclarations &declarations)
    {
        for (const QXmlStreamEntityDeclaration &declaration : declarations)
            m_values.insert(declaration.name().toString(), declaration.value().toString());
    }

    // The largest expansion of any declared entity, capped just past the limit.
    qint64 largest()
    {
        qint64 result = 0;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            result = std::max(result, size(it.key()));
        return result;
    }

private:
    // Starts from the length of the value and swaps the written length of a reference for its
    // expanded one. With a as xx and b as &a;&a; that is 6 - 3 + 2 - 3 + 2 = 4. References to
    // undeclared names count as written.
    qint64 size(const QString &name)
    {
        // Without the kept sizes, thirty levels of entities that each name the one below twice
        // would take about a billion visits.
        if (const auto known = m_sizes.constFind(name); known != m_sizes.cend())
            return *known;
        // An entity met again while its own value is being measured names itself. tooLarge ends
        // the recursion and carries up to the entities that use it, so the document is refused.
        if (m_open.contains(name))
            return tooLarge;
        m_open.insert(name);
        static const QRegularExpression reference(QStringLiteral("&([^;&#\\s]+);"));
        const QString value = m_values.value(name);
        qint64 total = value.size();
        auto matches = reference.globalMatch(value);
        // Stopping at the limit, with what a reference adds capped as well, keeps the total far
        // inside the range of qint64.
        while (matches.hasNext() && total < tooLarge) {
            const auto match = matches.next();
            if (m_values.contains(match.captured(1)))
                total += size(match.captured(1)) - match.capturedLength();
        }
        m_open.remove(name);
        total = std::min(total, tooLarge);
        m_sizes.insert(name, total);
        return total;
    }

    static constexpr qint64 tooLarge = XMLToolkit::maximumEntityExpansion + 1;
    QHash<QString, QString> m_values;
    QHash<QString, qint64> m_sizes;
    QSet<QString> m_open;
};

[[noreturn]] void entitiesTooLarge()
{
    throw BrevastolError(QStringLiteral("This XML could not be read: its entities would expand it to more than %@ characters."),
                         {QString::number(XMLToolkit::maximumEntityExpansion)});
}

XMLToolkit::Element parseCharacters(const QString &text)
{
    if (trimmedText(text).isEmpty())
        unreadable(0, QStringLiteral("The document is empty."));
    QXmlStreamReader reader(text);
    // Names stay as written, prefix included, and a prefix without a declaration is no error.
    reader.setNamespaceProcessing(false);
    // Above the limit checked below, so that an oversized entity is refused with the
    // clear sentence before the reader meets it.
    reader.setEntityExpansionLimit(int(XMLToolkit::maximumEntityExpansion * 2));

    // The open elements from the root down, innermost last. An element joins its parent's children
    // when it closes, so siblings stand in document order; the one that leaves the stack empty is
    // the root.
    QList<XMLToolkit::Element> stack;
    std::optional<XMLToolkit::Element> root;
    QString collected;
    // Without entities a document gives no more characters than it holds; references may
    // add a bounded amount, never a multiple of the file that could exhaust memory.
    const qint64 characterBudget = qint64(text.size()) * 4 + XMLToolkit::maximumEntityExpansion * 16;
    qint64 characters = 0;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // The DTD comes before the first element, so an oversized entity is refused before a
            // reference in the content can expand it.
            if (EntitySizes(reader.entityDeclarations()).largest() > XMLToolkit::maximumEntityExpansion)
                entitiesTooLarge();
            break;
        case QXmlStreamReader::StartElement: {
            // Tested before the element is added, so maximumDepth levels are accepted and one more
            // is not, the same bound as in writeInto and elementAt.
            if (stack.size() >= XMLToolkit::maximumDepth) {
                throw BrevastolError(QStringLiteral("This XML could not be read: its elements are nested more than %@ levels deep."),
                                     {QString::number(XMLToolkit::maximumDepth)});
            }
            // One buffer serves the whole document and is emptied at start and end tags, so a
            // parent keeps the text behind its last child. If a holds x, then b with y, then z, b
            // gets y and a gets z.
            collected.clear();
            XMLToolkit::Element element;
            element.name = reader.qualifiedName().toString();
            // Namespace declarations count as attributes named xmlns or xmlns:prefix.
            for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations()) {
                const QString prefix = declaration.prefix().toString();
                element.attributes.insert(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                          declaration.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                // Attribute values count against the budget too, since entity references expand
                // inside them as well.
                characters += attribute.value().size();
                element.attributes.insert(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            stack.append(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters:
            // CDATA sections do not reach the tree.
            if (!reader.isCDATA()) {
                characters += reader.text().size();
                collected += reader.text();
            }
            break;
        case QXmlStreamReader::EndElement: {
            if (stack.isEmpty())
                break;
            XMLToolkit::Element element = stack.takeLast();
            element.text = trimmedText(collected);
            collected.clear();
            if (stack.isEmpty())
                root = std::move(element);
            else
                stack.last().children.append(std::move(element));
            break;
        }
        default:
            // An entity the reader does not expand, an external one, stays out of the tree.
            break;
        }
        if (characters > characterBudget)
            entitiesTooLarge();
    }
    // atEnd is also true after an error, so the loop may end with part of a tree, which is dropped
    // here. This comes before the test of root because an error can follow a complete root, such
    // as a second root element.
    if (reader.hasError()) {
        unreadable(reader.lineNumber(), reader.errorString());
    }
    if (!root)
        unreadable(0, std::nullopt);
    return *std::move(root);
}

// Text from the bytes of a document: the encoding comes from a byte-order mark, else the
// declaration, else it is UTF-8.
QString documentText(const QByteArray &bytes)
{
    const auto decoded = [&](const QByteArray &body, const char *name) {
        if (auto text = TransferEncodings::toText(body, name))
            return *std::move(text);
        unreadable(0, QStringLiteral("The document is not valid %1 text.").arg(QLatin1String(name)));
    };
    // A byte-order mark wins over the declaration, and is cut off so that it does not become the
    // first character of the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decoded(bytes.sliced(3), "UTF-8");
    // The four bytes are an opening <? in UTF-16 without a mark, so nothing is cut then. Their
    // count is given because the first zero byte would otherwise end the literal.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith(QByteArray("<\0?\0", 4)))
        return decoded(bytes.startsWith("\xFF\xFE") ? bytes.sliced(2) : bytes, "UTF-16LE");
    if (bytes.startsWith("\xFE\xFF") || bytes.startsWith(QByteArray("\0<\0?", 4)))
        return decoded(bytes.startsWith("\xFE\xFF") ? bytes.sliced(2) : bytes, "UTF-16BE");

    QByteArray name = "UTF-8";
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        static const QRegularExpression declared(QStringLiteral(R"(encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
        // Latin-1 gives one character per byte, so the search works before the encoding is known.
        // Without a closing ?> it covers the first 200 bytes.
        const auto match = declared.match(QString::fromLatin1(bytes.left(end < 0 ? 200 : end)));
        if (match.hasMatch())
            name = match.captured(1).toLatin1();
    }
    // Asked before decoding, so that an unknown name gets its own sentence and not one about
    // invalid text.
    if (!TransferEncodings::isKnownName(name))
        unreadable(0, QStringLiteral("The encoding “%1” is not known.").arg(QString::fromLatin1(name)));
    if (name.compare("UTF-8", Qt::CaseInsensitive) == 0) {
        if (auto text = TransferEncoding(TransferEncoding::utf8).toText(bytes))
            return *std::move(text);
        unreadable(0, QStringLiteral("The document is not valid UTF-8 text."));
    }
    return decoded(bytes, name.constData());
}

// The characters XML 1.0 lets a document carry. Anything else would make a file that no
// reader, ours included, takes back, so the writer refuses it instead of writing it.
bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Works on UTF-16 units: a proper pair stands for a character from U+10000 to U+10FFFF, which XML
// allows, so it is passed over whole. Half a pair on its own is reported, as a control character
// would be.
std::optional<char32_t> firstNonXmlCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || !isXmlCharacter(c.unicode()))
            return c.unicode();
    }
    return std::nullopt;
}

void requireXmlText(const QString &text)
{
    if (const auto bad = firstNonXmlCharacter(text))
        throw BrevastolError(QStringLiteral("This text holds the character %@, which XML cannot carry. Remove it, or export as CSV or JSON."),
                             {QStringLiteral("U+") + QString::number(uint(*bad), 16).toUpper().rightJustified(4, u'0')});
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':';
}

bool isNameCharacter(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'-' || c == u'.' || c == u'\u00B7' || c.isMark();
}

// A name cannot be escaped, so a bad one has to be refused or it would break the document. a1 and
// ns:a pass; 1a, a b and an empty name do not.
void requireXmlName(const QString &name)
{
    bool valid = !name.isEmpty() && isNameStart(name.at(0));
    for (qsizetype i = 1; valid && i < name.size(); ++i)
        valid = isNameCharacter(name.at(i));
    if (!valid)
        throw BrevastolError(QStringLiteral("“%@” cannot be the name of an XML element."), {name});
}

// A carriage return is written as a reference: a reader turns a raw one into a line
// feed, and the value would not come back as it was. Tabs and line feeds in attributes
// likewise, because readers turn those into spaces.
QString escaped(const QString &text, bool inAttribute = false)
{
    // A forbidden character has no written form in XML 1.0, not even as a reference, so this comes
    // first.
    requireXmlText(text);
    QString result;
    result.reserve(text.size() + 8);
    // One pass over the source, so the ampersand of an inserted reference is not escaped again:
    // a<b gives a&lt;b.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': result += QStringLiteral("&amp;"); break;
        case u'<': result += QStringLiteral("&lt;"); break;
        case u'>': result += QStringLiteral("&gt;"); break;
        case u'"': result += QStringLiteral("&quot;"); break;
        case u'\r': result += QStringLiteral("&#13;"); break;
        case u'\t':
            if (inAttribute)
                result += QStringLiteral("&#9;");
            else
                result += c;
            break;
        case u'\n':
            if (inAttribute)
                result += QStringLiteral("&#10;");
            else
                result += c;
            break;
        default: result += c;
        }
    }
    return result;
}

[[noreturn]] void needsName()
{
    throw BrevastolError(QStringLiteral("buildXML needs an object with a name, for example { name: \"order\", children: [{ name: \"number\", text: \"4711\" }] }."));
}

// Looks at the stored type and converts nothing: the number 5 from a script is refused as a name
// and passed over as text.
bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

} // namespace

// Gives a copy of the first match among the direct children, so changing it leaves this element as
// it was. Names are compared with prefix and case.
std::optional<XMLToolkit::Element> XMLToolkit::Element::child(const QString &childName) const
{
    for (const Element &element : children) {
        if (element.name == childName)
            return element;
    }
    return std::nullopt;
}

QList<XMLToolkit::Element> XMLToolkit::Element::childrenNamed(const QString &childName) const
{
    QList<Element> result;
    for (const Element &element : children) {
        if (element.name == childName)
            result.append(element);
    }
    return result;
}

// Uses the four keys that elementAt reads, so a tree within the depth limit can go through element
// and come back equal.
QVariantMap XMLToolkit::Element::asJavaScriptObject() const
{
    QVariantMap attributeMap;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        attributeMap.insert(it.key(), it.value());
    QVariantList childList;
    for (const Element &element : children)
        childList.append(element.asJavaScriptObject());
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("text"), text},
        {QStringLiteral("attributes"), attributeMap},
        {QStringLiteral("children"), childList},
    };
}

bool XMLToolkit::Element::operator==(const Element &other) const
{
    return name == other.name && text == other.text && attributes == other.attributes && children == other.children;
}

XMLToolkit::Element XMLToolkit::parse(const QByteArray &bytes)
{
    return parseCharacters(documentText(bytes));
}

// For text that is already decoded: documentText is not asked, so an encoding named in the
// declaration is not used to decode it.
XMLToolkit::Element XMLToolkit::parse(const QString &text)
{
    return parseCharacters(text);
}

namespace {

// A tree is built no deeper than a document is read: what is written can be read back,
// and a tree nested without end is refused before it runs the stack out.
void requireBuildableDepth(int level)
{
    if (level > XMLToolkit::maximumDepth) {
        throw BrevastolError(QStringLiteral("This XML could not be built: its elements are nested more than %@ levels deep."),
                             {QString::number(XMLToolkit::maximumDepth)});
    }
}

// Into one growing text: a deep tree written level by level through returned pieces
// would copy every line once per level above it.
void writeInto(QString &output, const XMLToolkit::Element &element, int indent)
{
    // indent starts at 0 for the root and levels at 1. A larger indent passed to write therefore
    // counts toward the limit.
    requireBuildableDepth(indent + 1);
    requireXmlName(element.name);
    const QString prefix(indent * 4, u' ');
    output += prefix;
    output += u'<';
    output += element.name;
    for (auto it = element.attributes.cbegin(); it != element.attributes.cend(); ++it) {
        requireXmlName(it.key());
        output += u' ';
        output += it.key();
        output += QStringLiteral("=\"");
        output += escaped(it.value(), true);
        output += u'"';
    }
    // Text is written for an element without children and left out where there are children. It
    // stands directly between the tags, because added blanks would become part of the value for
    // other readers.
    if (element.children.isEmpty()) {
        if (element.text.isEmpty()) {
            output += QStringLiteral("/>\n");
            return;
        }
        output += u'>';
        output += escaped(element.text);
        output += QStringLiteral("</");
        output += element.name;
        output += QStringLiteral(">\n");
        return;
    }
    output += QStringLiteral(">\n");
    // The line breaks and indentation around children are blanks that trimmedText removes on
    // reading, so they do not come back as text.
    for (const XMLToolkit::Element &child : element.children)
        writeInto(output, child, indent + 1);
    output += prefix;
    output += QStringLiteral("</");
    output += element.name;
    output += QStringLiteral(">\n");
}

} // namespace

QString XMLToolkit::write(const Element &element, int indent)
{
    QString output;
    writeInto(output, element, indent);
    return output;
}

// The declaration just names the encoding. The result is still text, and the caller has to turn it
// into bytes in that same encoding for the two to agree.
QString XMLToolkit::build(const Element &root, TransferEncoding encoding)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"") + encoding.xmlName() + QStringLiteral("\"?>\n")
        + write(root, 0);
}

namespace {

// `level` counts from 1 for the root.
XMLToolkit::Element elementAt(const QVariant &javaScriptValue, int level)
{
    // This holds for children too: one that is no object, or whose name is not text, throws and
    // ends the conversion of the whole tree.
    if (javaScriptValue.metaType().id() != QMetaType::QVariantMap)
        needsName();
    requireBuildableDepth(level);
    const QVariantMap object = javaScriptValue.toMap();
    const QVariant name = object.value(QStringLiteral("name"));
    if (!isText(name))
        needsName();

    XMLToolkit::Element result;
    result.name = name.toString();
    // Optional parts are passed over when missing or of another type: without a text key the
    // variant is invalid, isText is false and the element's text stays empty.
    if (const QVariant text = object.value(QStringLiteral("text")); isText(text))
        result.text = text.toString();
    if (const QVariant attributes = object.value(QStringLiteral("attributes"));
        attributes.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = attributes.toMap();
        // One value that is not text drops every attribute of the element.
        if (std::all_of(map.cbegin(), map.cend(), [](const QVariant &value) { return isText(value); })) {
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                result.attributes.insert(it.key(), it.value().toString());
        }
    }
    if (const QVariant children = object.value(QStringLiteral("children"));
        children.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant &child : children.toList())
            result.children.append(elementAt(child, level + 1));
    }
    return result;
}

} // namespace

XMLToolkit::Element XMLToolkit::element(const QVariant &javaScriptValue)
{
    // Level 1 here matches indent 0 in writeInto, so a tree that converts is not too deep for
    // build.
    return elementAt(javaScriptValue, 1);
}

} // namespace brevastol
