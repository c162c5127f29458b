/*
 * Checks that XML turns into a tree of elements and back into text, and that script objects turn
 * into the same tree. Elements compare by value, so tests state the expected tree with leaf() and
 * compare it whole. Failures are caught by small helpers that return the error or its message,
 * with "(read)" or "(built)" standing for no failure at all. Reading, writing and converting share
 * one depth limit, maximumDepth, and the later tests hold the three to the same edge.
 */
#include "Support/BrevastolError.h"
#include "TestSupport.h"
#include "Transfer/Formats/DelimitedText.h"
#include "Transfer/Formats/XMLToolkit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brevastol;
using Element = XMLToolkit::Element;

namespace {

// Hands over raw bytes and not decoded text, so the encoding declaration inside the document
// counts. The bytes end at the first zero byte of the literal.
Element parseXml(const char *text)
{
    return XMLToolkit::parse(QByteArray(text));
}

// Gives back the error so that a test can check both its message and its detail. If parsing
// succeeds the result says "(read)", which fails a comparison with an expected message and lets a
// test demand just any failure.
BrevastolError xmlFailureOf(const QByteArray &bytes)
{
    try {
        XMLToolkit::parse(bytes);
    } catch (const BrevastolError &error) {
        return error;
    }
    return BrevastolError(QStringLiteral("(read)"));
}

// An element without children. Name and text are read as UTF-8, so literals such as "<é>" work
// whatever the encoding under test.
Element leaf(const char *name, const char *text = "", QMap<QString, QString> attributes = {})
{
    return Element{QString::fromUtf8(name), QString::fromUtf8(text), std::move(attributes), {}};
}

} // namespace

TEST(XMLToolkitTest, ReadsTextAttributesAndNamesAsWritten)
{
    // White space around the text is trimmed, and text of nothing but white space becomes empty.
    EXPECT_EQ(parseXml("<a> x </a>"), leaf("a", "x"));
    EXPECT_EQ(parseXml("<a>\n\t \n</a>"), leaf("a"));
    // A child starts the text afresh: "one" before <b/> is lost and only "two" after it is kept.
    const Element mixed = parseXml("<a>one<b/>two</a>");
    EXPECT_EQ(mixed, (Element{QStringLiteral("a"), QStringLiteral("two"), {}, {leaf("b")}}));
    // A CDATA section adds nothing to the text, not even a break: the pieces around it join to
    // "xy".
    EXPECT_EQ(parseXml("<a>x<![CDATA[hidden <b>]]>y</a>"), leaf("a", "xy"));
    EXPECT_EQ(parseXml("<a t=\"1 &amp; 2\">&lt;&#233;&gt; &quot;q&quot; &apos;</a>"),
              leaf("a", "<é> \"q\" '", {{QStringLiteral("t"), QStringLiteral("1 & 2")}}));
    // No namespace processing: prefixes stay in the names, declarations are attributes.
    const Element spaced = parseXml("<fm:ROWS xmlns=\"urn:default\" xmlns:fm=\"urn:fm\"><fm:ROW fm:id=\"7\">r</fm:ROW></fm:ROWS>");
    EXPECT_EQ(spaced.name, QStringLiteral("fm:ROWS"));
    EXPECT_EQ(spaced.attributes,
              (QMap<QString, QString>{{QStringLiteral("xmlns"), QStringLiteral("urn:default")},
                                      {QStringLiteral("xmlns:fm"), QStringLiteral("urn:fm")}}));
    EXPECT_EQ(spaced.children, (QList<Element>{leaf("fm:ROW", "r", {{QStringLiteral("fm:id"), QStringLiteral("7")}})}));
    // Comments, processing instructions and the document type stay out of the tree.
    EXPECT_EQ(parseXml("<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<!-- c --><a><?pi x?>v<!-- d --></a>"), leaf("a", "v"));

    // child() gives the first match only and childrenNamed() gives all in document order. Names
    // are compared with case, so "X" finds nothing.
    const Element list = parseXml("<r><x>1</x><y/><x>2</x></r>");
    EXPECT_EQ(list.child(QStringLiteral("x")), leaf("x", "1"));
    EXPECT_FALSE(list.child(QStringLiteral("X")));
    EXPECT_EQ(list.childrenNamed(QStringLiteral("x")), (QList<Element>{leaf("x", "1"), leaf("x", "2")}));
    EXPECT_TRUE(list.childrenNamed(QStringLiteral("z")).isEmpty());
}

TEST(XMLToolkitTest, ReadsEverySupportedEncodingDeclaration)
{
    // Both accented letters must exist in every encoding the loop goes through, or the tree could
    // not come back equal.
    const QString text = QStringLiteral("Zoë");
    for (TransferEncoding encoding : TransferEncoding::allCases()) {
        const Element root{QStringLiteral("name"), text, {{QStringLiteral("a"), QStringLiteral("é")}}, {}};
        const QString document = XMLToolkit::build(root, encoding);
        EXPECT_TRUE(document.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"") + encoding.xmlName() + u'"'));
        // build() returns text whose declaration merely names the encoding; the bytes are made
        // here. Both calls must be given the same encoding, or the declaration would lie about the
        // bytes.
        const QByteArray bytes = DelimitedText::encode(document, encoding);
        EXPECT_EQ(XMLToolkit::parse(bytes), root) << encoding.rawValue().toStdString();
    }
    // The declared encoding, not UTF-8, decides how the bytes read.
    EXPECT_EQ(parseXml("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><p>\xA4</p>").text, QStringLiteral("€"));
    // Byte B3 is ł in windows-1250 but ³ in Latin-1, so ignoring the declaration would show. This
    // one also has its declaration in single quotes.
    EXPECT_EQ(parseXml("<?xml version='1.0' encoding='windows-1250'?><p>\xB3</p>").text, QStringLiteral("ł"));
    EXPECT_EQ(parseXml("<?xml version=\"1.0\" encoding=\"macintosh\"?><p>\xDB</p>").text, QStringLiteral("€"));
    // A document passed as QString is already decoded, so its declaration is not applied;
    // ISO-8859-1 has no euro sign at all.
    EXPECT_EQ(XMLToolkit::parse(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p>€</p>")).text, QStringLiteral("€"));

    // The message stays general and the name of the unknown encoding goes into the technical
    // detail.
    const BrevastolError unknown = xmlFailureOf("<?xml version=\"1.0\" encoding=\"klingon-7\"?><p/>");
    EXPECT_EQ(unknown.englishMessage(), QStringLiteral("This XML could not be read."));
    EXPECT_TRUE(unknown.technicalDetail() && unknown.technicalDetail()->contains(QStringLiteral("klingon-7")));
    // Without a declaration the bytes are read as UTF-8. There E9 opens a three-byte sequence,
    // which the following "<" cannot continue.
    EXPECT_EQ(xmlFailureOf("<p>\xE9</p>").englishMessage(), QStringLiteral("This XML could not be read."));
}

TEST(XMLToolkitTest, RefusesDocumentsItCannotReadWithTheirLine)
{
    const struct {
        const char *document;
        const char *message;
    } cases[] = {
        {"", "This XML could not be read."},
        {"just text", "This XML could not be read (line 1)."},
        {"<a>\n<b>\n</a>", "This XML could not be read (line 3)."},
        {"<a/><b/>", "This XML could not be read (line 1)."},
        {"<a>&undeclared;</a>", "This XML could not be read (line 1)."},
    };
    for (const auto &c : cases) {
        const BrevastolError error = xmlFailureOf(QByteArray(c.document));
        EXPECT_EQ(error.englishMessage(), QString::fromUtf8(c.message)) << c.document;
        if (qstrlen(c.document) > 0) {
            EXPECT_TRUE(error.technicalDetail()) << c.document;
        }
    }
}

TEST(XMLToolkitTest, RefusesEntityBombsAndDeepNestingAndLoadsNoExternalEntity)
{
    // Each entity repeats the one before it ten times, so lol9 would be a thousand million copies
    // of three letters. The limit of 65536 characters is already passed at lol5, with 300000.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
        " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
        " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
        " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
        " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
        " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
        " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
        "]>\n<lolz>&lol9;</lolz>\n";
    const QString tooMuch = QStringLiteral("This XML could not be read: its entities would expand it to more than 65536 characters.");
    EXPECT_EQ(xmlFailureOf(laughs).englishMessage(), tooMuch);

    // Many references to an entity of allowed size add up too.
    QByteArray wide = "<!DOCTYPE r [<!ENTITY big \"" + QByteArray(60000, 'x') + "\">]><r>";
    // One reference brings 60000 characters, just under the limit, and the second makes 120000. A
    // limit checked per entity would let all hundred through.
    for (int i = 0; i < 100; ++i)
        wide += "&big;";
    wide += "</r>";
    EXPECT_EQ(xmlFailureOf(wide).englishMessage(), tooMuch);

    // The two entities refer to each other and would never finish expanding. Only a failure is
    // demanded here, not its wording.
    const QByteArray cycle = "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>";
    EXPECT_NE(xmlFailureOf(cycle).englishMessage(), QStringLiteral("(read)"));

    // A small internal entity is ordinary XML and reads.
    EXPECT_EQ(parseXml("<!DOCTYPE r [<!ENTITY co \"Brevastol Ltd\">]><r>&co;</r>").text, QStringLiteral("Brevastol Ltd"));

    // An external entity is never fetched: it contributes nothing.
    test::TemporaryFolder folder;
    // The file really exists, so text missing from the result cannot be explained by a wrong path.
    folder.writeFile(QStringLiteral("secret.txt"), "top secret");
    const QByteArray external = "<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + folder.filePath(QStringLiteral("secret.txt")).toUtf8()
        + "\">]><r>a&s;b</r>";
    // Both outcomes are accepted: reading the document without the file's content, or refusing it.
    // What must not happen is that the content turns up in the text.
    try {
        EXPECT_FALSE(XMLToolkit::parse(external).text.contains(QStringLiteral("secret")));
    } catch (const BrevastolError &error) {
        EXPECT_TRUE(error.englishMessage().startsWith(QStringLiteral("This XML could not be read")));
    }

    QByteArray deep;
    // The root counts as the first level. 256 nested elements are therefore read, and the extra
    // <d> put around them below makes 257 and is refused.
    for (int i = 0; i < XMLToolkit::maximumDepth; ++i)
        deep += "<d>";
    QByteArray deepEnd;
    for (int i = 0; i < XMLToolkit::maximumDepth; ++i)
        deepEnd += "</d>";
    EXPECT_NO_THROW(XMLToolkit::parse(deep + deepEnd));
    EXPECT_EQ(xmlFailureOf("<d>" + deep + deepEnd + "</d>").englishMessage(),
              QStringLiteral("This XML could not be read: its elements are nested more than 256 levels deep."));
    QByteArray abyss;
    // None of these elements is closed, yet the message is about depth. The limit has to act while
    // the tags are being read, long before the missing ends are noticed.
    for (int i = 0; i < 200000; ++i)
        abyss += "<d>";
    EXPECT_EQ(xmlFailureOf(abyss).englishMessage(),
              QStringLiteral("This XML could not be read: its elements are nested more than 256 levels deep."));
}

TEST(XMLToolkitTest, WritesIndentedSortedAndEscaped)
{
    // Covers the rules of writing together: an element with children loses its own text,
    // attributes come in code order with "B" before "a" and "b", each level is indented by four
    // spaces, and an element without content is written in short form. Apostrophes stay as they
    // are because attributes stand in double quotes.
    const Element root{QStringLiteral("orders"), QStringLiteral("dropped because of children"), {},
                       {Element{QStringLiteral("order"), {}, {{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("B"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("x & <y> \"z\" 'w'")}},
                                {leaf("number", "4711"), leaf("empty")}},
                        leaf("note", "a & b < c > d \"e\" 'f'")}};
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<orders>\n"
        "    <order B=\"1\" a=\"x &amp; &lt;y&gt; &quot;z&quot; 'w'\" b=\"2\">\n"
        "        <number>4711</number>\n"
        "        <empty/>\n"
        "    </order>\n"
        "    <note>a &amp; b &lt; c &gt; d &quot;e&quot; 'f'</note>\n"
        "</orders>\n");
    // The byte order mark is not part of the text, and the declaration says plain UTF-8. That is
    // why building with utf8 further down must give the identical string.
    const QString document = XMLToolkit::build(root, TransferEncoding::utf8WithBOM);
    EXPECT_EQ(document, expected);
    // Text that looks like an entity is still text, so its ampersand is escaped again. The second
    // argument is the level: 1 gives four spaces, and write() puts no declaration in front.
    EXPECT_EQ(XMLToolkit::write(leaf("x", "&amp;"), 1), QStringLiteral("    <x>&amp;amp;</x>\n"));

    // Reading what was written and writing it again gives the same text.
    const Element again = XMLToolkit::parse(document);
    // The texts are compared and not the trees, because the root's own text was dropped in writing
    // and the tree read back lacks it.
    EXPECT_EQ(XMLToolkit::build(again, TransferEncoding::utf8), document);
    EXPECT_EQ(again.children.first().attributes.value(QStringLiteral("a")), QStringLiteral("x & <y> \"z\" 'w'"));
}

TEST(XMLToolkitTest, ConvertsToAndFromTheScriptForm)
{
    // An element with only a name still carries all four keys, so a script can read them without
    // asking whether they exist.
    const QVariantMap form = leaf("order").asJavaScriptObject();
    EXPECT_EQ(form, (QVariantMap{{QStringLiteral("name"), QStringLiteral("order")},
                                 {QStringLiteral("text"), QString()},
                                 {QStringLiteral("attributes"), QVariantMap()},
                                 {QStringLiteral("children"), QVariantList()}}));
    const Element tree{QStringLiteral("order"), {}, {{QStringLiteral("id"), QStringLiteral("7")}}, {leaf("number", "4711")}};
    EXPECT_EQ(XMLToolkit::element(tree.asJavaScriptObject()), tree);

    // Apart from the name, values of the wrong kind are passed over without an error. The number
    // as text is not converted, one attribute that is not a string discards the whole set
    // including "a", and unknown keys are ignored.
    QVariantMap loose{{QStringLiteral("name"), QStringLiteral("n")},
                      {QStringLiteral("text"), 4711.0},
                      {QStringLiteral("attributes"), QVariantMap{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), 1.0}}},
                      {QStringLiteral("children"), QStringLiteral("not a list")},
                      {QStringLiteral("other"), true}};
    EXPECT_EQ(XMLToolkit::element(loose), leaf("n"));
    // An empty string counts as a name; only a missing name or one that is not a string is
    // refused.
    EXPECT_EQ(XMLToolkit::element(QVariantMap{{QStringLiteral("name"), QString()}}), leaf(""));

    const QString needsName = QStringLiteral(
        "buildXML needs an object with a name, for example { name: \"order\", children: [{ name: \"number\", text: \"4711\" }] }.");
    // The outer object is fine and only its child has a number as name, so the check must be made
    // at every level.
    const QVariant badChild = QVariantMap{{QStringLiteral("name"), QStringLiteral("ok")},
                                          {QStringLiteral("children"), QVariantList{QVariantMap{{QStringLiteral("name"), 3.0}}}}};
    for (const QVariant &bad : {QVariant(), QVariant(QStringLiteral("order")), QVariant(QVariantMap{}),
                                QVariant(QVariantMap{{QStringLiteral("name"), 1.0}}), badChild}) {
        try {
            XMLToolkit::element(bad);
            // Recorded as a failure without leaving the loop, so the remaining values are still
            // tried.
            ADD_FAILURE() << "converted a value without a name";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), needsName);
        }
    }
}

// The deepest tree the reader takes is written out in one pass and reads back as written;
// writing it once took seconds, each level copying all the lines below it.
TEST(XMLToolkitTest, TheDeepestTreeAllowedWritesAndReadsBackAsWritten)
{
    QByteArray document;
    for (int i = 0; i < XMLToolkit::maximumDepth; ++i)
        document += "<a>";
    document += "x &amp; y";
    for (int i = 0; i < XMLToolkit::maximumDepth; ++i)
        document += "</a>";
    const Element root = XMLToolkit::parse(document);
    const QString written = XMLToolkit::write(root, 0);
    const QStringList lines = written.split(u'\n');
    // With 256 levels there are 255 opening lines, one line for the innermost element, 255 closing
    // lines and the empty piece after the last newline: 512 in all.
    ASSERT_EQ(lines.size(), 2 * XMLToolkit::maximumDepth);
    // The innermost element is at index 255, behind 255 opening lines, and is indented by 4 × 255
    // = 1020 spaces.
    EXPECT_EQ(lines.at(XMLToolkit::maximumDepth - 1),
              QString(4 * (XMLToolkit::maximumDepth - 1), u' ') + QStringLiteral("<a>x &amp; y</a>"));
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(XMLToolkit::parse(written), root);
    EXPECT_EQ(XMLToolkit::write(XMLToolkit::parse(written), 0), written);
}

namespace {

// A script object nested as deep as asked, each level one child of the one above.
QVariant nestedObject(int depth)
{
    // Built from the innermost object outwards, so no recursion is needed even for 200000 levels.
    // The loop starts at 1 because this first object is already one level.
    QVariant value = QVariantMap{{QStringLiteral("name"), QStringLiteral("d")}};
    for (int level = 1; level < depth; ++level)
        value = QVariantMap{{QStringLiteral("name"), QStringLiteral("d")}, {QStringLiteral("children"), QVariantList{value}}};
    return value;
}

// Taken apart from the top, so that freeing it does not recurse once per level.
void dismantle(QVariant &&value)
{
    // Qt containers share their data, so the order matters: each holder is cleared before the next
    // level is taken, leaving a single owner at every step. The innermost object has no children,
    // value(0) then gives an invalid variant, and the loop ends.
    while (value.metaType().id() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        value.clear();
        QVariantList children = map.value(QStringLiteral("children")).toList();
        map.clear();
        value = children.value(0);
        children.clear();
    }
}

// The counterpart of nestedObject for the element tree, with the same way of counting: depth 1 is
// a single element.
Element nestedElement(int depth)
{
    Element root = leaf("d");
    for (int level = 1; level < depth; ++level)
        root = Element{QStringLiteral("d"), {}, {}, {std::move(root)}};
    return root;
}

// Takes the work as a function so that element(), build() and write() can all be tried in the same
// way. "(built)" means that nothing was thrown.
QString buildFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(built)");
}

const QString tooDeepToBuild =
    QStringLiteral("This XML could not be built: its elements are nested more than 256 levels deep.");

} // namespace

// Building takes no deeper tree than reading does, and refuses one with a sentence instead
// of following it down until the stack runs out.
TEST(XMLToolkitTest, BuildingRefusesTreesDeeperThanReadingTakes)
{
    // The deepest tree allowed must pass through the converter, the writer and the reader alike;
    // one level more is refused on the next check.
    const QVariant deepest = nestedObject(XMLToolkit::maximumDepth);
    const Element built = XMLToolkit::element(deepest);
    EXPECT_EQ(XMLToolkit::parse(XMLToolkit::build(built, TransferEncoding::utf8)), built);
    EXPECT_EQ(buildFailure([] { XMLToolkit::element(nestedObject(XMLToolkit::maximumDepth + 1)); }), tooDeepToBuild);

    // Kept in a variable and not passed as a temporary, because it has to be taken apart
    // afterwards. Left to its destructor, it would be freed by one nested call per level.
    QVariant abyss = nestedObject(200000);
    EXPECT_EQ(buildFailure([&] { XMLToolkit::element(abyss); }), tooDeepToBuild);
    dismantle(std::move(abyss));

    EXPECT_EQ(buildFailure([] { XMLToolkit::build(nestedElement(XMLToolkit::maximumDepth + 1), TransferEncoding::utf8); }),
              tooDeepToBuild);
    // The starting level counts towards the limit. This tree has exactly 256 levels and is
    // accepted when written from level 0, but from level 1 its innermost element would stand on
    // the 257th.
    EXPECT_EQ(buildFailure([] { XMLToolkit::write(nestedElement(XMLToolkit::maximumDepth), 1); }), tooDeepToBuild);
}
