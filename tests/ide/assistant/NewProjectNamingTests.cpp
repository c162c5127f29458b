/*
 * Pins the rules by which a new project gets its name and identifier. The naming starts from the
 * standard request, and choosing a way, choosing an example or typing a name changes it step by
 * step. Name and identifier each follow the proposal until the developer sets their own, and the
 * main button depends on both being acceptable. The tests are tables of cases run against a fresh
 * naming, so one case can't colour the next.
 */
#include "TestSupport.h"
#include "assistant/NewProjectNaming.h"
#include "shell/NewProjectRequest.h"

#include <functional>

using namespace brevastol;

namespace {

using Way = NewProjectNaming::Way;

// Returns a new value at each call, with Harbour Supply as the example it starts from although the
// way is still empty.
NewProjectNaming standardNaming()
{
    return NewProjectNaming::from(NewProjectRequest::standard(), QStringLiteral("Harbour Supply"));
}

} // namespace

TEST(NewProjectNaming, TheStandardRequestStartsEmptyUnderThePlaceholderOrganisation)
{
    const NewProjectRequest request = NewProjectRequest::standard();
    EXPECT_EQ(request.name, QStringLiteral("My Application"));
    EXPECT_EQ(request.bundleIdentifier, QStringLiteral("com.example.MyApplication"));
    const NewProjectNaming naming = standardNaming();
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(naming, (NewProjectNaming{QStringLiteral("My Application"), Way::empty, QStringLiteral("Harbour Supply"),
                                        QStringLiteral("My Application"), QStringLiteral("com.example.MyApplication")}));
    EXPECT_TRUE(naming.canGoOn());
    EXPECT_EQ(naming.mainButtonTitle(), QStringLiteral("Choose Location…"));
    // Nothing of "!!!" can go into an identifier, so the last part falls back to App instead of
    // being left empty.
    EXPECT_EQ(NewProjectNaming::derivedIdentifier(QStringLiteral("!!!")), QStringLiteral("com.example.App"));
    EXPECT_EQ(NewProjectNaming::locationPanel(QStringLiteral("Workshop")),
              (FolderPanelRequest{QStringLiteral("Where should “Workshop.brevastol” be created?"),
                                  QStringLiteral("Create Here")}));
}

TEST(NewProjectNaming, TheWaysInTheirOrder)
{
    struct Case {
        Way way;
        const char *raw;
        const char *title;
        const char *symbol;
        const char *button;
    };
    const Case cases[] = {
        {Way::empty, "empty", "Empty", "doc", "Choose Location…"},
        {Way::example, "example", "From an example", "shippingbox", "Choose Location…"},
        {Way::described, "described", "Describe it", "sparkles", "Continue…"},
    };
    // The order is part of the check, since the lists are compared element by element.
    ASSERT_EQ(NewProjectNaming::allWays(), (QList<Way>{Way::empty, Way::example, Way::described}));
    for (const Case &c : cases) {
        EXPECT_EQ(NewProjectNaming::rawValue(c.way), QString::fromUtf8(c.raw));
        EXPECT_EQ(NewProjectNaming::title(c.way), QString::fromUtf8(c.title));
        EXPECT_EQ(NewProjectNaming::symbol(c.way), QString::fromUtf8(c.symbol));
        // The subtitle has to exist, but its wording is left free.
        EXPECT_FALSE(NewProjectNaming::subtitle(c.way).isEmpty());
        // Made anew for each way, because choose changes the naming it is called on.
        NewProjectNaming naming = standardNaming();
        naming.choose(c.way, QStringLiteral("Harbour Supply"));
        EXPECT_EQ(naming.mainButtonTitle(), QString::fromUtf8(c.button)) << c.raw;
    }
}

TEST(NewProjectNaming, TheIdentifierAndTheNameFollowUntilTheDeveloperTypesTheirOwn)
{
    // Each step changes the naming; after it, the name and the identifier read so.
    struct Step {
        const char *what;
        std::function<void(NewProjectNaming &)> change;
        const char *name;
        const char *identifier;
        Way way;
    };
    // The returned functions keep only the pointer to the text. That works because the runs below
    // pass string literals, which last as long as the program.
    const auto typeName = [](const char *text) {
        return [text](NewProjectNaming &naming) { naming.typeName(QString::fromUtf8(text)); };
    };
    // Assigns the field directly, so no method learns that the developer typed. Whether the
    // identifier still follows has to come from comparing it with the one derived from the name.
    const auto typeIdentifier = [](const char *text) {
        return [text](NewProjectNaming &naming) { naming.identifier = QString::fromUtf8(text); };
    };
    const auto choose = [](Way way, const char *example) {
        return [way, example](NewProjectNaming &naming) { naming.choose(way, QString::fromUtf8(example)); };
    };
    // The first run gives the name an owner early, so later ways leave it alone. The second keeps
    // the name untouched: it goes from Harbour Supply to Benchmark and back to My Application,
    // while an identifier typed late stays org.bench.Mark. Name and identifier are thus released
    // separately. The third run covers a name from which no identifier can be built.
    const QList<QList<Step>> runs = {
        {
            {"a name typed into the untouched field", typeName("Corner Shop"), "Corner Shop", "com.example.CornerShop",
             Way::empty},
            {"an identifier of the developer's own", typeIdentifier("org.shop.Till"), "Corner Shop", "org.shop.Till",
             Way::empty},
            {"the name changes again", typeName("Corner Shop 2"), "Corner Shop 2", "org.shop.Till", Way::empty},
            // It follows again once it happens to equal the derived one.
            {"the identifier typed as derived", typeIdentifier("com.example.CornerShop2"), "Corner Shop 2",
             "com.example.CornerShop2", Way::empty},
            {"and the name changes", typeName("Kiosk"), "Kiosk", "com.example.Kiosk", Way::empty},
            // A name of the developer's own survives every way and example.
            {"an example", choose(Way::example, "Benchmark"), "Kiosk", "com.example.Kiosk", Way::example},
            {"described", choose(Way::described, "Benchmark"), "Kiosk", "com.example.Kiosk", Way::described},
        },
        {
            {"an example with the untouched name", choose(Way::example, "Harbour Supply"), "Harbour Supply",
             "com.example.HarbourSupply", Way::example},
            {"another example", choose(Way::example, "Benchmark"), "Benchmark", "com.example.Benchmark", Way::example},
            {"empty again", choose(Way::empty, "Benchmark"), "My Application", "com.example.MyApplication", Way::empty},
            // The example chosen last is what the example way proposes.
            {"the example way again", choose(Way::example, "Benchmark"), "Benchmark", "com.example.Benchmark",
             Way::example},
            {"an identifier of the developer's own", typeIdentifier("org.bench.Mark"), "Benchmark", "org.bench.Mark",
             Way::example},
            {"described: the name follows, the identifier stays", choose(Way::described, "Benchmark"),
             "My Application", "org.bench.Mark", Way::described},
        },
        {
            {"a name of no letter or digit", typeName("!!!"), "!!!", "com.example.App", Way::empty},
        },
    };
    for (const QList<Step> &run : runs) {
        // One naming lasts for the whole run, so each step builds on those before it, and moving a
        // step changes what the later ones should expect.
        NewProjectNaming naming = standardNaming();
        for (const Step &step : run) {
            step.change(naming);
            // These checks don't stop the run, so one wrong step can bring further failures after
            // it; the first one reported is the one to look at.
            EXPECT_EQ(naming.name, QString::fromUtf8(step.name)) << step.what;
            EXPECT_EQ(naming.identifier, QString::fromUtf8(step.identifier)) << step.what;
            EXPECT_EQ(naming.way, step.way) << step.what;
        }
    }
}

TEST(NewProjectNaming, AnUnusableNameOrIdentifierStopsTheMainButton)
{
    struct Case {
        const char *name;
        const char *identifier;
        bool usableName;
        bool validIdentifier;
    };
    // A name fails when it is blank or contains a slash; a colon, a leading dot and outer spaces
    // are accepted. An identifier needs at least two parts separated by dots, none of them empty,
    // and no space: "app" has one part, ".com.app" an empty first one and "com.app." an empty last
    // one. A hyphen, or a part that is only a digit, is accepted, as in com.my-app.2.
    const Case cases[] = {
        {"My Application", "com.example.MyApplication", true, true},
        {"   ", "com.example.App", false, true},
        {"\t \t", "com.example.App", false, true},
        {"", "com.example.App", false, true},
        {"Shop/Till", "com.example.ShopTill", false, true},
        {"/", "com.example.App", false, true},
        {"Shop: Till", "com.example.ShopTill", true, true},
        {".hidden", "com.example.hidden", true, true},
        {"  Shop  ", "com.example.Shop", true, true},
        {"Shop", "app", true, false},
        {"Shop", ".com.app", true, false},
        {"Shop", "com.app.", true, false},
        {"Shop", "com.my app", true, false},
        {"Shop", "", true, false},
        {"Shop", "com.my-app.2", true, true},
    };
    for (const Case &c : cases) {
        NewProjectNaming naming = standardNaming();
        // Set as a field and not through typeName, which could derive a new identifier; each pair
        // is judged exactly as the table gives it.
        naming.name = QString::fromUtf8(c.name);
        naming.identifier = QString::fromUtf8(c.identifier);
        EXPECT_EQ(naming.hasUsableName(), c.usableName) << c.name;
        EXPECT_EQ(naming.hasValidIdentifier(), c.validIdentifier) << c.identifier;
        // Either fault alone has to stop the button. No row has both, so a failing row points to a
        // single cause.
        EXPECT_EQ(naming.canGoOn(), c.usableName && c.validIdentifier) << c.name << " / " << c.identifier;
    }
}
