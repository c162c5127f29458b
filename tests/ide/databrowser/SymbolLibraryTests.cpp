/*
 * Checks SymbolLibrary against two sources. Small fixture folders with known contents allow exact
 * lists and exact scores, and folders with missing or malformed files show what is left when a
 * part cannot be read. The catalogue built into the development environment is large, so it is
 * held to lower bounds, spot checks and a parse of its drawings by QSvgRenderer. Tests that need a
 * fixture library build their own, so they share no state; the catalogue tests go through
 * SymbolLibrary::shared().
 */
#include "databrowser/SymbolLibrary.h"
#include "Kit/SymbolCatalogue.h"

#include <QDir>
#include <QFile>
#include <QSvgRenderer>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Joins the name to the test data folder without looking whether it exists, which lets a test hand
// over "no-such-folder" on purpose.
QString symbolFixture(const QString &name)
{
    return QDir(QStringLiteral(BREVASTOL_TEST_DATA_DIR)).filePath(name);
}

// Every fixture name but one can be drawn.
SymbolLibrary fixtureLibrary()
{
    // The second argument decides which names count as drawable. Refusing hidden.symbol here shows
    // that the library asks it, without needing a symbol that really fails to draw.
    return SymbolLibrary(symbolFixture(QStringLiteral("symbols")),
                         [](const QString &name) { return name != QStringLiteral("hidden.symbol"); });
}

// Takes UTF-16 literals so that names such as İzmir.pin are written like the others. fromUtf16 is
// given no length and reads up to the terminating null.
QStringList list(std::initializer_list<const char16_t *> names)
{
    QStringList result;
    for (const char16_t *name : names)
        result.append(QString::fromUtf16(name));
    return result;
}

} // namespace

TEST(SymbolLibrary, LoadsNamesInCatalogueOrderWithoutVariantsOrUndrawableNames)
{
    // The comparison below covers order as well as content. The order matters to later tests:
    // arrow.up.square stands before arrow.up.circle, which settles a tie in the search for "arrow
    // up".
    const SymbolLibrary library = fixtureLibrary();
    // "character.ja" is a variant of "character"; "bubble.ar" has no base name, and a code
    // that is not the last piece hides nothing.
    EXPECT_EQ(library.names(),
              list({u"arrow.up.square", u"arrow.up.circle", u"arrow.up", u"arrow.up.fill", u"arrow.down", u"doc.text",
                    u"note", u"cal.x", u"box.y", u"calendar.z", u"local.w", u"box.v", u"character", u"bubble.ar",
                    u"ja.character", u"İzmir.pin", u"info.circle"}));
}

TEST(SymbolLibrary, LanguageVariantTest)
{
    // The names a base is looked up in. "text.ru" is in the set but "text" is not, so its ending
    // alone does not make it a variant.
    const QSet<QString> all{QStringLiteral("globe"), QStringLiteral("globe.ja"), QStringLiteral("text.ru"),
                            QStringLiteral("ru.text"), QStringLiteral("globe.JA"), QStringLiteral("globe.de")};
    EXPECT_TRUE(SymbolLibrary::isLanguageVariant(QStringLiteral("globe.ja"), all));
    EXPECT_TRUE(SymbolLibrary::isLanguageVariant(QStringLiteral("globe..ja"), all)) << "empty pieces are dropped";
    EXPECT_FALSE(SymbolLibrary::isLanguageVariant(QStringLiteral("text.ru"), all)) << "no base name";
    // Here the code is the first piece, and only a last piece can mark a variant.
    EXPECT_FALSE(SymbolLibrary::isLanguageVariant(QStringLiteral("ru.text"), all));
    EXPECT_FALSE(SymbolLibrary::isLanguageVariant(QStringLiteral("globe.JA"), all)) << "codes are case-sensitive";
    EXPECT_FALSE(SymbolLibrary::isLanguageVariant(QStringLiteral("globe.de"), all)) << "not one of the 21";
    // A bare code has nothing before it that could be a base name.
    EXPECT_FALSE(SymbolLibrary::isLanguageVariant(QStringLiteral("ja"), all));
    EXPECT_EQ(SymbolLibrary::languageSuffixes().size(), 21);
}

TEST(SymbolLibrary, SearchesAndScores)
{
    const SymbolLibrary library = fixtureLibrary();
    // One query with the names it should find, best match first.
    struct Case {
        const char16_t *query;
        QStringList expected;
    };
    const QList<Case> cases{
        // 198 for the two pieces; three pieces give 197, the shorter first, then catalogue order.
        {u"arrow up", list({u"arrow.up", u"arrow.up.fill", u"arrow.up.square", u"arrow.up.circle"})},
        {u"ARROW Up", list({u"arrow.up", u"arrow.up.fill", u"arrow.up.square", u"arrow.up.circle"})},
        {u"arrow.up", list({u"arrow.up", u"arrow.up.fill", u"arrow.up.square", u"arrow.up.circle"})},
        {u"doc text", list({u"doc.text"})},
        // Run together it finds only what a search term begins with.
        {u"doctext", list({u"note"})},
        // Equal piece, then a term's beginning, then a piece's beginning, then anywhere.
        {u"cal", list({u"cal.x", u"box.y", u"calendar.z", u"local.w"})},
        {u"İzmir", list({u"İzmir.pin"})},
        {u"İ", list({u"İzmir.pin"})},
        {u"nothing.like.it", {}},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(library.search(QString::fromUtf16(entry.query), QStringLiteral("all")), entry.expected)
            << QString::fromUtf16(entry.query).toStdString();

    // Splits the query with words(), so these numbers include its lower-casing and its cutting at
    // dots and spaces. The result is an optional: nullopt means no match, which is different from
    // a low score.
    const auto score = [&](const char16_t *name, const char16_t *query) {
        return library.score(QString::fromUtf16(name), SymbolLibrary::words(QString::fromUtf16(query)));
    };
    // An equal piece is worth 100, the beginning of a search term 60, the beginning of a piece 40
    // and a hit elsewhere 10. The number of pieces in the name is taken off once: 100 + 100 - 2 =
    // 198 here, 200 - 3 = 197 for arrow.up.circle.
    EXPECT_EQ(score(u"arrow.up", u"arrow up"), 198);
    EXPECT_EQ(score(u"arrow.up.circle", u"arrow up"), 197);
    EXPECT_EQ(score(u"doc.text", u"doc text"), 198);
    EXPECT_EQ(score(u"doc.text", u"doctext"), std::nullopt);
    // "note" has one piece and is found through a search term: 60 - 1 = 59.
    EXPECT_EQ(score(u"note", u"doctext"), 59);
    EXPECT_EQ(score(u"cal.x", u"cal"), 98);
    EXPECT_EQ(score(u"box.y", u"cal"), 58);
    EXPECT_EQ(score(u"calendar.z", u"cal"), 38);
    // "cal" sits inside "local", not at its beginning: 10 - 2 = 8.
    EXPECT_EQ(score(u"local.w", u"cal"), 8);
    // A term counts as stored: "Calendar" does not begin with "cal".
    EXPECT_EQ(score(u"box.v", u"cal"), std::nullopt);
    // A word that occurs twice counts twice; every word has to match.
    EXPECT_EQ(score(u"arrow.up", u"up up"), 198);
    EXPECT_EQ(score(u"arrow.up", u"up north"), 100 + 60 - 2);
    // "up" alone would score, but "south" matches nothing, and one unmatched word rules the name
    // out.
    EXPECT_EQ(score(u"arrow.up", u"up south"), std::nullopt);
    // The name's letters are folded by the same lower-casing as the query's.
    EXPECT_EQ(score(u"İzmir.pin", u"İZMİR"), std::nullopt);
    // İ does not fold to a plain i. So "izmir" misses the name's first letter, and a lone İ is not
    // found in "info".
    EXPECT_EQ(score(u"İzmir.pin", u"izmir"), std::nullopt);
    EXPECT_EQ(score(u"info.circle", u"İ"), std::nullopt);
}

TEST(SymbolLibrary, QueriesWithoutWordsGiveTheCategoryUnranked)
{
    const SymbolLibrary library = fixtureLibrary();
    // Spaces and dots are separators, so these queries split into no words at all. They must give
    // the list unchanged rather than an empty result.
    for (const QString &query : {QString(), QStringLiteral(" "), QStringLiteral(" . .. "), QStringLiteral(".")}) {
        EXPECT_EQ(library.search(query, QStringLiteral("all")), library.names()) << query.toStdString();
        // Catalogue order puts arrow.up.circle before arrow.up; a ranked search for "arrow up"
        // turns these two round.
        EXPECT_EQ(library.search(query, QStringLiteral("arrows")),
                  list({u"arrow.up.circle", u"arrow.up", u"arrow.down"}));
    }
    EXPECT_EQ(SymbolLibrary::words(QStringLiteral("  Arrow..UP ")), list({u"arrow", u"up"}));
}

TEST(SymbolLibrary, VeryLongQueries)
{
    const SymbolLibrary library = fixtureLibrary();
    // A single word of 10000 letters, which no name or term can contain.
    EXPECT_TRUE(library.search(QString(10000, QLatin1Char('a')), QStringLiteral("all")).isEmpty());
    // 3333 times three characters is 9999, and the closing dot makes 10000. The dot is a separator
    // and adds no word.
    const QString repeated = QStringLiteral("up ").repeated(3333) + QLatin1Char('.');
    ASSERT_EQ(repeated.size(), 10000);
    EXPECT_EQ(library.search(repeated, QStringLiteral("all")).first(), QStringLiteral("arrow.up"));
    // Each of the 3333 words scores 100 for the same piece, and the two pieces are taken off once,
    // not per word: 333298.
    EXPECT_EQ(library.score(QStringLiteral("arrow.up"), SymbolLibrary::words(repeated)), 3333 * 100 - 2);
}

TEST(SymbolLibrary, Categories)
{
    const SymbolLibrary library = fixtureLibrary();
    EXPECT_EQ(library.names(QStringLiteral("all")), library.names());
    EXPECT_EQ(library.names(QStringLiteral("arrows")), list({u"arrow.up.circle", u"arrow.up", u"arrow.down"}));
    EXPECT_EQ(library.names(QStringLiteral("shapes")), list({u"arrow.up.circle"}));
    // Ids are compared exactly; an id nobody mentions has no names, searched or not.
    EXPECT_EQ(library.names(QStringLiteral("Arrows")), list({u"note"}));
    EXPECT_TRUE(library.names(QStringLiteral("weather")).isEmpty());
    EXPECT_TRUE(library.search(QStringLiteral("arrow"), QStringLiteral("weather")).isEmpty());
    // A search within a category looks only at its members.
    EXPECT_EQ(library.search(QStringLiteral("arrow up"), QStringLiteral("arrows")),
              list({u"arrow.up", u"arrow.up.circle"}));

    const QList<SymbolLibrary::Category> &categories = SymbolLibrary::categories();
    // Pins the number of categories, so adding or removing one means changing this line too.
    ASSERT_EQ(categories.size(), 22);
    // The parentheses around the expected value are needed: without them the preprocessor would
    // take the commas inside the braces as separating macro arguments.
    EXPECT_EQ(categories.first(), (SymbolLibrary::Category{QStringLiteral("all"), QStringLiteral("All"),
                                                           QStringLiteral("square.grid.2x2")}));
    EXPECT_EQ(categories.last().id, QStringLiteral("maps"));
    for (const SymbolLibrary::Category &category : categories)
        EXPECT_TRUE(SymbolCatalogue::knows(category.symbol)) << category.symbol.toStdString();
}

TEST(SymbolLibrary, FilesOfTheWrongShapeCountAsAbsent)
{
    // Accepts whatever name it is given, so an empty list below comes from the files and not from
    // this filter.
    const auto all = [](const QString &) { return true; };
    const SymbolLibrary missing(symbolFixture(QStringLiteral("no-such-folder")), all);
    EXPECT_TRUE(missing.names().isEmpty());
    EXPECT_TRUE(missing.search(QStringLiteral("arrow"), QStringLiteral("all")).isEmpty());
    EXPECT_TRUE(missing.names(QStringLiteral("arrows")).isEmpty());

    const SymbolLibrary wrong(symbolFixture(QStringLiteral("wrongshape")), all);
    EXPECT_TRUE(wrong.names().isEmpty());

    // An order with one entry that is not a name is no order at all.
    const SymbolLibrary partial(symbolFixture(QStringLiteral("partial")), all);
    EXPECT_TRUE(partial.names().isEmpty());

    // Names from a sound order, with search terms and categories of the wrong shape:
    // searches work by names alone and only "all" has members.
    QTemporaryDir folder;
    // The folder mixes files from two fixtures, so a good order can be tried beside malformed
    // terms and categories.
    ASSERT_TRUE(folder.isValid());
    for (const QString &file : {QStringLiteral("symbol_search.json"), QStringLiteral("symbol_categories.json")})
        ASSERT_TRUE(QFile::copy(symbolFixture(QStringLiteral("wrongshape/") + file), folder.filePath(file)));
    ASSERT_TRUE(QFile::copy(symbolFixture(QStringLiteral("symbols/symbol_order.json")),
                            folder.filePath(QStringLiteral("symbol_order.json"))));
    const SymbolLibrary namesOnly(folder.path(), all);
    // One more than the 17 names of fixtureLibrary(), because this filter lets hidden.symbol
    // through. Language variants are still left out.
    EXPECT_EQ(namesOnly.names().size(), 18);
    // "north" and "doctext" both score in the full fixture through search terms alone, so without
    // terms they find nothing.
    EXPECT_EQ(namesOnly.search(QStringLiteral("north"), QStringLiteral("all")), QStringList());
    EXPECT_EQ(namesOnly.search(QStringLiteral("doctext"), QStringLiteral("all")), QStringList());
    EXPECT_TRUE(namesOnly.names(QStringLiteral("arrows")).isEmpty());
}

// The catalogue built into the development environment.
TEST(SymbolLibraryCatalogue, EveryCategoryHasMembersAndEveryNameDraws)
{
    const SymbolLibrary &library = SymbolLibrary::shared();
    // Stops the test on a small or empty catalogue, where the loop over the names below would
    // prove little.
    ASSERT_GT(library.names().size(), 5000);
    for (const SymbolLibrary::Category &category : SymbolLibrary::categories())
        EXPECT_FALSE(library.names(category.id).isEmpty()) << category.id.toStdString();
    // The checks in this loop are ASSERTs, so the first bad name ends the test instead of filling
    // the log with thousands of failures.
    for (const QString &name : library.names()) {
        ASSERT_TRUE(SymbolCatalogue::knows(name)) << name.toStdString();
        QSvgRenderer renderer(SymbolCatalogue::svg(name));
        ASSERT_TRUE(renderer.isValid()) << name.toStdString();
    }
    EXPECT_FALSE(library.names().contains(QStringLiteral("brand.github"))) << "brand logos are left out";
    EXPECT_TRUE(library.names().contains(QStringLiteral("heart.fill")));
    EXPECT_EQ(library.search(QStringLiteral("arrow up"), QStringLiteral("all")).first(), QStringLiteral("arrow.up"));
    EXPECT_TRUE(library.search(QStringLiteral("heart filled"), QStringLiteral("all")).contains(QStringLiteral("heart.fill")));
}

TEST(SymbolLibraryCatalogue, EveryAliasStillDraws)
{
    // Read from the source tree, so the test needs the checkout it was built from.
    QFile aliases(QStringLiteral(BREVASTOL_SOURCE_DIR "/resources/runtime/Symbols/aliases.txt"));
    ASSERT_TRUE(aliases.open(QIODevice::ReadOnly));
    int count = 0;
    for (const QByteArray &line : aliases.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A line holds the alias, a tab and the icon's name. Trimming the second part drops a
        // carriage return or stray spaces at the end.
        const QString name = QString::fromUtf8(line.left(line.indexOf('\t')));
        const QString icon = QString::fromUtf8(line.mid(line.indexOf('\t') + 1)).trimmed();
        EXPECT_EQ(SymbolCatalogue::iconName(name), icon) << name.toStdString();
        QSvgRenderer renderer(SymbolCatalogue::svg(name));
        EXPECT_TRUE(renderer.isValid()) << name.toStdString();
        ++count;
    }
    // Guards against a file that opens but holds few aliases, with which the loop would pass
    // almost unchecked.
    EXPECT_GT(count, 200);
    // The system's own names draw without being offered in the picker.
    EXPECT_TRUE(SymbolCatalogue::knows(QStringLiteral("doc.text")));
    EXPECT_FALSE(SymbolLibrary::shared().names().contains(QStringLiteral("doc.text")));
}
