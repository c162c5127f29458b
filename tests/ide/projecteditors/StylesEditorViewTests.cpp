/*
 * Drives the styles editor as a user would, inside a real project window, and checks both the
 * widgets and the documents behind them. Clicks and typed keys go in at the widgets, the editing
 * objects write the sheet, and the list, properties, preview and defaults page then show the
 * result. Where a test calls an editing object directly, it usually calls refresh() before looking
 * at the widgets. The first test follows a style all the way to the form designer and the running
 * application; the others cover switches, backdrops, extreme values, saving and the dark palette.
 */
#include "../shell/ShellTestSupport.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SoftSegments.h"
#include "formdesigner/DesignObjectView.h"
#include "projecteditors/StyleDefaults.h"
#include "projecteditors/StylePreview.h"
#include "projecteditors/StyleProperties.h"
#include "projecteditors/StylesEditor.h"
#include "shell/EditorRegistry.h"
#include "workspace/SettingsDocuments.h"
#include "workspace/StylesDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Attribute = StylePropertiesEditing::Attribute;

// The shop project's window with the styles tab registered and open.
struct StylesWindow : ShopWindow {
    // The editor has to be registered before a styles tab is opened, because the registry supplies
    // what the tab shows. The window gets a fixed size so that clicks and pictures do not depend
    // on a default.
    StylesWindow()
    {
        StylesEditor::registerIn(EditorRegistry::shared());
        window->resize(1280, 760);
    }
    // The registry is shared by the whole process, so the entry is emptied again; otherwise it
    // would outlive this window and reach later tests.
    ~StylesWindow() { EditorRegistry::shared().setEditor(EditorRegistry::Editor::styles, {}); }
    // Opens the tab and returns the editor living in the window, or null when there is none, which
    // is why callers assert on it. The window's widget tree owns the editor, so the pointer must
    // not be used after this object is gone.
    StylesEditor *open()
    {
        workspace().openTab(EditorTab::styles());
        QCoreApplication::processEvents();
        // Widgets already marked for deletion are removed first, so that findChild cannot return
        // one that is about to disappear.
        flushDeferredDeletes();
        return window->findChild<StylesEditor *>();
    }
    StylesDocument &styles() const { return workspace().stylesDocument(); }
    // Saved as a picture when BREVASTOL_GRAB_DIR names a folder, to be looked at.
    void grab(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Layouts settle over a few rounds of posted events.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

// Clicks the middle of the segment with the given value. The value is the internal one, such as
// "defaults" or "inherit", and not the label on screen. A missing value fails the test, but the
// assertion returns only from this helper and the caller goes on.
void clickSegment(SoftSegments *segments, const QString &value)
{
    const qsizetype index = segments->values().indexOf(value);
    ASSERT_GE(index, 0) << value.toStdString();
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(index).center().toPoint());
    QCoreApplication::processEvents();
}

TEST(StylesEditorView, ADeveloperMakesLabelsFollowARedTwentyFourPointHeading)
{
    StylesWindow shop;
    StylesEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    // With no styles in the sheet the empty state replaces the editor's halves, and the switch
    // between them is hidden as well.
    EXPECT_EQ(editor->shownPage(), editor->emptyState());
    EXPECT_FALSE(editor->halfSwitch()->isVisible());
    shop.grab(shop.window, QStringLiteral("styles-empty"));

    QTest::mouseClick(editor->emptyState()->findChild<QPushButton *>(QStringLiteral("addUsualSet")), Qt::LeftButton);
    EXPECT_TRUE(editor->halfSwitch()->isVisible());
    ASSERT_EQ(editor->styleList()->count(), 7);
    EXPECT_EQ(editor->styleList()->currentRow(), 0);
    EXPECT_TRUE(shop.workspace().hasUnsavedChanges());
    StyleProperties *properties = editor->properties();
    EXPECT_EQ(properties->nameField()->text(), QStringLiteral("Heading"));

    // 24 points, red, and the default of labels.
    properties->sizeField()->setFocus();
    // Selecting the whole text makes the typed 24 replace the old size; without it the digits
    // could be inserted into the existing number.
    properties->sizeField()->selectAll();
    QTest::keyClicks(properties->sizeField(), QStringLiteral("24"));
    // The colour is set through the editing object, which avoids having to operate a colour
    // chooser from a test.
    properties->editing().setTextColor(QColor(255, 0, 0));
    QTest::mouseClick(properties->tileOf(FormObjectKind::label), Qt::LeftButton);
    // A copy of the style as it stands after the three changes. It also provides the id that ties
    // the label default to this style.
    const ObjectStyle heading = *shop.styles().value().style(QStringLiteral("Heading"));
    EXPECT_EQ(heading.fontSize, 24.0);
    EXPECT_EQ(heading.textColor, QStringLiteral("#FF0000"));
    EXPECT_EQ(shop.styles().value().kinds(heading.id), QList<FormObjectKind>{FormObjectKind::label});
    EXPECT_EQ(properties->defaultSentenceLabel()->text(), QStringLiteral("The default for Label"));
    EXPECT_EQ(properties->tileOf(FormObjectKind::label)->toolTip(),
              QStringLiteral("Every label follows this style — click to stop"));

    // The preview shows a label on the dark backdrop.
    StylePreview *preview = editor->preview();
    // The picker's values are indexes counted from 0, so "1" is the dark backdrop. A preset
    // labelled "1" would have the value "2".
    clickSegment(preview->backdropPicker(), QStringLiteral("1"));
    EXPECT_FALSE(preview->backdrop().isLight);
    // The style is the default for labels alone, so only a label is sampled; the four fallback
    // samples are for styles that are no default.
    ASSERT_EQ(preview->samples().size(), 1);
    EXPECT_EQ(preview->samples().first().kind, FormObjectKind::label);
    // The frame follows the font size: 24 points give a height of 34, compared with 24 at the base
    // size.
    EXPECT_EQ(preview->samples().first().height, 34);
    EXPECT_EQ(preview->essenceLabel()->text(), QStringLiteral("24 pt · Semibold · Colored"));
    // Size and colour were set above, and the third decision is the semibold weight that "Heading"
    // brings along from the usual set.
    EXPECT_EQ(preview->decisionsLabel()->text(), QStringLiteral("3 of 7"));
    shop.grab(shop.window, QStringLiteral("styles-half-dark-preview"));

    // The defaults half says so.
    clickSegment(editor->halfSwitch(), QStringLiteral("defaults"));
    EXPECT_EQ(editor->shownPage(), editor->defaults());
    StyleDefaults *defaults = editor->defaults();
    EXPECT_EQ(defaults->rowCount(), 25);
    EXPECT_EQ(defaults->pickerOf(FormObjectKind::label)->currentText(), QStringLiteral("Heading"));
    EXPECT_EQ(defaults->countOf(FormObjectKind::label)->text(), QStringLiteral("3"));
    EXPECT_EQ(defaults->countOf(FormObjectKind::button)->text(), QStringLiteral("—"));
    // The shop's labels carry sizes of their own, which keep the style out until they let it in.
    QPushButton *handSet = defaults->handSetButtonOf(FormObjectKind::label);
    ASSERT_TRUE(handSet->isVisible());
    EXPECT_EQ(handSet->text(), QStringLiteral("3 set by hand"));
    shop.grab(shop.window, QStringLiteral("styles-defaults-half"));
    // The click removes the labels' own sizes in the forms, so the button goes and the following
    // note appears. This changes the forms and therefore is an undo step, unlike edits to the
    // style sheet.
    QTest::mouseClick(handSet, Qt::LeftButton);
    EXPECT_FALSE(handSet->isVisible());
    EXPECT_TRUE(defaults->followingOf(FormObjectKind::label)->isVisible());
    EXPECT_EQ(shop.workspace().undoHistory().undoCommandTitle(), QStringLiteral("Undo Follow the style"));

    // The form designer and the running application draw the shop's labels in it.
    const FormDefinition start = shop.workspace().forms().value(QStringLiteral("Start"));
    int labels = 0;
    std::unique_ptr<ApplicationRuntime> runtime = shop.workspace().makeRuntime();
    ASSERT_TRUE(runtime);
    for (const FormObject &object : start.objects) {
        if (object.kind != FormObjectKind::label)
            continue;
        ++labels;
        // The designer view is given the same sheet that the runtime carries, so both must resolve
        // each label to the same size and colour.
        const DesignObjectView design{object, {}, {}, std::nullopt, std::nullopt, shop.styles().value()};
        EXPECT_EQ(design.effectiveStyle().fontSize, 24.0);
        EXPECT_EQ(design.effectiveStyle().textColor, QStringLiteral("#FF0000"));
        const ObjectStyle running = runtime->styles.effectiveStyle(object.settings, object.kind);
        EXPECT_EQ(running.fontSize, 24.0);
        EXPECT_EQ(running.textColor, QStringLiteral("#FF0000"));
    }
    // Makes sure that the loop really checked labels, and that their number agrees with the 3
    // shown on the defaults page.
    EXPECT_EQ(labels, 3);
}

TEST(StylesEditorView, InheritAndSetSwitchesWriteTheStartingValueAndTheWarningFollows)
{
    StylesWindow shop;
    StylesEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->emptyState()->findChild<QPushButton *>(QStringLiteral("newStyle")), Qt::LeftButton);
    StyleProperties *properties = editor->properties();
    EXPECT_FALSE(properties->showsPlaceholder());
    // The warning is shown while the style decides nothing. It goes with the first switch set to
    // "set" and returns once the last one is back on "inherit".
    EXPECT_TRUE(properties->warning()->isVisible());
    EXPECT_EQ(properties->usageLabel()->text(), QStringLiteral("objects have chosen it"));

    clickSegment(properties->switchOf(Attribute::isItalic), QStringLiteral("set"));
    // A function and not a stored copy, because each click replaces the value in the document and
    // a copy would keep showing the old one.
    const auto style = [&shop] { return shop.styles().value().styles.first(); };
    EXPECT_EQ(style().isItalic, true);
    EXPECT_FALSE(properties->warning()->isVisible());
    clickSegment(properties->switchOf(Attribute::backgroundColor), QStringLiteral("set"));
    clickSegment(properties->switchOf(Attribute::cornerRadius), QStringLiteral("set"));
    EXPECT_EQ(style().backgroundColor, QStringLiteral("#2C6BED"));
    EXPECT_EQ(style().cornerRadius, 8.0);
    shop.grab(editor, QStringLiteral("styles-properties-set"));
    shop.grab(properties, QStringLiteral("styles-properties-whole"));
    for (Attribute attribute : {Attribute::isItalic, Attribute::backgroundColor, Attribute::cornerRadius})
        clickSegment(properties->switchOf(attribute), QStringLiteral("inherit"));
    EXPECT_EQ(style().decisions(), 0);
    EXPECT_TRUE(properties->warning()->isVisible());

    // A kind tile turns the default on and off again.
    QToolButton *button = properties->tileOf(FormObjectKind::button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Make every button follow this"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The tile writes the style's id under the kind's raw value. The list row picks up the change
    // without a refresh() from the test, as its tooltip shows.
    EXPECT_EQ(shop.styles().value().kindDefaults.value(QStringLiteral("button")), style().id);
    ASSERT_EQ(editor->styleList()->count(), 1);
    EXPECT_EQ(editor->styleList()->item(0)->toolTip(), QStringLiteral("The default for 1 kind of object"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(shop.styles().value().kindDefaults.isEmpty());

    // Deleting the only style brings the empty state back and leaves nothing to delete.
    QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(editor->shownPage(), editor->emptyState());
    // Duplicating and deleting need a selected style and are switched off together, while adding
    // stays possible because it is the way out of the empty state.
    EXPECT_FALSE(editor->deleteButton()->isEnabled());
    EXPECT_FALSE(editor->duplicateButton()->isEnabled());
    EXPECT_TRUE(editor->addButton()->isEnabled());
}

TEST(StylesEditorView, ThePreviewOnEachBackdrop)
{
    StylesWindow shop;
    // Set before the editor opens, so the picker is built with both presets after the two fixed
    // backdrops.
    shop.workspace().backgroundPresetsDocument().set(
        {{FormBackground::Style::solid, QStringLiteral("#F4EBD9"), QStringLiteral("#F4EBD9"),
          FormBackground::Direction::topToBottom},
         {FormBackground::Style::gradient, QStringLiteral("#3A3F4B"), QStringLiteral("#22252E"),
          FormBackground::Direction::topToBottom}});
    StylesEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    editor->editing().addUsualSet();
    editor->editing().select(shop.styles().value().style(QStringLiteral("Card Title"))->id);
    editor->refresh();
    StylePreview *preview = editor->preview();
    EXPECT_EQ(preview->backdropPicker()->labels(),
              (QStringList{QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("1"), QStringLiteral("2")}));
    for (int index = 0; index < 4; ++index) {
        preview->setBackgroundIndex(index);
        // Index 0 is the fixed light backdrop and index 2 the pale solid preset; index 1 is the
        // fixed dark one and index 3 the dark gradient.
        EXPECT_EQ(preview->backdrop().isLight, index == 0 || index == 2);
        shop.grab(preview, QStringLiteral("styles-preview-backdrop-%1").arg(index));
    }
    // Deleting the chosen preset shows the first backdrop; the choice comes back with it.
    shop.workspace().backgroundPresetsDocument().set({shop.workspace().backgroundPresetsDocument().value().first()});
    EXPECT_EQ(preview->backdrop().name, QStringLiteral("Light"));
    EXPECT_EQ(preview->backgroundIndex(), 3);
    // Nothing selected: no samples, no summary.
    editor->editing().select(std::nullopt);
    editor->refresh();
    EXPECT_TRUE(preview->samples().isEmpty());
    EXPECT_FALSE(preview->area()->isVisible());
    EXPECT_TRUE(editor->properties()->showsPlaceholder());
}

TEST(StylesEditorView, SillyStoredValuesDrawQuickly)
{
    StylesWindow shop;
    StyleSheet sheet;
    // Four styles combine sizes of zero, far too large, negative and fractional with four colour
    // texts. The fill takes the next text in the list, so the last style wraps round to the first
    // one, and only the second style gets the huge corner radius.
    const QList<double> sizes{0, 1e9, -5, 12.5};
    const QStringList colours{QString(), QStringLiteral("#12"), QStringLiteral("#FFFFFFFF"), QStringLiteral("red")};
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        ObjectStyle style(QUuid::createUuid(), QStringLiteral("Odd %1").arg(index), QString(),
                          QStringLiteral("No Such Family"), sizes.at(index), FontWeight::bold, true,
                          colours.at(index), colours.at((index + 1) % colours.size()), index == 1 ? 1e9 : -3.0);
        sheet.styles.append(style);
        // Each style takes every styleable kind from the one before, so in the end "Odd 3" is the
        // default for all of them. The other three are previewed with the fallback samples.
        for (FormObjectKind kind : FormObjectKind::styleableKinds())
            sheet.setDefaultStyle(style.id, kind);
    }
    shop.styles().set(sheet);
    StylesEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    for (const ObjectStyle &style : sheet.styles) {
        QElapsedTimer timer;
        // The time covers selecting, refreshing and drawing the whole editor on the light and the
        // dark backdrop. The limit of 5000 milliseconds is generous; it is meant to catch sizes or
        // radii that make drawing explode, not small slowdowns.
        timer.start();
        editor->editing().select(style.id);
        editor->refresh();
        for (int index = 0; index < 2; ++index) {
            editor->preview()->setBackgroundIndex(index);
            const QPixmap picture = editor->grab();
            EXPECT_FALSE(picture.isNull());
        }
        EXPECT_LT(timer.elapsed(), 5000) << style.name.toStdString();
        // A family that is not installed stays stored and shows no choice.
        EXPECT_EQ(shop.styles().value().style(style.id)->fontName, QStringLiteral("No Such Family"));
    }
    shop.grab(shop.window, QStringLiteral("styles-silly-values"));
}

TEST(StylesEditorView, TheStyleFileGoesWhenTheLastStyleDoes)
{
    StylesWindow shop;
    StylesEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    editor->editing().addUsualSet();
    shop.workspace().save();
    const QString file = QDir(shop.folder).filePath(QStringLiteral("styles.json"));
    EXPECT_TRUE(QFileInfo::exists(file));
    // Each delete selects a remaining style, so the loop reaches the end without selecting
    // anything itself. It starts from "Heading", which addUsualSet has selected.
    while (!editor->editing().isEmpty())
        editor->editing().deleteSelectedStyle();
    editor->refresh();
    EXPECT_EQ(editor->shownPage(), editor->emptyState());
    shop.workspace().save();
    // Saving an empty sheet removes styles.json instead of writing an empty one, so a project
    // without styles has no such file.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(StylesEditorView, BothHalvesInTheDarkPalette)
{
    const QPalette before = QApplication::palette();
    // The palette belongs to the application and is set before the window exists, so the widgets
    // are created with it. The inner block destroys the window before the old palette is restored
    // below.
    QApplication::setPalette(LookColors::dark().palette());
    {
        StylesWindow shop;
        StylesEditor *editor = shop.open();
        ASSERT_TRUE(editor);
        editor->editing().addUsualSet();
        editor->refresh();
        const QUuid heading = shop.styles().value().styles.first().id;
        // The properties panel works on the selected style, which is "Heading" after the usual set
        // is added, so both kinds end up with that id.
        editor->properties()->editing().toggleDefault(FormObjectKind::label);
        editor->properties()->editing().toggleDefault(FormObjectKind::button);
        EXPECT_EQ(shop.styles().value().kinds(heading).size(), 2);
        shop.grab(shop.window, QStringLiteral("styles-dark-palette-styles"));
        clickSegment(editor->halfSwitch(), QStringLiteral("defaults"));
        shop.grab(shop.window, QStringLiteral("styles-dark-palette-defaults"));
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace brevastol::test
