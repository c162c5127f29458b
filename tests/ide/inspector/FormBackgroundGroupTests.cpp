// The form's Background group: what "Custom" gives, the palette's slots and edits, the
// light or dark line, undo, and the palette tiles with their menu under the offscreen
// platform.

#include "GroupGrabSupport.h"
#include "InspectorTestSupport.h"
#include "../shell/ShellTestSupport.h"
#include "Kit/Views/SoftSegments.h"
#include "inspector/FormBackgroundGroup.h"
#include "inspector/FormGroups.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/FormPaletteTile.h"
#include "inspector/InspectorGroupList.h"
#include "inspector/InspectorSectionView.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brevastol::test::formbackground {

// One round may run a handler that posts a further event, such as a queued rebuild, so three
// rounds go by before the deferred deletes are flushed. Widgets may be replaced meanwhile: look up
// the body and its tiles again afterwards instead of keeping a pointer across the call.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    flushDeferredDeletes();
}

// The end colour and the direction are fixed, so two calls with the same colour give equal values.
// The tests rely on that when they build an expected background afresh.
FormBackground solid(const QString &color)
{
    return {FormBackgroundStyle::solid, color, QStringLiteral("#000000"), GradientDirection::topToBottom};
}

// The index is written with two decimal digits, so a count of 3 gives #000000, #000001 and
// #000002. The entries differ from one another, which lets a test see where one has moved; an
// index of 100 would make the string a digit too long.
QList<FormBackground> paletteOf(int count)
{
    QList<FormBackground> palette;
    for (int index = 0; index < count; ++index)
        palette.append(solid(QStringLiteral("#0000%1").arg(index, 2, 10, QLatin1Char('0'))));
    return palette;
}

TEST(FormBackgroundGroup, CustomTakesThePalettesFirstOrTheFirstBuiltIn)
{
    // first() needs a list that is not empty, so this has to stop the test before the lines below
    // call it.
    ASSERT_FALSE(FormBackground::presets().isEmpty());
    EXPECT_EQ(FormBackground::presets().first().name, QStringLiteral("Paper"));
    EXPECT_EQ(FormBackgroundGroup::customBackground({}), FormBackground::presets().first().background);
    EXPECT_EQ(FormBackgroundGroup::customBackground(paletteOf(2)), paletteOf(2).first());
}

TEST(FormBackgroundGroup, SlotsShowTheFirstFourEntries)
{
    struct Case {
        int entries;
        int filled;
    };
    // The cases are the edges of the four slots: no entry, some, as many as slots, and more. With
    // 2 entries the slots 2 and 3 hold nullopt; with 10 the last six are left out.
    for (const Case &each : QList<Case>{{0, 0}, {2, 2}, {4, 4}, {10, 4}}) {
        const QList<FormBackground> palette = paletteOf(each.entries);
        const auto shown = FormBackgroundGroup::slotsShown(palette);
        ASSERT_EQ(shown.size(), 4);
        for (int slot = 0; slot < 4; ++slot) {
            if (slot < each.filled)
                EXPECT_EQ(shown.at(slot), palette.at(slot));
            else
                EXPECT_EQ(shown.at(slot), std::nullopt);
        }
    }
}

TEST(FormBackgroundGroup, PaletteEditsShiftReplaceAndAppend)
{
    const QList<FormBackground> ten = paletteOf(10);
    const FormBackground mine = solid(QStringLiteral("#ABCDEF"));

    // Taking out index 1 leaves nine entries: old 2 now stands at 1, and old 4 at 3, the last slot
    // shown. The result is a new list, and ten keeps its entries for the comparisons.
    QList<FormBackground> removed = FormBackgroundGroup::removed(ten, 1);
    ASSERT_EQ(removed.size(), 9);
    EXPECT_EQ(removed.at(1), ten.at(2)) << "the later entries move one slot to the left";
    EXPECT_EQ(FormBackgroundGroup::slotsShown(removed).at(3), ten.at(4)) << "the fifth entry comes into view";
    EXPECT_EQ(FormBackgroundGroup::removed(paletteOf(2), 3), paletteOf(2)) << "an empty slot removes nothing";

    QList<FormBackground> replaced = FormBackgroundGroup::replaced(paletteOf(2), 1, mine);
    EXPECT_EQ(replaced, (QList<FormBackground>{paletteOf(2).at(0), mine}));
    // Index 2 is the first one past a palette of two. replaced gives the palette back unchanged
    // there and does not append; appending is left to saved.
    EXPECT_EQ(FormBackgroundGroup::replaced(paletteOf(2), 2, mine), paletteOf(2));
    EXPECT_EQ(FormBackgroundGroup::saved(paletteOf(2), mine).last(), mine);
}

TEST(FormBackgroundGroup, TheLineTellsLightFromDark)
{
    const FormBackground paper = FormBackground::presets().first().background;
    ASSERT_TRUE(paper.isLight());
    EXPECT_EQ(FormBackgroundGroup::lightnessSymbol(paper), QStringLiteral("sun.max"));
    EXPECT_TRUE(FormBackgroundGroup::lightnessLine(paper).startsWith(QStringLiteral("A light form.")));
    const FormBackground night = solid(QStringLiteral("#101014"));
    EXPECT_EQ(FormBackgroundGroup::lightnessSymbol(night), QStringLiteral("moon"));
    EXPECT_EQ(FormBackgroundGroup::lightnessLine(night),
              QStringLiteral("A dark form. Text and controls will be drawn light, whatever the user's system setting is."));
}

TEST(FormBackgroundGroup, ChoosingAndApplyingAreOneUndoStepPaletteEditsNone)
{
    InspectorBench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    workspace.setBackgroundPresets({});
    // Steps are counted from here, after the palette is emptied, so that nothing the setup may
    // have recorded enters the sums below.
    const qsizetype steps = workspace.undoStack().size();
    // value returns a copy of the form, so it is asked for again at each check; a copy kept from
    // here would not show later changes.
    const auto form = [&] { return workspace.forms().value(start); };

    // Nothing to save while the form has no background.
    FormBackgroundGroup::save(workspace, start);
    EXPECT_TRUE(workspace.backgroundPresets().isEmpty());

    FormBackgroundGroup::choose(workspace, start, true);
    EXPECT_EQ(form().background, FormBackground::presets().first().background) << "Paper while the palette is empty";
    const FormBackground dusk{FormBackgroundStyle::gradient, QStringLiteral("#223344"), QStringLiteral("#8899AA"),
                              GradientDirection::diagonal};
    FormBackgroundGroup::apply(workspace, start, dusk);
    EXPECT_EQ(form().background, dusk);
    ASSERT_EQ(workspace.undoStack().size(), steps + 1) << "two changes of the background in a row are one step";
    EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Change Background"));

    // The palette is looked at after these four calls together: dusk saved twice, then index 7 and
    // index 1, ends as one entry. The form still has dusk at this point, which save needs in order
    // to have something to store.
    FormBackgroundGroup::save(workspace, start);
    FormBackgroundGroup::save(workspace, start);
    FormBackgroundGroup::replace(workspace, start, 7);
    FormBackgroundGroup::remove(workspace, 1);
    EXPECT_EQ(workspace.backgroundPresets().size(), 1);
    EXPECT_EQ(workspace.undoStack().size(), steps + 1) << "the palette is the project's settings, not the form";

    // Going back to no background joins the same step as well. That step holds the state before
    // the first choose, so one undo takes back four changes.
    FormBackgroundGroup::choose(workspace, start, false);
    EXPECT_EQ(form().background, std::nullopt);
    EXPECT_EQ(workspace.undoStack().size(), steps + 1);
    FormBackgroundGroup::choose(workspace, start, true);
    workspace.undo();
    EXPECT_EQ(form().background, std::nullopt) << "the run of background changes undoes as one";
}

TEST(FormBackgroundGroup, ChoosingWhatTheFormHasKeepsItsColoursAndRecordsNothing)
{
    InspectorBench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // These entries differ from the form's own gradient, so the background would change if choose
    // took the first tile again.
    workspace.setBackgroundPresets(paletteOf(2));
    const FormBackground own{FormBackgroundStyle::gradient, QStringLiteral("#223344"), QStringLiteral("#FFEEDD"),
                             GradientDirection::diagonal};
    workspace.setBackground(own, start);
    workspace.undoHistory().setUndoStack({});

    FormBackgroundGroup::choose(workspace, start, true);
    EXPECT_EQ(workspace.forms().value(start).background, own) << "not the palette's first tile";
    EXPECT_TRUE(workspace.undoStack().isEmpty());

    // This direct call on the workspace must leave the undo stack empty too, or the last check
    // would fail. The steps counted in the test before come from the group's choose and apply.
    workspace.setBackground(std::nullopt, start);
    FormBackgroundGroup::choose(workspace, start, false);
    EXPECT_EQ(workspace.forms().value(start).background, std::nullopt);
    EXPECT_TRUE(workspace.undoStack().isEmpty());
}

// An inspector of the bench's Start form with the form's groups registered, in a window.
struct BackgroundPanel : InspectorBench {
    // Members of a derived struct are destroyed before its base, so the inspector goes while the
    // bench's workspace, which it was given, is still alive.
    std::unique_ptr<FormObjectInspector> inspector;
    BackgroundPanel()
    {
        // The groups are registered first, so that they are known when the inspector is built. The
        // selection passed to it reports no object and ignores being set, which keeps the
        // inspector on the form itself.
        registerFormGroups();
        inspector = std::make_unique<FormObjectInspector>(
            *workspace, start, FormObjectInspector::Selection{[] { return std::optional<QString>(); }, [](const QString &) {}});
        inspector->resize(320, 900);
        inspector->show();
        settle();
    }
    // Searched by object name on each call, since a rebuild may put a new widget in its place. The
    // result is null while there is no such editor.
    QWidget *body() const { return inspector->findChild<QWidget *>(QStringLiteral("formBackgroundEditor")); }
    // Null stands for two things here: no group body, or a body without that tile. A test that
    // takes null as a hidden palette therefore has to check the body first.
    FormPaletteTile *tile(int slot) const
    {
        return body() ? body()->findChild<FormPaletteTile *>(QStringLiteral("tile%1").arg(slot)) : nullptr;
    }
    // A failed ASSERT_NE returns from this helper and not from the calling test, which goes on
    // with its next line. The body must exist before the call.
    void choose(const char *segments, const QString &value)
    {
        auto *control = body()->findChild<SoftSegments *>(QLatin1String(segments));
        ASSERT_NE(control, nullptr);
        clickSegment(control, value);
    }
    // Reads the Start form whatever form the inspector shows, so after setFormName a test has to
    // ask the workspace for the other form itself.
    std::optional<FormBackground> background() const { return workspace->forms().value(start).background; }
};

TEST(FormBackgroundGroupView, SystemShowsOnlyTheChoiceCustomShowsThePalette)
{
    BackgroundPanel panel;
    panel.workspace->setBackgroundPresets({});
    settle();
    ASSERT_NE(panel.body(), nullptr);
    EXPECT_EQ(panel.tile(0), nullptr);
    EXPECT_EQ(panel.body()->findChild<QLabel *>(QStringLiteral("lightness")), nullptr);

    panel.choose("systemOrCustom", QStringLiteral("custom"));
    EXPECT_EQ(panel.background(), FormBackground::presets().first().background);
    ASSERT_NE(panel.tile(3), nullptr);
    // Custom has given the form a built-in background without saving it, so the tiles are there
    // but empty.
    EXPECT_FALSE(panel.tile(0)->entry());
    EXPECT_EQ(panel.body()->findChild<QPushButton *>(QStringLiteral("endColor")), nullptr);

    panel.choose("style", QStringLiteral("gradient"));
    EXPECT_EQ(panel.background()->style, FormBackgroundStyle::gradient);
    EXPECT_NE(panel.body()->findChild<QPushButton *>(QStringLiteral("endColor")), nullptr);
    auto *direction = panel.body()->findChild<QComboBox *>(QStringLiteral("direction"));
    ASSERT_NE(direction, nullptr);
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the signal is
    // emitted by hand. The row is found by its stored value, which does not depend on the shown
    // text.
    direction->activated(direction->findData(QStringLiteral("diagonal")));
    settle();
    EXPECT_EQ(panel.background()->direction, GradientDirection::diagonal);

    // A click on any empty tile saves into the leftmost empty slot.
    QTest::mouseClick(panel.tile(2), Qt::LeftButton);
    settle();
    ASSERT_EQ(panel.workspace->backgroundPresets().size(), 1);
    EXPECT_EQ(panel.workspace->backgroundPresets().first(), *panel.background());
    ASSERT_TRUE(panel.tile(0)->entry());
    EXPECT_TRUE(panel.tile(0)->isCurrent());
    grabLightAndDark(
        panel.inspector.get(), [&] { return panel.inspector->formGroups()->section(QStringLiteral("form.background")); },
        QStringLiteral("form-background-group"));

    // The saved gradient applies on another form in one click, as one undo step.
    QMap<QString, FormDefinition> forms = panel.workspace->forms();
    FormDefinition other(QStringLiteral("Other"), std::nullopt, WindowType::document, 400, 300, true);
    other.background = solid(QStringLiteral("#FF0000"));
    forms.insert(other.name, other);
    panel.workspace->setForms(forms);
    panel.inspector->setFormName(other.name);
    settle();
    // Emptied after the other form is added and shown, so the one step counted below is the
    // click's.
    panel.workspace->undoHistory().setUndoStack({});
    ASSERT_NE(panel.tile(0), nullptr);
    EXPECT_FALSE(panel.tile(0)->isCurrent());
    QTest::mouseClick(panel.tile(0), Qt::LeftButton);
    settle();
    EXPECT_EQ(panel.workspace->forms().value(other.name).background, panel.workspace->backgroundPresets().first());
    ASSERT_EQ(panel.workspace->undoStack().size(), 1);
    EXPECT_EQ(panel.workspace->undoStack().last().label, QStringLiteral("Change Background"));
}

TEST(FormBackgroundGroupView, TheTilesMenuReplacesAndRemoves)
{
    BackgroundPanel panel;
    const FormBackground first = solid(QStringLiteral("#112233"));
    const FormBackground second = solid(QStringLiteral("#445566"));
    panel.workspace->setBackgroundPresets({first, second});
    // The form gets the same background as slot 0, which makes tile 0 the current one and leaves
    // tile 1 replaceable.
    panel.workspace->setBackground(first, start);
    settle();
    ASSERT_NE(panel.tile(1), nullptr);
    EXPECT_EQ(panel.tile(0)->toolTip(), QStringLiteral("Apply this saved background"));
    EXPECT_EQ(panel.tile(2)->toolTip(), QStringLiteral("Save the current background into this slot"));
    EXPECT_EQ(std::unique_ptr<QMenu>(panel.tile(2)->makeMenu(nullptr)), nullptr) << "an empty tile has no menu";

    // The right click opens the menu; the current tile may not be replaced with itself.
    QContextMenuEvent click(QContextMenuEvent::Mouse, panel.tile(0)->rect().center(),
                            panel.tile(0)->mapToGlobal(panel.tile(0)->rect().center()));
    // sendEvent returns once the tile has handled the event, so the menu can be looked for at
    // once, as a child of the tile. This needs a menu that opens without waiting for a choice.
    QApplication::sendEvent(panel.tile(0), &click);
    QMenu *menu = panel.tile(0)->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Replace with the current background"));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Remove"));
    menu->close();
    settle();

    QContextMenuEvent other(QContextMenuEvent::Mouse, panel.tile(1)->rect().center(),
                            panel.tile(1)->mapToGlobal(panel.tile(1)->rect().center()));
    QApplication::sendEvent(panel.tile(1), &other);
    menu = panel.tile(1)->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    // QAction's trigger does nothing while the action is disabled, so this is made sure of first.
    ASSERT_TRUE(menu->actions().at(0)->isEnabled());
    menu->actions().at(0)->trigger();
    menu->close();
    settle();
    // Slot 1 takes the form's background although slot 0 already holds the same one: replacing
    // does not merge equal entries.
    EXPECT_EQ(panel.workspace->backgroundPresets(), (QList<FormBackground>{first, first}));

    // Made without a parent, this menu belongs to the test and does not go away with a rebuilt
    // tile. Both entries are equal by now, so removing index 0 leaves a list with one first.
    const std::unique_ptr<QMenu> removal(panel.tile(0)->makeMenu(nullptr));
    removal->actions().at(1)->trigger();
    settle();
    EXPECT_EQ(panel.workspace->backgroundPresets(), QList<FormBackground>{first});
    EXPECT_EQ(panel.background(), first) << "removing a tile leaves the form's copy";
}

} // namespace brevastol::test::formbackground
