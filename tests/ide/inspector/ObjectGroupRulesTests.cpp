#include "InspectorTestSupport.h"

#include "FormModel/Look/StyleSheet.h"
#include "Support/BrevastolError.h"
#include "inspector/ObjectGroupRules.h"
#include "workspace/TranslationsDocument.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Language = ProjectTranslations::Language;

struct RulesBench : InspectorBench {
    ObjectGroupRules rules{model};

    explicit RulesBench(const QList<FormObject> &objects = startObjects()) : InspectorBench(objects) {}
    FormObject fresh(const QString &id) const { return *model.object(id); }
    void bindToPets()
    {
        workspace->setSchema(petsAndOwners());
        workspace->updateForm(start, [](FormDefinition &form) { form.boundTable = QStringLiteral("pets"); });
    }
    ObjectStyle addStyle(const QString &name, std::optional<double> size, std::optional<QString> text = std::nullopt)
    {
        StyleSheet sheet = workspace->styles();
        ObjectStyle style(QUuid::createUuid(), name, QString(), std::nullopt, size, FontWeight::regular, std::nullopt,
                          std::move(text));
        sheet.styles.append(style);
        workspace->setStyles(sheet);
        return style;
    }
};

} // namespace

TEST(ObjectGroupRules, RowsFollowTheKind)
{
    struct Case {
        FormObjectKind kind;
        bool binding;
        std::optional<QString> text;
        bool caption;
        std::optional<QString> placeholder;
        bool symbol;
        bool requirement;
        bool stateToggles = true;
        bool keyboard = false;
        bool border = false;
        bool alignment = false;
        bool style = true;
    };
    const std::optional<QString> none;
    const QList<Case> cases{
        {FormObjectKind::textField, true, none, true, QStringLiteral("Placeholder"), false, true, true, false, false, true},
        {FormObjectKind::card, false, QStringLiteral("Heading"), false, QStringLiteral("Second line"), true, false},
        {FormObjectKind::button, false, QStringLiteral("Text"), false, none, false, false, true, true},
        {FormObjectKind::tabs, false, none, false, none, false, false},
        {FormObjectKind::timer, false, none, false, none, false, false, false, false, false, false, false},
        {FormObjectKind::separator, false, none, false, none, false, false, true, false, false, false, false},
        {FormObjectKind::checkbox, true, QStringLiteral("Text"), false, none, false, true},
        {FormObjectKind::label, true, QStringLiteral("Text"), false, none, false, false, true, false, false, true},
        {FormObjectKind::box, false, QStringLiteral("Text"), false, none, true, false, true, false, true, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.kind.rawValue().toStdString());
        EXPECT_EQ(ObjectGroupRules::showsBinding(each.kind), each.binding);
        EXPECT_EQ(ObjectGroupRules::textLabel(each.kind), each.text);
        EXPECT_EQ(ObjectGroupRules::showsCaption(each.kind), each.caption);
        EXPECT_EQ(ObjectGroupRules::placeholderLabel(each.kind), each.placeholder);
        EXPECT_EQ(ObjectGroupRules::showsSymbol(each.kind), each.symbol);
        EXPECT_EQ(ObjectGroupRules::showsRequirement(each.kind), each.requirement);
        EXPECT_EQ(ObjectGroupRules::showsStateToggles(each.kind), each.stateToggles);
        EXPECT_EQ(ObjectGroupRules::showsKeyboard(each.kind), each.keyboard);
        EXPECT_EQ(ObjectGroupRules::showsBorder(each.kind), each.border);
        EXPECT_EQ(ObjectGroupRules::showsAlignment(each.kind), each.alignment);
        EXPECT_EQ(each.kind.takesStyle(), each.style);
    }
    EXPECT_EQ(ObjectGroupRules::fillLabel(FormObjectKind::button), QStringLiteral("Filled"));
    EXPECT_EQ(ObjectGroupRules::fillLabel(FormObjectKind::card), QStringLiteral("Color"));
    EXPECT_EQ(ObjectGroupRules::fillLabel(FormObjectKind::list), QStringLiteral("Fill"));
    EXPECT_EQ(ObjectGroupRules::fillLabel(FormObjectKind::label), QStringLiteral("Behind"));
    EXPECT_EQ(ObjectGroupRules::fillNote(FormObjectKind::list),
              QStringLiteral("A list paints its own background, so a fill has no effect here."));
    EXPECT_FALSE(ObjectGroupRules::fillNote(FormObjectKind::label));
}

TEST(ObjectGroupRules, ShowsOffersFieldsRelationsAndPathsByKind)
{
    RulesBench bench;
    bench.workspace->updateForm(start, [](FormDefinition &form) { form.boundTable.reset(); });
    EXPECT_TRUE(bench.rules.bindingChoices(bench.fresh(QStringLiteral("t"))).isEmpty());
    bench.bindToPets();
    EXPECT_EQ(bench.rules.bindingChoices(bench.fresh(QStringLiteral("t"))),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("owner.name")}));
    FormObject popup = designObject(QStringLiteral("p"), QStringLiteral("ownerMenu"), FormObjectKind::popupMenu, {0, 0, 90, 22});
    EXPECT_EQ(bench.rules.bindingChoices(popup), (QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                              QStringLiteral("owner"), QStringLiteral("owner.name")}));
    EXPECT_EQ(bench.rules.belongsToChoices(), QStringList{QStringLiteral("owner")});
    EXPECT_EQ(ObjectGroupRules::storedText(QString()), std::nullopt);
    EXPECT_EQ(ObjectGroupRules::storedText(QStringLiteral(" x")), QStringLiteral(" x"));
}

TEST(ObjectGroupRules, NamesThatAreEmptyReservedOrTakenAreRefused)
{
    RulesBench bench;
    const QString t = QStringLiteral("t");
    EXPECT_TRUE(bench.rules.nameProblem(t, QString()));
    EXPECT_TRUE(bench.rules.nameProblem(t, QStringLiteral("  ")));
    EXPECT_TRUE(bench.rules.nameProblem(t, QStringLiteral("close")));
    EXPECT_TRUE(bench.rules.nameProblem(t, QStringLiteral("saveButton")));
    EXPECT_FALSE(bench.rules.nameProblem(t, QStringLiteral("nameField")));
    EXPECT_FALSE(bench.rules.nameProblem(t, QStringLiteral("closer")));
    EXPECT_THROW(bench.rules.renameObject(t, QStringLiteral("close")), BrevastolError);
    EXPECT_EQ(bench.fresh(t).name, QStringLiteral("nameField"));
    EXPECT_TRUE(bench.undoLabels().isEmpty());
}

TEST(ObjectGroupRules, ARenameTakesScriptsTranslationsAndPagesAlongAndUndoesInOneStep)
{
    RulesBench bench({designObject(QStringLiteral("b"), QStringLiteral("button"), FormObjectKind::button, {10, 10, 90, 22}),
                      tabStrip(QStringLiteral("s"), QStringLiteral("tabs"), {10, 40, 300, 200},
                               {tabPage(QStringLiteral("page1"), QStringLiteral("One"))}),
                      designObject(QStringLiteral("n"), QStringLiteral("note"), FormObjectKind::label, {20, 80, 90, 22},
                                   QStringLiteral("tabs/page1")),
                      designObject(QStringLiteral("o"), QStringLiteral("buttonBar"), FormObjectKind::label, {0, 0, 9, 9})});
    bench.setScript(QStringLiteral("button.onClick.js"), QStringLiteral("form.close();\n"));
    bench.setScript(QStringLiteral("buttonBar.onClick.js"), QStringLiteral("// other\n"));
    ProjectTranslations translations = bench.workspace->translationsDocument().value();
    const QString key = QStringLiteral("forms/Start/button.text");
    translations.set(ProjectTranslations::Entry{QStringLiteral("Save"), QStringLiteral("Sichern")}, Language::german, key);
    bench.workspace->translationsDocument().set(translations);
    bench.workspace->undoHistory().setUndoStack({});

    bench.rules.renameObject(QStringLiteral("b"), QStringLiteral("saveButton"));
    bench.rules.renameObject(QStringLiteral("s"), QStringLiteral("pager"));

    EXPECT_EQ(bench.fresh(QStringLiteral("b")).name, QStringLiteral("saveButton"));
    const QMap<QString, QString> &scripts = bench.workspace->formScripts();
    EXPECT_TRUE(scripts.contains(QStringLiteral("forms/Start/saveButton.onClick.js")));
    EXPECT_FALSE(scripts.contains(QStringLiteral("forms/Start/button.onClick.js")));
    EXPECT_TRUE(scripts.contains(QStringLiteral("forms/Start/buttonBar.onClick.js")));
    const ProjectTranslations &moved = bench.workspace->translationsDocument().value();
    EXPECT_FALSE(moved.entry(Language::german, key));
    EXPECT_TRUE(moved.entry(Language::german, QStringLiteral("forms/Start/saveButton.text")));
    EXPECT_EQ(bench.fresh(QStringLiteral("n")).page, QStringLiteral("pager/page1"));
    EXPECT_EQ(bench.undoLabels(), (QStringList{QStringLiteral("Rename button"), QStringLiteral("Rename tabs")}));

    bench.workspace->undo();
    bench.workspace->undo();
    EXPECT_EQ(bench.fresh(QStringLiteral("b")).name, QStringLiteral("button"));
    EXPECT_EQ(bench.fresh(QStringLiteral("n")).page, QStringLiteral("tabs/page1"));
    EXPECT_TRUE(bench.workspace->formScripts().contains(QStringLiteral("forms/Start/button.onClick.js")));
    EXPECT_TRUE(bench.workspace->translationsDocument().value().entry(Language::german, key));
}

TEST(ObjectGroupRules, AnchorSentences)
{
    struct Case {
        Anchors anchors;
        const char *sentence;
    };
    const QList<Case> cases{
        {Anchors(true, true, false, false), "This object stays at the left, and stays at the top."},
        {Anchors(true, true, true, true), "This object stretches with the width, and grows with the height."},
        {Anchors(false, false, false, false),
         "This object keeps its place across the width, and keeps its place down the window."},
        {Anchors(false, false, true, true), "This object moves with the right edge, and moves with the bottom edge."},
    };
    for (const Case &each : cases)
        EXPECT_EQ(ObjectGroupRules::anchorSentence(each.anchors), QLatin1String(each.sentence));
}

TEST(ObjectGroupRules, AppearanceFollowsTheStyleUntilTheObjectSaysOtherwise)
{
    RulesBench bench;
    const QString t = QStringLiteral("t");
    using F = ObjectGroupRules::LookField;
    EXPECT_EQ(bench.rules.shownSize(bench.fresh(t)), 13);
    EXPECT_EQ(bench.rules.shownWeight(bench.fresh(t)), FontWeight::regular);
    EXPECT_EQ(bench.rules.noStyleTitle(bench.fresh(t)), QStringLiteral("None"));
    EXPECT_FALSE(bench.rules.decidingStyle(bench.fresh(t), F::fontSize));

    // Following a style clears all seven own values in the same write.
    bench.model.updateObject(t, [](FormObject &object) {
        object.settings.fontName = QStringLiteral("Serif");
        object.settings.fontSize = 20;
        object.settings.fontWeight = FontWeight::bold;
        object.settings.isItalic = true;
        object.settings.textColor = QStringLiteral("#FF0000");
        object.settings.backgroundColor = QStringLiteral("#00FF00");
        object.settings.cornerRadius = 3;
        object.settings.alignment = ObjectAlignment::center;
    });
    const ObjectStyle body = bench.addStyle(QStringLiteral("Body"), 15, QStringLiteral("#222222"));
    bench.rules.chooseStyle(t, body.id);
    FormObject following = bench.fresh(t);
    EXPECT_FALSE(following.settings.hasOwnAppearance());
    EXPECT_EQ(following.settings.alignment, ObjectAlignment::center);
    EXPECT_EQ(bench.rules.shownSize(following), 15);
    EXPECT_EQ(bench.rules.decidingStyle(following, F::fontSize), QStringLiteral("Body"));
    EXPECT_EQ(bench.rules.customStart(following, F::textColor), QStringLiteral("#222222"));
    EXPECT_EQ(bench.rules.customStart(following, F::backgroundColor), QStringLiteral("#2B5FD9"));

    // Size: 120 is stored as typed, a step from there is brought into 8…96, 0 unsets.
    bench.rules.commitSize(t, 120);
    EXPECT_EQ(bench.fresh(t).settings.fontSize, 120);
    EXPECT_TRUE(ObjectGroupRules::hasOwn(bench.fresh(t), F::fontSize));
    bench.rules.stepSize(t, 121);
    EXPECT_EQ(bench.fresh(t).settings.fontSize, 96);
    bench.rules.stepSize(t, 2);
    EXPECT_EQ(bench.fresh(t).settings.fontSize, 8);
    bench.rules.resetToStyle(t, F::fontSize);
    EXPECT_FALSE(bench.fresh(t).settings.fontSize);
    bench.rules.commitSize(t, 30);
    bench.rules.commitSize(t, -2);
    EXPECT_FALSE(bench.fresh(t).settings.fontSize);

    // Choosing the first entry keeps the own values.
    bench.rules.setWeight(t, FontWeight::regular);
    bench.rules.chooseStyle(t, std::nullopt);
    EXPECT_EQ(bench.fresh(t).settings.fontWeight, FontWeight::regular);
    EXPECT_FALSE(bench.fresh(t).settings.styleID);

    // Corners: a label shows 8 once it has a fill, a card 14; below 0 is stored as 0.
    EXPECT_FALSE(ObjectGroupRules::showsCorners(bench.fresh(t)));
    bench.rules.setColor(t, F::backgroundColor, bench.rules.customStart(bench.fresh(t), F::backgroundColor));
    EXPECT_EQ(bench.fresh(t).settings.backgroundColor, QStringLiteral("#2B5FD9"));
    EXPECT_TRUE(ObjectGroupRules::showsCorners(bench.fresh(t)));
    EXPECT_EQ(bench.rules.shownCorners(bench.fresh(t)), 8);
    bench.rules.commitCorners(t, -5);
    EXPECT_EQ(bench.fresh(t).settings.cornerRadius, 0);

    // Border: on unsets, off stores false.
    const QString x = QStringLiteral("x");
    bench.rules.setBorder(x, false);
    EXPECT_EQ(bench.fresh(x).settings.hasBorder, false);
    bench.rules.setBorder(x, true);
    EXPECT_FALSE(bench.fresh(x).settings.hasBorder);
    EXPECT_TRUE(bench.undoLabels().isEmpty());
}

TEST(ObjectGroupRules, TheDefaultStyleNamesTheFirstEntry)
{
    RulesBench bench;
    const ObjectStyle heading = bench.addStyle(QStringLiteral("Heading"), 22);
    StyleSheet sheet = bench.workspace->styles();
    sheet.setDefaultStyle(heading.id, FormObjectKind::textField);
    bench.workspace->setStyles(sheet);
    EXPECT_EQ(bench.rules.noStyleTitle(bench.fresh(QStringLiteral("t"))), QStringLiteral("Heading (default)"));
    EXPECT_EQ(bench.rules.noStyleTitle(bench.fresh(QStringLiteral("b"))), QStringLiteral("None"));
    EXPECT_EQ(bench.rules.shownSize(bench.fresh(QStringLiteral("t"))), 22);
}

TEST(ObjectGroupRules, RequirementFollowsTheDataModel)
{
    RulesBench bench;
    const QString t = QStringLiteral("t");
    bench.model.updateObject(t, [](FormObject &object) { object.binding = QStringLiteral("a"); });
    EXPECT_EQ(bench.rules.automaticTitle(bench.fresh(t)), QStringLiteral("Automatic"));
    bench.bindToPets();
    EXPECT_EQ(bench.rules.automaticTitle(bench.fresh(t)), QStringLiteral("Automatic (schema: yes)"));
    EXPECT_FALSE(bench.rules.warnsOptional(bench.fresh(t)));
    bench.model.updateObject(t, [](FormObject &object) { object.requirement = FormObjectRequirement::optional; });
    EXPECT_TRUE(bench.rules.warnsOptional(bench.fresh(t)));
    bench.model.updateObject(t, [](FormObject &object) { object.binding = QStringLiteral("owner.name"); });
    EXPECT_EQ(bench.rules.automaticTitle(bench.fresh(t)), QStringLiteral("Automatic"));
    EXPECT_FALSE(bench.rules.warnsOptional(bench.fresh(t)));
}

TEST(ObjectGroupRules, OneReturnButtonAndOneEscapeButtonPerForm)
{
    RulesBench bench({designObject(QStringLiteral("a"), QStringLiteral("a"), FormObjectKind::button, {0, 0, 9, 9}),
                      designObject(QStringLiteral("b"), QStringLiteral("b"), FormObjectKind::button, {0, 0, 9, 9}),
                      designObject(QStringLiteral("c"), QStringLiteral("c"), FormObjectKind::button, {0, 0, 9, 9}),
                      designObject(QStringLiteral("l"), QStringLiteral("l"), FormObjectKind::label, {0, 0, 9, 9})});
    bench.model.updateObject(QStringLiteral("l"), [](FormObject &object) { object.settings.isDefaultButton = true; });
    bench.rules.setKeyButton(QStringLiteral("a"), true, true);
    bench.rules.setKeyButton(QStringLiteral("a"), true, false);
    bench.workspace->undoHistory().setUndoStack({});
    bench.rules.setKeyButton(QStringLiteral("b"), true, true);
    bench.rules.setKeyButton(QStringLiteral("c"), true, true);
    EXPECT_FALSE(bench.fresh(QStringLiteral("a")).settings.isDefaultButton);
    EXPECT_FALSE(bench.fresh(QStringLiteral("b")).settings.isDefaultButton);
    EXPECT_FALSE(bench.fresh(QStringLiteral("l")).settings.isDefaultButton);
    EXPECT_EQ(bench.fresh(QStringLiteral("c")).settings.isDefaultButton, true);
    EXPECT_EQ(bench.fresh(QStringLiteral("a")).settings.isCancelButton, true);
    EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Default Button")});
    bench.workspace->undo();
    EXPECT_EQ(bench.fresh(QStringLiteral("a")).settings.isDefaultButton, true);
    bench.rules.setKeyButton(QStringLiteral("a"), false, true);
    for (const FormObject &each : bench.form().objects)
        EXPECT_FALSE(each.settings.isDefaultButton) << each.name.toStdString();
}

TEST(ObjectGroupRules, PagesAreAddedWithAFreeNameAndRemovedWithoutTheirObjects)
{
    struct Case {
        QStringList names;
        const char *next;
    };
    for (const Case &each : QList<Case>{{{}, "page1"}, {{QStringLiteral("page1"), QStringLiteral("page3")}, "page4"},
                                        {{QStringLiteral("page2")}, "page3"}}) {
        QList<TabPage> pages;
        for (const QString &name : each.names)
            pages.append(tabPage(name, name));
        EXPECT_EQ(ObjectGroupRules::nextPageName(pages), QLatin1String(each.next));
    }
    RulesBench bench({tabStrip(QStringLiteral("s"), QStringLiteral("tabs"), {0, 0, 300, 200},
                               {tabPage(QStringLiteral("page1"), QStringLiteral("One")),
                                tabPage(QStringLiteral("page2"), QStringLiteral("Two"))}),
                      tabStrip(QStringLiteral("u"), QStringLiteral("other"), {0, 0, 300, 200},
                               {tabPage(QStringLiteral("page2"), QStringLiteral("Two"))}),
                      designObject(QStringLiteral("m"), QStringLiteral("mine"), FormObjectKind::label, {5, 6, 7, 8},
                                   QStringLiteral("tabs/page2")),
                      designObject(QStringLiteral("o"), QStringLiteral("theirs"), FormObjectKind::label, {0, 0, 9, 9},
                                   QStringLiteral("other/page2"))});
    const QString s = QStringLiteral("s");
    bench.rules.addPage(s);
    EXPECT_EQ(bench.fresh(s).settings.pages->last(), tabPage(QStringLiteral("page3"), QStringLiteral("Page 3")));
    bench.rules.setPageTitle(s, 2, QString());
    EXPECT_EQ(bench.fresh(s).settings.pages->last().title, QString());
    bench.rules.setPageTitle(s, 9, QStringLiteral("nowhere"));
    bench.rules.removePage(s, 1);
    bench.rules.removePage(s, 7);
    EXPECT_FALSE(bench.fresh(QStringLiteral("m")).page);
    EXPECT_EQ(bench.fresh(QStringLiteral("m")).frame(), QRectF(5, 6, 7, 8));
    EXPECT_EQ(bench.fresh(QStringLiteral("o")).page, QStringLiteral("other/page2"));
    EXPECT_EQ(bench.fresh(s).settings.pages->size(), 2);
    EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Remove Page")});
}
