/*
 * Covers how a text is looked up, formatted and counted in the chosen language. RuntimeText::use
 * sets one language and table for the whole process, and T, counted and an error's message then
 * read from it, so the order of use and lookup matters in each test. Some tests load small JSON
 * tables from a temporary folder, others the compiled-in ones by giving no path. One test scans
 * the program's own sources and compares the sentences found with the translated tables, and the
 * last one reads texts from several threads during language changes.
 */
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <thread>
#include <vector>

using namespace brevastol;
using brevastol::RuntimeText::Language;

namespace {

class RuntimeTextTest : public ::testing::Test {
protected:
    // The language outlives the test object, so without this reset a table loaded here would still
    // be in use for the next test of the same process.
    void TearDown() override { RuntimeText::use(Language::english); }
    test::TemporaryFolder folder;

    // The file has to be written before use is called, which reads it. A second call in the same
    // test overwrites de.json and loads it again.
    void useTable(const QByteArray &json)
    {
        folder.writeFile(QStringLiteral("de.json"), json);
        RuntimeText::use(Language::german, folder.filePath(QStringLiteral("de.json")));
    }
};

} // namespace

TEST_F(RuntimeTextTest, EnglishReturnsTextsUnchangedAndOnlyFormats)
{
    RuntimeText::use(Language::english);
    EXPECT_EQ(T(QStringLiteral("Save")), QStringLiteral("Save"));
    EXPECT_EQ(T(QStringLiteral("There is no form called “%@”."), QStringLiteral("Start")),
              QStringLiteral("There is no form called “Start”."));
    // Numbers can be passed as they are, next to texts.
    EXPECT_EQ(T(QStringLiteral("%@ of %@ records"), 3, 10), QStringLiteral("3 of 10 records"));
}

TEST_F(RuntimeTextTest, FormattingFillsPlaceholdersInOrderAndByPosition)
{
    // Two arguments serve every case. %d and %s take the next argument as text just as %@ does,
    // while %% becomes one percent sign and uses up no argument, so "100%% sure %@" still gets
    // "a".
    const QStringList args{QStringLiteral("a"), QStringLiteral("b")};
    struct Case {
        const char *format;
        const char *expected;
    } cases[] = {
        {"%@-%@", "a-b"},
        {"%2$@ %1$@", "b a"},
        {"100%% sure %@", "100% sure a"},
        {"%d and %s", "a and b"},
        {"%@ %@ %@", "a b "},         // a missing argument fills nothing
        {"50% off", "50% off"},       // a percent sign before a blank is no conversion
        {"ends in %", "ends in %"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RuntimeText::format(QString::fromUtf8(c.format), args), QString::fromUtf8(c.expected)) << c.format;
}

// An argument is often what somebody handed in; a sentence quotes a long one by its ends,
// in a few hundred characters.
TEST_F(RuntimeTextTest, LongArgumentsAreQuotedByTheirEnds)
{
    // Exactly 300 UTF-16 units is still short enough to be shown whole.
    const QString fits(300, QLatin1Char('a'));
    EXPECT_EQ(RuntimeText::format(QStringLiteral("“%@”"), {fits}), QStringLiteral("“") + fits + QStringLiteral("”"));

    // 5 + 300 + 3 = 308 units, eight over the limit. The cut text is 300 units with the ellipsis
    // included, so 299 units of the original remain, taken from both ends.
    const QString longer = QStringLiteral("BEGIN") + QString(300, QLatin1Char('m')) + QStringLiteral("END");
    const QString cut = RuntimeText::format(QStringLiteral("%@"), {longer});
    EXPECT_EQ(cut.size(), 300);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("BEGINmmm")));
    EXPECT_TRUE(cut.endsWith(QStringLiteral("mmmEND")));
    EXPECT_EQ(cut.count(QChar(0x2026)), 1);
    // The limit holds for each argument and not for the sentence: "short" stays whole, and the
    // long one is cut the same way when it is placed by position.
    EXPECT_EQ(RuntimeText::format(QStringLiteral("%2$@ and “%1$@”"), {longer, QStringLiteral("short")}),
              QStringLiteral("short and “") + cut + QStringLiteral("”"));

    // A character written as two UTF-16 units is never split at either cut.
    for (const qsizetype shift : {0, 1}) {
        // Each face takes two units, so the text is 600 or 601 units long. The one-unit shift
        // moves every pair boundary, so a cut at a fixed index that falls between two faces in one
        // round falls inside a face in the other.
        const QString faces = QString(shift, QLatin1Char('x')) + QStringLiteral("😀").repeated(300);
        const QString quoted = RuntimeText::format(QStringLiteral("%@"), {faces});
        // At most 300, not exactly: keeping a pair together can cost a unit.
        EXPECT_LE(quoted.size(), 300);
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            // Both directions are checked: a high surrogate without its low one would come from
            // the end of the first piece, a low one without its high one from the start of the
            // last piece.
            if (quoted.at(i).isHighSurrogate()) {
                EXPECT_TRUE(i + 1 < quoted.size() && quoted.at(i + 1).isLowSurrogate()) << "shift " << shift;
            }
            if (quoted.at(i).isLowSurrogate()) {
                EXPECT_TRUE(i > 0 && quoted.at(i - 1).isHighSurrogate()) << "shift " << shift;
            }
        }
    }

    // An error keeps its argument whole and cuts it where it is shown, in every language.
    const QString id = QString(1 << 24, QLatin1Char('7'));
    const BrevastolError error(QStringLiteral("“%@” is not a record identifier. An identifier looks like “3f2504e0-4f89-41d3-9a0c-0305e82c3301”."),
                               {id});
    EXPECT_EQ(error.arguments().first().size(), id.size());
    EXPECT_LT(error.englishMessage().size(), 500);
    // This counts bytes and not UTF-16 units, and the curly quotes take several bytes each in
    // UTF-8, hence the wider bound.
    EXPECT_LT(qstrlen(error.what()), 1000u);
    // The error was made while English was in use, yet message() below is read in German; the cut
    // has to happen there as well.
    RuntimeText::use(Language::german);
    EXPECT_LT(error.message().size(), 500);
    EXPECT_TRUE(error.message().contains(QChar(0x2026)));
}

TEST_F(RuntimeTextTest, GermanTableTranslatesKeepingArgumentsInTranslatedPlaces)
{
    // The second entry swaps its places: with "1" and "2" the translation "%2$@ hat %1$@" gives "2
    // hat 1".
    useTable(R"({"There is no form called “%@”.": "Es gibt kein Formular „%@“.",
                 "%@ of %@": "%2$@ hat %1$@"})");
    EXPECT_EQ(RuntimeText::language(), Language::german);
    EXPECT_EQ(T(QStringLiteral("There is no form called “%@”."), QStringLiteral("Start")),
              QStringLiteral("Es gibt kein Formular „Start“."));
    EXPECT_EQ(T(QStringLiteral("%@ of %@"), QStringLiteral("1"), QStringLiteral("2")), QStringLiteral("2 hat 1"));
    // A sentence without an entry comes back as it was passed in.
    EXPECT_EQ(T(QStringLiteral("Not in the table")), QStringLiteral("Not in the table"));
    EXPECT_EQ(T(QStringLiteral("there is no form called “%@”."), QStringLiteral("x")),
              QStringLiteral("there is no form called “x”.")) << "lookup is exact";
}

TEST_F(RuntimeTextTest, BlankTranslationsFallBackToEnglish)
{
    // "Open" is translated by a space, a no-break space and a tab, which together count as blank
    // just like the empty text of "Save".
    useTable("{\"Save\": \"\", \"Open\": \" \\u00a0\\t\", \"Close\": \"\\n\", \"Quit\": \"Beenden\"}");
    EXPECT_EQ(T(QStringLiteral("Save")), QStringLiteral("Save"));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Open"));
    EXPECT_EQ(T(QStringLiteral("Close")), QStringLiteral("\n")) << "line breaks are not blank";
    EXPECT_EQ(T(QStringLiteral("Quit")), QStringLiteral("Beenden"));
}

TEST_F(RuntimeTextTest, MalformedOrMissingTablesLeaveEverythingInEnglish)
{
    // In turn: an array where an object is needed, broken JSON, a value that is not a text, and an
    // empty file.
    for (const QByteArray &bad : {QByteArray(R"(["Save", "Sichern"])"), QByteArray("{not json"),
                                  QByteArray(R"({"Save": 3})"), QByteArray()}) {
        useTable(bad);
        EXPECT_EQ(T(QStringLiteral("Save")), QStringLiteral("Save")) << bad.constData();
        // The language changes even when its table cannot be used, so language() does not tell
        // whether translations were loaded.
        EXPECT_EQ(RuntimeText::language(), Language::german);
    }
    // A path that leads to no file does not throw either.
    RuntimeText::use(Language::french, folder.filePath(QStringLiteral("missing.json")));
    EXPECT_EQ(T(QStringLiteral("Save")), QStringLiteral("Save"));
}

TEST_F(RuntimeTextTest, SwitchingLanguagesReplacesTheTable)
{
    useTable(R"({"Save": "Sichern"})");
    EXPECT_EQ(T(QStringLiteral("Save")), QStringLiteral("Sichern"));
    RuntimeText::use(Language::english);
    EXPECT_EQ(T(QStringLiteral("Save")), QStringLiteral("Save"));
    // Without a path the compiled-in table is loaded; the file given to the earlier German call
    // plays no part any more.
    RuntimeText::use(Language::german);
    EXPECT_EQ(T(QStringLiteral("“%@” is not a language code."), QStringLiteral("xx")),
              QStringLiteral("„xx“ ist kein Sprachcode.")) << "the compiled-in German table is found";
}

TEST_F(RuntimeTextTest, LanguagesAndTheirCodes)
{
    const auto all = RuntimeText::allCases();
    // English and the eight translated languages. The joined codes below also fix their order, so
    // a new language has to be added to both expectations.
    ASSERT_EQ(all.size(), 9);
    QStringList codes;
    for (Language language : all)
        codes << RuntimeText::rawValue(language);
    EXPECT_EQ(codes.join(QLatin1Char(',')), QStringLiteral("en,de,fr,es,it,pt,nl,pl,tr"));
    EXPECT_EQ(RuntimeText::ownName(Language::turkish), QStringLiteral("Türkçe"));
    // A flag is two regional indicator symbols of four UTF-8 bytes each.
    EXPECT_EQ(RuntimeText::flag(Language::english).toUtf8().size(), 8);
    EXPECT_EQ(RuntimeText::flag(Language::german), QStringLiteral("🇩🇪"));
    EXPECT_EQ(RuntimeText::languageFromRawValue(QStringLiteral("pl")), Language::polish);
    // Codes are matched exactly, case included, and an unknown one gives no value. Reading from
    // JSON is stricter: an unknown code or a value that is no text throws.
    EXPECT_EQ(RuntimeText::languageFromRawValue(QStringLiteral("EN")), std::nullopt);
    EXPECT_EQ(RuntimeText::languageFromJson(QJsonValue(QStringLiteral("nl"))), Language::dutch);
    EXPECT_EQ(RuntimeText::languageToJson(Language::italian), QJsonValue(QStringLiteral("it")));
    EXPECT_THROW(RuntimeText::languageFromJson(QJsonValue(QStringLiteral("English"))), BrevastolError);
    EXPECT_THROW(RuntimeText::languageFromJson(QJsonValue(2)), BrevastolError);
}

TEST_F(RuntimeTextTest, SystemLanguageTakesTheFirstSupportedPrefix)
{
    // Here case does not matter and the region is ignored. The order of the list decides, so
    // "FR-CA" wins although "de" further on is a plain code.
    EXPECT_EQ(RuntimeText::systemLanguage({QStringLiteral("FR-CA"), QStringLiteral("de")}), Language::french);
    EXPECT_EQ(RuntimeText::systemLanguage({QStringLiteral("pt-BR")}), Language::portuguese);
    // With no supported language in the list, or an empty list, English is the answer.
    EXPECT_EQ(RuntimeText::systemLanguage({QStringLiteral("ja"), QStringLiteral("zh-Hans")}), Language::english);
    EXPECT_EQ(RuntimeText::systemLanguage({QStringLiteral("ja"), QStringLiteral("de-CH")}), Language::german);
    EXPECT_EQ(RuntimeText::systemLanguage(QStringList{}), Language::english);
}

// Every sentence the runtime passes to T or BrevastolError as a literal must be a key of
// all eight translated tables, and the tables must agree on their keys and placeholders.
TEST_F(RuntimeTextTest, EveryRuntimeSentenceIsInEveryTable)
{
    QSet<QString> sentences;
    // Captures the first argument of a call when it is a literal, bare, with a u or u8 prefix or
    // inside QStringLiteral. The inner group steps over escaped characters, so \" does not end the
    // capture. Calls that pass a variable do not match.
    static const QRegularExpression call(
        QStringLiteral(R"re((?:BrevastolError|\bT|RuntimeText::text)\(\s*(?:QStringLiteral\(|u8?)?"((?:[^"\\]|\\.)*)")re"));
    // Finds two QStringLiterals in a row, the forms for one and for other. [^;]*? lets the count
    // before them be any expression but keeps the match within one statement.
    static const QRegularExpression countCall(QStringLiteral(
        R"re(RuntimeText::counted\([^;]*?QStringLiteral\("([^"]*)"\),\s*QStringLiteral\("([^"]*)"\))re"));
    for (const char *root : {"runtime", "player", "server"}) {
        QDirIterator it(QStringLiteral(BREVASTOL_SOURCE_DIR "/") + QLatin1String(root),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            auto matches = call.globalMatch(source);
            while (matches.hasNext()) {
                QString literal = matches.next().captured(1);
                // The capture is source text, while the tables hold the finished sentence, so
                // escapes are turned into their characters: \" becomes a plain quote and \n a line
                // break.
                literal.replace(QStringLiteral("\\\""), QStringLiteral("\""));
                literal.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                literal.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
                if (!literal.isEmpty())
                    sentences.insert(literal);
            }
            // A count's two English forms.
            auto counts = countCall.globalMatch(source);
            while (counts.hasNext()) {
                const QRegularExpressionMatch count = counts.next();
                sentences.insert(count.captured(1));
                sentences.insert(count.captured(2));
            }
        }
    }
    // Without this, a scan that found no sentences would let the table checks below pass with
    // nothing to look for.
    ASSERT_FALSE(sentences.isEmpty());
    // Matches %@ and %2$@ alike. A translation may reorder its placeholders, so only their number
    // is compared.
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:\d+\$)?@)"));
    for (Language language : RuntimeText::allCases()) {
        // English has no table here: the sentence in the source is its text.
        if (language == Language::english)
            continue;
        const auto location = RuntimeText::localizationURL(language);
        // Has to stop the test, because the location is dereferenced next.
        ASSERT_TRUE(location) << RuntimeText::rawValue(language).toStdString();
        QFile file(*location);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A table that cannot be parsed becomes an empty object here, so each sentence is then
        // reported as lacking.
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        for (const QString &sentence : sentences)
            EXPECT_TRUE(table.contains(sentence))
                << RuntimeText::rawValue(language).toStdString() << " lacks: " << sentence.toStdString();
        for (auto it = table.begin(); it != table.end(); ++it) {
            // A count's forms each keep the placeholders of the English text.
            QStringList translations;
            // An object holds one translation per plural category, any other entry a single text.
            if (it.value().isObject()) {
                const QJsonObject forms = it.value().toObject();
                for (auto form = forms.begin(); form != forms.end(); ++form)
                    translations.append(form.value().toString());
            } else {
                translations.append(it.value().toString());
            }
            for (const QString &translation : translations)
                EXPECT_EQ(it.key().count(placeholder), translation.count(placeholder))
                    << RuntimeText::rawValue(language).toStdString() << ": " << it.key().toStdString();
        }
    }
}

TEST_F(RuntimeTextTest, CountsTakeThePluralFormsOfTheLanguage)
{
    struct Case {
        Language language;
        qint64 count;
        const char *category;
    };
    // Polish goes by the last digits: 2 and 24 are "few", but endings from 12 to 14 are "many". So
    // 112 is "many" while 122, which ends in 22, is "few" again. French counts 0 as "one", English
    // does not.
    const Case categories[] = {
        {Language::english, 1, "one"},   {Language::english, 0, "other"}, {Language::german, 2, "other"},
        {Language::french, 0, "one"},    {Language::french, 1, "one"},    {Language::french, 2, "other"},
        {Language::polish, 1, "one"},    {Language::polish, 2, "few"},    {Language::polish, 24, "few"},
        {Language::polish, 12, "many"},  {Language::polish, 5, "many"},   {Language::polish, 0, "many"},
        {Language::polish, 112, "many"}, {Language::polish, 122, "few"},  {Language::turkish, 1, "one"},
    };
    for (const Case &c : categories)
        EXPECT_EQ(RuntimeText::pluralCategory(c.language, c.count), QLatin1String(c.category))
            << RuntimeText::rawValue(c.language).toStdString() << " " << c.count;

    const QString one = QStringLiteral("%lld field");
    const QString other = QStringLiteral("%lld fields");
    RuntimeText::use(Language::english);
    EXPECT_EQ(RuntimeText::counted(1, one, other), QStringLiteral("1 field"));
    EXPECT_EQ(RuntimeText::counted(0, one, other), QStringLiteral("0 fields"));
    // The last argument is shown in place of the number, here with a thousands separator; the form
    // is still chosen by the count 1200.
    EXPECT_EQ(RuntimeText::counted(1200, one, other, QStringLiteral("1,200")), QStringLiteral("1,200 fields"));

    // Plain entries for each English form.
    useTable(R"({"%lld field": "%lld Feld", "%lld fields": "%lld Felder"})");
    // With plain entries, the English form is picked first and then translated by itself: 3 takes
    // "%lld fields", whose entry gives "3 Felder".
    EXPECT_EQ(RuntimeText::counted(1, one, other), QStringLiteral("1 Feld"));
    EXPECT_EQ(RuntimeText::counted(3, one, other), QStringLiteral("3 Felder"));

    // The forms by category; a missing one takes "other", a language without a form the English.
    folder.writeFile(QStringLiteral("pl.json"),
                     R"({"%lld fields": {"one": "%lld pole", "few": "%lld pola", "many": "%lld pól"}})");
    // The forms stand under the English text for "other" alone, so even a count of 1 finds "1
    // pole" through "%lld fields".
    RuntimeText::use(Language::polish, folder.filePath(QStringLiteral("pl.json")));
    EXPECT_EQ(RuntimeText::counted(1, one, other), QStringLiteral("1 pole"));
    EXPECT_EQ(RuntimeText::counted(3, one, other), QStringLiteral("3 pola"));
    EXPECT_EQ(RuntimeText::counted(13, one, other), QStringLiteral("13 pól"));
    folder.writeFile(QStringLiteral("fr.json"), R"({"%lld fields": {"other": "%lld champs"}, "Plain": "Simple"})");
    RuntimeText::use(Language::french, folder.filePath(QStringLiteral("fr.json")));
    // French puts 0 under "one". That form is not in the table, so "other" is used.
    EXPECT_EQ(RuntimeText::counted(0, one, other), QStringLiteral("0 champs"));
    EXPECT_EQ(T(QStringLiteral("Plain")), QStringLiteral("Simple"));
    // Neither English form has an entry, so the text stays English, with the form that fits the
    // count.
    EXPECT_EQ(RuntimeText::counted(1, QStringLiteral("%lld row"), QStringLiteral("%lld rows")), QStringLiteral("1 row"));

    // A form that is not a text, or an unknown category, makes the table unreadable: all English.
    folder.writeFile(QStringLiteral("bad.json"), R"({"%lld fields": {"lots": "%lld x"}, "Plain": "Simple"})");
    RuntimeText::use(Language::french, folder.filePath(QStringLiteral("bad.json")));
    // "Plain" has a proper entry, but one bad category rejects the table as a whole.
    EXPECT_EQ(T(QStringLiteral("Plain")), QStringLiteral("Plain"));
}

// The runtime's own tables count naturally: one record, two or twenty-two in Polish.
TEST_F(RuntimeTextTest, TheShippedTablesGiveEachCountItsForm)
{
    RuntimeText::use(Language::polish);
    const QString one = QStringLiteral("%lld record");
    const QString other = QStringLiteral("%lld records");
    EXPECT_EQ(RuntimeText::counted(1, one, other), QStringLiteral("1 rekord"));
    // 22 takes the "few" form and 25 the "many" form, so all three Polish forms are seen.
    EXPECT_EQ(RuntimeText::counted(22, one, other), QStringLiteral("22 rekordy"));
    EXPECT_EQ(RuntimeText::counted(25, one, other), QStringLiteral("25 rekordów"));
    RuntimeText::use(Language::german);
    EXPECT_EQ(RuntimeText::counted(1, one, other), QStringLiteral("1 Datensatz"));
    EXPECT_EQ(RuntimeText::counted(2, one, other), QStringLiteral("2 Datensätze"));
}

// Server and worker threads read texts while the language changes: every reader sees one
// whole table, the old or the new, never a half-built one.
TEST_F(RuntimeTextTest, TextsCanBeReadWhileTheLanguageChanges)
{
    folder.writeFile(QStringLiteral("de.json"), R"({"Save": "Sichern", "Open": "Öffnen"})");
    const QString table = folder.filePath(QStringLiteral("de.json"));
    std::atomic<bool> done = false;
    std::atomic<int> mixed = 0;
    std::vector<std::thread> readers;
    for (int n = 0; n < 4; ++n) {
        // The threads use the local variables by reference, so they have to be joined before this
        // test returns.
        readers.emplace_back([&] {
            while (!done) {
                // The language may change between these two lookups. Each text is therefore
                // checked by itself, and an English "Save" next to a German "Öffnen" is no error.
                const QString save = T(QStringLiteral("Save"));
                const QString open = T(QStringLiteral("Open"));
                if ((save != QStringLiteral("Save") && save != QStringLiteral("Sichern"))
                    || (open != QStringLiteral("Open") && open != QStringLiteral("Öffnen")))
                    ++mixed;
                (void)RuntimeText::language();
            }
        });
    }
    // Each round loads the German table from its file and drops it again, which gives the readers
    // 600 changes to run into.
    for (int round = 0; round < 300; ++round) {
        RuntimeText::use(Language::german, table);
        RuntimeText::use(Language::english);
    }
    // Has to come before the joins, since the readers loop until they see it.
    done = true;
    for (std::thread &reader : readers)
        reader.join();
    // Read after the joins, when no reader can add to it any more.
    EXPECT_EQ(mixed, 0);
    RuntimeText::use(Language::german, table);
    EXPECT_EQ(RuntimeText::language(), Language::german);
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Öffnen"));
}
