/*
 * Pins down three small sets of rules of the navigator: what its add menus offer, where a script
 * runs, and which colour labels have a hue. The functions under test are called with plain values
 * and their results compared, so no project or window is needed. For the scripts menu two calls
 * work together: one finds the standard scripts still missing, the other turns that list into
 * entries. Placement is chained likewise, from a path to its hosts and from the hosts to a
 * sentence.
 */
#include "navigator/AddMenuEntries.h"
#include "navigator/ColorLabel.h"
#include "navigator/ScriptPlacement.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Creation = AddMenuEntries::Creation;
using Host = ScriptPlacement::Host;

// Entries are compared whole: title, what they create, and whether a separator goes before them.
// Of the forms, only the empty one is set apart by a separator.
TEST(AddMenuEntries, TheTableMenusListTheirEntriesInOrder)
{
    const QList<AddMenuEntries::Entry> forms = AddMenuEntries::formsOfTable();
    ASSERT_EQ(forms.size(), 3);
    EXPECT_EQ(forms.at(0), (AddMenuEntries::Entry{QStringLiteral("Entry Form Assistant…"), Creation::formFromTable, false}));
    EXPECT_EQ(forms.at(1), (AddMenuEntries::Entry{QStringLiteral("List Assistant…"), Creation::listFromTable, false}));
    EXPECT_EQ(forms.at(2), (AddMenuEntries::Entry{QStringLiteral("Empty Form…"), Creation::form, true}));
    const QList<AddMenuEntries::Entry> reports{{QStringLiteral("New Report…"), Creation::report, false}};
    EXPECT_EQ(AddMenuEntries::reportsOfTable(), reports);
}

TEST(AddMenuEntries, TheScriptsMenuOffersTheMissingStandardScriptsThenOtherScript)
{
    // Each case pairs the scripts a project has with the titles the menu must then show. With
    // app.onQuit.js present, the other three standard scripts remain, in their usual order, and
    // “Other Script…” closes the list. It stays even when no standard script is missing.
    const struct {
        QStringList existing;
        QStringList titles;
    } cases[] = {
        {{},
         {QStringLiteral("app.onStart.js"), QStringLiteral("app.onQuit.js"), QStringLiteral("app.onError.js"),
          QStringLiteral("app.onDatabaseMigration.js"), QStringLiteral("Other Script…")}},
        {{QStringLiteral("app.onQuit.js")},
         {QStringLiteral("app.onStart.js"), QStringLiteral("app.onError.js"), QStringLiteral("app.onDatabaseMigration.js"),
          QStringLiteral("Other Script…")}},
        {AddMenuEntries::standardApplicationScripts(), {QStringLiteral("Other Script…")}},
        // Exactly the name: another letter case is another script.
        {{QStringLiteral("App.onStart.js"), QStringLiteral("tools.js")},
         {QStringLiteral("app.onStart.js"), QStringLiteral("app.onQuit.js"), QStringLiteral("app.onError.js"),
          QStringLiteral("app.onDatabaseMigration.js"), QStringLiteral("Other Script…")}},
    };
    for (const auto &expected : cases) {
        const QList<AddMenuEntries::Entry> entries =
            AddMenuEntries::applicationScripts(AddMenuEntries::missingStandardScripts(expected.existing));
        QStringList titles;
        for (const AddMenuEntries::Entry &entry : entries) {
            titles.append(entry.title);
            EXPECT_EQ(entry.creates, Creation::script);
            // Holds for the closing entry too: this menu has no separators.
            EXPECT_FALSE(entry.separatorBefore);
        }
        EXPECT_EQ(titles, expected.titles);
    }
}

// The lowest gap is filled, not the highest number raised: with 1 and 3 taken the answer is 2, and
// only with 1 and 2 taken is it 3.
TEST(AddMenuEntries, OtherScriptProposesTheFirstFreeNumber)
{
    EXPECT_EQ(AddMenuEntries::otherScriptName({}), QStringLiteral("script1.js"));
    EXPECT_EQ(AddMenuEntries::otherScriptName({QStringLiteral("script1.js"), QStringLiteral("script3.js")}),
              QStringLiteral("script2.js"));
    EXPECT_EQ(AddMenuEntries::otherScriptName({QStringLiteral("script1.js"), QStringLiteral("script2.js")}),
              QStringLiteral("script3.js"));
}

// The folder comes before the file name: app.onError.js runs on all four hosts under app, but
// under tables/Orders it loses the client like the other table script. A path that fits no rule,
// the empty one included, runs in the IDE only, and a trailing slash makes no difference.
TEST(ScriptPlacement, ThePathDecidesWhereAScriptRuns)
{
    const struct {
        const char *path;
        QList<Host> hosts;
        const char *sentence;
    } cases[] = {
        {"tables/Orders/onSaving.js", {Host::ide, Host::singleUser, Host::server},
         "Runs in the IDE, the single-user application and the server."},
        {"menus/report.onSelect.js", {Host::singleUser, Host::client},
         "Runs in the single-user application and the client."},
        {"forms/Start/form.onOpen.js", {Host::singleUser, Host::client},
         "Runs in the single-user application and the client."},
        {"app/app.onStart.js", {Host::singleUser, Host::client}, "Runs in the single-user application and the client."},
        {"app/app.onQuit.js", {Host::singleUser, Host::client}, "Runs in the single-user application and the client."},
        {"app/app.onError.js", {Host::ide, Host::singleUser, Host::server, Host::client},
         "Runs in the IDE, the single-user application, the server and the client."},
        {"app/app.onDatabaseMigration.js", {Host::ide, Host::singleUser, Host::server},
         "Runs in the IDE, the single-user application and the server."},
        {"app/tools.js", {Host::ide}, "Runs in the IDE."},
        {"", {Host::ide}, "Runs in the IDE."},
        {"helpers.js", {Host::ide}, "Runs in the IDE."},
        {"app/app.onError.js/", {Host::ide, Host::singleUser, Host::server, Host::client},
         "Runs in the IDE, the single-user application, the server and the client."},
        {"tables/Orders/app.onError.js", {Host::ide, Host::singleUser, Host::server},
         "Runs in the IDE, the single-user application and the server."},
        {"Menus/app.onStart.js", {Host::singleUser, Host::client}, "Runs in the single-user application and the client."},
        {"Menus/tools.js", {Host::ide}, "Runs in the IDE."},
    };
    for (const auto &expected : cases) {
        // The sentence is made from the hosts just computed, so a wrong placement fails both
        // checks.
        const QList<Host> hosts = ScriptPlacement::hosts(QString::fromUtf8(expected.path));
        // List equality includes the order, so hosts must come as IDE, single user, server,
        // client, with those that do not apply left out.
        EXPECT_EQ(hosts, expected.hosts) << expected.path;
        EXPECT_EQ(ScriptPlacement::sentence(hosts), QString::fromUtf8(expected.sentence)) << expected.path;
    }
    EXPECT_EQ(ScriptPlacement::glyph(Host::server), QStringLiteral("server.rack"));
    EXPECT_EQ(ScriptPlacement::glyph(Host::client), QStringLiteral("laptopcomputer"));
}

// Every offered label must have a hue, so adding a label without one fails here.
TEST(ColorLabel, TheSixOfferedLabelsEachHaveTheirHue)
{
    EXPECT_EQ(colorLabels(), (QStringList{QStringLiteral("blue"), QStringLiteral("green"), QStringLiteral("orange"),
                                          QStringLiteral("purple"), QStringLiteral("red"), QStringLiteral("teal")}));
    for (const QString &label : colorLabels())
        EXPECT_TRUE(colorHue(label)) << label.toStdString();
    EXPECT_EQ(colorHue(QStringLiteral("teal")), LookColors::Hue::teal);
    // Labels match exactly: another letter case, a leading space or an empty string finds no hue,
    // and neither does an absent label.
    for (const QString &other : {QStringLiteral("Teal"), QStringLiteral("BLUE"), QStringLiteral(" blue"), QString()})
        EXPECT_FALSE(colorHue(other)) << other.toStdString();
    EXPECT_FALSE(colorHue(std::nullopt));
}

} // namespace
} // namespace brevastol::test
