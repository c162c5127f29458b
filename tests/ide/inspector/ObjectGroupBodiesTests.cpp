// The Content, Layout, Appearance, Behavior and Pages groups of a selected object as
// widgets, under the offscreen platform. With BREVASTOL_GRAB_DIR set, the object view is
// saved as pictures there.

#include "InspectorTestSupport.h"
#include "FormModel/Look/StyleSheet.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/InspectorGroupList.h"
#include "inspector/InspectorSectionView.h"
#include "inspector/ObjectGroupBodies.h"
#include "databrowser/SymbolPicker.h"
#include "Kit/LookColors.h"
#include "ScriptTooling/ReservedNames.h"
#include "workspace/TranslationsDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

const QStringList objectBodyIDs{QStringLiteral("object.content"), QStringLiteral("object.layout"),
                          QStringLiteral("object.appearance"), QStringLiteral("object.behavior"),
                          QStringLiteral("object.behavior.scripted"), QStringLiteral("object.kind.pages")};

void settleBodies()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    flushDeferredDeletes();
}

void grabBodies(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// An inspector with the object groups' bodies, every group open; the bodies are taken
// back afterwards so that the other tests of the program see the pane's own.
struct BodiesWindow : InspectorBench {
    std::optional<QString> selected;
    std::unique_ptr<FormObjectInspector> inspector;

    explicit BodiesWindow(const QList<FormObject> &objects, const QString &id) : InspectorBench(objects), selected(id)
    {
        registerObjectGroupBodies();
        for (const auto &[group, expanded] : FormObjectInspectorModel::groupDefaults())
            InspectorSettings::shared().setExpanded(group, true);
        inspector = std::make_unique<FormObjectInspector>(
            *workspace, start,
            FormObjectInspector::Selection{[this] { return selected; }, [this](const QString &id) { selected = id; }});
        inspector->resize(340, 1400);
        inspector->show();
        inspector->activateWindow();
        settleBodies();
    }
    ~BodiesWindow()
    {
        inspector.reset();
        for (const QString &id : objectBodyIDs)
            FormObjectInspector::setGroupBody(id, {});
    }
    void refresh()
    {
        inspector->refresh();
        settleBodies();
    }
    template <typename Widget>
    Widget *find(const QString &group, const QString &name = QString()) const
    {
        InspectorSectionView *section = inspector->objectGroups()->section(group);
        return section ? section->findChild<Widget *>(name) : nullptr;
    }
    template <typename Widget>
    Widget *withText(const QString &group, const QString &text) const
    {
        InspectorSectionView *section = inspector->objectGroups()->section(group);
        for (Widget *each : section->findChildren<Widget *>()) {
            if (each->text() == text)
                return each;
        }
        return nullptr;
    }
};

QList<FormObject> buttonAndField()
{
    return {designObject(QStringLiteral("b"), QStringLiteral("button"), FormObjectKind::button, {100, 300, 100, 22}),
            designObject(QStringLiteral("t"), QStringLiteral("nameField"), FormObjectKind::textField, {40, 60, 200, 43})};
}

} // namespace

TEST(ObjectGroupBodies, TypingANameRenamesOnlyOnReturnAndUndoShowsTheOldNameAgain)
{
    BodiesWindow window(buttonAndField(), QStringLiteral("b"));
    window.setScript(QStringLiteral("button.onClick.js"), QStringLiteral("form.close();\n"));
    const QString oldKey = QStringLiteral("forms/Start/button.text");
    const QString newKey = QStringLiteral("forms/Start/saveButton.text");
    ProjectTranslations translations = window.workspace->translationsDocument().value();
    translations.set(ProjectTranslations::Entry{QStringLiteral("Save"), QStringLiteral("Sichern")},
                     ProjectTranslations::Language::german, oldKey);
    window.workspace->translationsDocument().set(translations);
    window.workspace->undoHistory().setUndoStack({});
    window.refresh();
    QLineEdit *name = window.find<QLineEdit>(QStringLiteral("object.content"), QStringLiteral("name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("button"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("close"));
    QTest::keyClick(name, Qt::Key_Return);
    settleBodies();
    // Refused: red, with the reason under the field, and nothing renamed.
    EXPECT_EQ(window.model.object(QStringLiteral("b"))->name, QStringLiteral("button"));
    EXPECT_EQ(name->text(), QStringLiteral("close"));
    EXPECT_EQ(name->palette().color(QPalette::Text), LookColors::from(name->palette()).hue(LookColors::Hue::red));
    const QString reason = *ReservedNames::problem(QStringLiteral("close"), ReservedNames::Subject::formObject);
    QLabel *problem = window.withText<QLabel>(QStringLiteral("object.content"), reason);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(window.undoLabels().isEmpty());

    // Each keystroke of an acceptable name waits for Return.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("saveButton"));
    settleBodies();
    EXPECT_FALSE(problem->isVisible());
    EXPECT_EQ(window.model.object(QStringLiteral("b"))->name, QStringLiteral("button"));
    QTest::keyClick(name, Qt::Key_Return);
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("b"))->name, QStringLiteral("saveButton"));
    EXPECT_TRUE(window.workspace->formScripts().contains(QStringLiteral("forms/Start/saveButton.onClick.js")));
    EXPECT_FALSE(window.workspace->formScripts().contains(QStringLiteral("forms/Start/button.onClick.js")));
    EXPECT_TRUE(window.workspace->translationsDocument().value().entry(ProjectTranslations::Language::german, newKey));
    EXPECT_EQ(window.undoLabels(), QStringList{QStringLiteral("Rename button")});
    EXPECT_EQ(window.inspector->codePath()->toolTip(), QStringLiteral("form.saveButton"));

    // One undo puts name, script and translation back, and the field forgets what was typed.
    window.workspace->undo();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("b"))->name, QStringLiteral("button"));
    EXPECT_TRUE(window.workspace->formScripts().contains(QStringLiteral("forms/Start/button.onClick.js")));
    const ProjectTranslations &back = window.workspace->translationsDocument().value();
    EXPECT_TRUE(back.entry(ProjectTranslations::Language::german, oldKey));
    EXPECT_FALSE(back.entry(ProjectTranslations::Language::german, newKey));
    name = window.find<QLineEdit>(QStringLiteral("object.content"), QStringLiteral("name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("button"));

    // The next name is made from the stored one, not from the text typed before the undo.
    name->setFocus();
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("2"));
    QTest::keyClick(name, Qt::Key_Return);
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("b"))->name, QStringLiteral("button2"));
}

TEST(ObjectGroupBodies, ShowsSizeAnchorsAndTheReturnButtonWriteTheObject)
{
    BodiesWindow window(buttonAndField(), QStringLiteral("t"));
    window.workspace->setSchema(petsAndOwners());
    window.workspace->updateForm(start, [](FormDefinition &form) { form.boundTable = QStringLiteral("pets"); });
    window.refresh();

    // "Nothing", the pets' fields, then the owner's through the relationship.
    auto *shows = window.find<QComboBox>(QStringLiteral("object.content"));
    ASSERT_TRUE(shows);
    QStringList offered;
    for (int index = 0; index < shows->count(); ++index)
        offered.append(shows->itemText(index));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Nothing"), QStringLiteral("a"), QStringLiteral("b"),
                                    QStringLiteral("owner.name")}));
    const int ownerName = shows->findText(QStringLiteral("owner.name"));
    shows->setCurrentIndex(ownerName);
    emit shows->activated(ownerName);
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("t"))->binding, QStringLiteral("owner.name"));
    EXPECT_EQ(window.inspector->objectGroups()->section(QStringLiteral("object.content"))->group().essence,
              QStringLiteral("owner.name"));
    EXPECT_EQ(shows->currentText(), QStringLiteral("owner.name"));

    auto *size = window.find<QLineEdit>(QStringLiteral("object.appearance"), QStringLiteral("size"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->text(), QStringLiteral("13"));
    size->setText(QStringLiteral("120"));
    emit size->editingFinished();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("t"))->settings.fontSize, 120);
    window.find<QToolButton>(QStringLiteral("object.appearance"), QStringLiteral("larger"))->click();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("t"))->settings.fontSize, 96);
    window.find<QToolButton>(QStringLiteral("object.appearance"), QStringLiteral("smaller"))->click();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("t"))->settings.fontSize, 95);

    QCheckBox *right = window.withText<QCheckBox>(QStringLiteral("object.layout"), QStringLiteral("Right"));
    QCheckBox *bottom = window.withText<QCheckBox>(QStringLiteral("object.layout"), QStringLiteral("Bottom"));
    ASSERT_TRUE(right && bottom);
    right->click();
    settleBodies();
    bottom = window.withText<QCheckBox>(QStringLiteral("object.layout"), QStringLiteral("Bottom"));
    bottom->click();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("t"))->anchors, Anchors(true, true, true, true));
    EXPECT_TRUE(window.withText<QLabel>(QStringLiteral("object.layout"),
                                        QStringLiteral("This object stretches with the width, and grows with the height.")));
    grabBodies(window.inspector.get(), QStringLiteral("object-groups-text-field"));
    {
        const DarkDesktop dark;
        settleBodies();
        grabBodies(window.inspector.get(), QStringLiteral("object-groups-text-field-dark"));
        // Notes and marks follow the desktop into the dark, rather than keeping their light grey.
        const LookColors colours = LookColors::from(LookColors::dark().palette());
        QLabel *sentence = window.withText<QLabel>(
            QStringLiteral("object.layout"), QStringLiteral("This object stretches with the width, and grows with the height."));
        EXPECT_EQ(sentence->palette().color(QPalette::WindowText), colours.secondaryLabel);
        QLabel *none = window.withText<QLabel>(QStringLiteral("object.appearance"), QStringLiteral("none in this project"));
        ASSERT_TRUE(none);
        EXPECT_EQ(none->palette().color(QPalette::WindowText), colours.secondaryLabel);
        const QString behavior = QStringLiteral("object.behavior");
        InspectorSectionView *section = window.inspector->objectGroups()->section(behavior);
        ASSERT_TRUE(section);
        int notes = 0;
        for (QLabel *label : section->content()->findChildren<QLabel *>()) {
            if (!label->text().startsWith(QStringLiteral("An empty required field")))
                continue;
            ++notes;
            EXPECT_EQ(label->palette().color(QPalette::WindowText), colours.tertiaryLabel);
        }
        EXPECT_EQ(notes, 1);
    }

    window.selected = QStringLiteral("b");
    window.refresh();
    const QString behavior = window.inspector->objectGroups()->section(QStringLiteral("object.behavior.scripted"))
                                 ? QStringLiteral("object.behavior.scripted")
                                 : QStringLiteral("object.behavior");
    QCheckBox *returnKey = window.withText<QCheckBox>(behavior, QStringLiteral("Return presses this button"));
    ASSERT_TRUE(returnKey);
    returnKey->click();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("b"))->settings.isDefaultButton, true);
    EXPECT_EQ(window.undoLabels(), QStringList{QStringLiteral("Default Button")});
    grabBodies(window.inspector.get(), QStringLiteral("object-groups-button"));
    const DarkDesktop dark;
    settleBodies();
    grabBodies(window.inspector.get(), QStringLiteral("object-groups-button-dark"));
}

TEST(ObjectGroupBodies, ACardChoosesItsSymbolInTheSymbolSheet)
{
    BodiesWindow window({designObject(QStringLiteral("c"), QStringLiteral("summary"), FormObjectKind::card, {0, 0, 200, 80})},
                        QStringLiteral("c"));
    auto *symbol = window.withText<QPushButton>(QStringLiteral("object.content"), QStringLiteral("Choose…"));
    ASSERT_TRUE(symbol);
    EXPECT_TRUE(window.withText<QLabel>(QStringLiteral("object.content"), QStringLiteral("Heading")));
    EXPECT_TRUE(window.withText<QLabel>(QStringLiteral("object.content"), QStringLiteral("Second line")));
    symbol->click();
    auto *sheet = qobject_cast<SymbolPicker *>(window.inspector->symbolSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(window.inspector->pickingSymbolFor(), QStringLiteral("c"));
    // One sheet at a time.
    symbol->click();
    EXPECT_EQ(window.inspector->symbolSheet(), sheet);
    sheet->choose(QStringLiteral("star"));
    sheet->useSymbol();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("c"))->settings.symbolName, QStringLiteral("star"));
    EXPECT_TRUE(window.withText<QPushButton>(QStringLiteral("object.content"), QStringLiteral("star")));

    // Cancel leaves it; Remove takes it away.
    window.withText<QPushButton>(QStringLiteral("object.content"), QStringLiteral("star"))->click();
    qobject_cast<SymbolPicker *>(window.inspector->symbolSheet())->reject();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("c"))->settings.symbolName, QStringLiteral("star"));
    window.withText<QPushButton>(QStringLiteral("object.content"), QStringLiteral("star"))->click();
    qobject_cast<SymbolPicker *>(window.inspector->symbolSheet())->removeSymbol();
    settleBodies();
    EXPECT_FALSE(window.model.object(QStringLiteral("c"))->settings.symbolName);
    EXPECT_TRUE(window.withText<QPushButton>(QStringLiteral("object.content"), QStringLiteral("Choose…")));
}

TEST(ObjectGroupBodies, ThePagesGroupAddsAndRemovesPages)
{
    BodiesWindow window({tabStrip(QStringLiteral("s"), QStringLiteral("tabs"), {0, 0, 300, 200},
                                  {tabPage(QStringLiteral("page1"), QStringLiteral("One"))}),
                         designObject(QStringLiteral("n"), QStringLiteral("note"), FormObjectKind::label, {9, 9, 9, 9},
                                      QStringLiteral("tabs/page1"))},
                        QStringLiteral("s"));
    InspectorSectionView *pages = window.inspector->objectGroups()->section(QStringLiteral("object.kind.pages"));
    ASSERT_TRUE(pages);
    QToolButton *add = nullptr;
    for (QToolButton *each : pages->findChildren<QToolButton *>()) {
        if (each->toolTip() == QStringLiteral("Add a page"))
            add = each;
    }
    ASSERT_TRUE(add);
    add->click();
    settleBodies();
    ASSERT_EQ(window.model.object(QStringLiteral("s"))->settings.pages->size(), 2);

    // The second page's symbol button opens the pane's symbol sheet for that page.
    pages = window.inspector->objectGroups()->section(QStringLiteral("object.kind.pages"));
    QList<QToolButton *> symbols;
    for (QToolButton *each : pages->findChildren<QToolButton *>()) {
        if (each->toolTip() == QStringLiteral("Choose a symbol for this page"))
            symbols.append(each);
    }
    ASSERT_EQ(symbols.size(), 2);
    symbols.at(1)->click();
    auto *sheet = qobject_cast<SymbolPicker *>(window.inspector->symbolSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(window.inspector->pickingSymbolFor(), QStringLiteral("page:1"));
    sheet->choose(QStringLiteral("star"));
    sheet->useSymbol();
    settleBodies();
    EXPECT_FALSE(window.inspector->pickingSymbolFor());
    EXPECT_EQ(window.model.object(QStringLiteral("s"))->settings.pages->at(1).symbolName, QStringLiteral("star"));
    EXPECT_FALSE(window.model.object(QStringLiteral("s"))->settings.pages->at(0).symbolName);
    EXPECT_FALSE(window.model.object(QStringLiteral("s"))->settings.symbolName);
    grabBodies(window.inspector.get(), QStringLiteral("object-groups-tabs"));
    {
        const DarkDesktop dark;
        settleBodies();
        grabBodies(window.inspector.get(), QStringLiteral("object-groups-tabs-dark"));
    }
    pages = window.inspector->objectGroups()->section(QStringLiteral("object.kind.pages"));
    QToolButton *removeFirst = nullptr;
    for (QToolButton *each : pages->findChildren<QToolButton *>()) {
        if (each->toolTip().startsWith(QStringLiteral("Remove this page")) && !removeFirst)
            removeFirst = each;
    }
    ASSERT_TRUE(removeFirst);
    EXPECT_TRUE(removeFirst->isEnabled());
    removeFirst->click();
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("s"))->settings.pages->size(), 1);
    EXPECT_EQ(window.model.object(QStringLiteral("s"))->settings.pages->first().name, QStringLiteral("page2"));
    EXPECT_FALSE(window.model.object(QStringLiteral("n"))->page);
}

} // namespace brevastol::test

namespace brevastol::test {

TEST(ObjectGroupBodies, BackToTheStyleHandsTheSizeBack)
{
    BodiesWindow window(buttonAndField(), QStringLiteral("t"));
    StyleSheet sheet;
    const ObjectStyle body(QUuid::createUuid(), QStringLiteral("Body"), QString(), std::nullopt, 15.0);
    sheet.styles = {body};
    window.workspace->setStyles(sheet);
    window.refresh();
    auto *style = window.find<QComboBox>(QStringLiteral("object.appearance"));
    ASSERT_TRUE(style);
    const int bodyEntry = style->findText(QStringLiteral("Body"));
    ASSERT_GE(bodyEntry, 2);
    emit style->activated(bodyEntry);
    settleBodies();
    EXPECT_EQ(window.model.object(QStringLiteral("t"))->settings.styleID, body.id);
    EXPECT_TRUE(window.withText<QLabel>(QStringLiteral("object.appearance"), QStringLiteral("Body")));

    auto *size = window.find<QLineEdit>(QStringLiteral("object.appearance"), QStringLiteral("size"));
    EXPECT_EQ(size->text(), QStringLiteral("15"));
    size->setText(QStringLiteral("20"));
    emit size->editingFinished();
    settleBodies();
    QToolButton *back = nullptr;
    for (QToolButton *each : window.inspector->objectGroups()->section(QStringLiteral("object.appearance"))->findChildren<QToolButton *>()) {
        if (each->toolTip() == QStringLiteral("Back to “Body”"))
            back = each;
    }
    ASSERT_TRUE(back);
    back->click();
    settleBodies();
    EXPECT_FALSE(window.model.object(QStringLiteral("t"))->settings.fontSize);
    EXPECT_EQ(window.find<QLineEdit>(QStringLiteral("object.appearance"), QStringLiteral("size"))->text(),
              QStringLiteral("15"));
}

} // namespace brevastol::test
