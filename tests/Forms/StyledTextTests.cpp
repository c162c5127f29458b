/*
 * Checks how one ObjectStyle becomes the font, colours and corner radius of a form object, and how
 * a style sheet first puts that style together from several layers. Most tests build a style with
 * styleWith, wrap it in StyledText together with an object kind, and compare the text made by the
 * describe overloads, in which an undecided attribute reads "none". Later tests pass
 * ObjectSettings to StyledText, StyleSheet, ButtonRole and RadioLayout instead. The tests share no
 * state.
 */
#include "FormPrinting.h"
#include "Forms/Controls/ButtonRole.h"
#include "FormModel/ObjectSettings.h"
#include "Forms/Controls/RadioLayout.h"
#include "FormModel/Look/StyleSheet.h"
#include "Forms/Controls/StyledText.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// The four font parameters have no default, so a call has to say for each whether it is set; the
// colours and the radius may be left off and then count as unset. Text colour comes before
// background colour and both have the same type, so swapping them still compiles.
ObjectStyle styleWith(std::optional<QString> fontName, std::optional<double> fontSize,
                      std::optional<FontWeight> fontWeight, std::optional<bool> isItalic,
                      std::optional<QString> textColor = std::nullopt,
                      std::optional<QString> backgroundColor = std::nullopt,
                      std::optional<double> cornerRadius = std::nullopt)
{
    return ObjectStyle(QUuid::createUuid(), QString(), QString(), std::move(fontName), fontSize, fontWeight, isItalic,
                       std::move(textColor), std::move(backgroundColor), cornerRadius);
}

// Turns a font into one line, so that a table row can hold its whole expectation: an empty family,
// 13 points, regular and italic reads "system 13 wregular italic".
std::string describe(const std::optional<LookFont> &font)
{
    // Has to come first, since the lines below read through the optional.
    if (!font)
        return "none";
    // Chained arg calls fill the lowest marker still left, so they must stay in the order family,
    // size, weight, italic. The last marker touches the one before it: " italic" brings its own
    // blank, and an upright font leaves none at the end. Sizes print in their shortest form, 14.0
    // as "14" and 9.5 as "9.5".
    return QStringLiteral("%1 %2 w%3%4")
        .arg(font->family.isEmpty() ? QStringLiteral("system") : font->family)
        .arg(font->size)
        .arg(font->weight.rawValue())
        .arg(font->isItalic ? QStringLiteral(" italic") : QString())
        .toStdString();
}

// HexArgb puts the alpha first and writes lower-case digits, so an opaque #2F6BFF reads
// "#ff2f6bff".
std::string describe(const std::optional<QColor> &color)
{
    return color ? color->name(QColor::HexArgb).toStdString() : "none";
}

} // namespace

// One set attribute is enough for a font to exist; the others are then filled in with the system
// family, 13 points, regular and upright. With nothing set there is no font at all.
TEST(StyledText, FontIsDecidedOnlyByWhatTheStyleSets)
{
    // The expected font is a bare character pointer, yet EXPECT_EQ compares the characters,
    // because describe returns a std::string on the other side.
    struct Case {
        const char *what;
        ObjectStyle style;
        const char *font;
    };
    // Two distinctions matter here. An empty font name counts as unset, so alone it gives "none"
    // and beside a size of 20 it gives the system family. An italic flag of false is a set value,
    // so alone it already yields a font.
    const QList<Case> cases{
        {"nothing set", styleWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt), "none"},
        {"an empty font name alone", styleWith(QString(), std::nullopt, std::nullopt, std::nullopt), "none"},
        {"italic alone", styleWith(std::nullopt, std::nullopt, std::nullopt, true), "system 13 wregular italic"},
        {"upright alone still decides", styleWith(std::nullopt, std::nullopt, std::nullopt, false),
         "system 13 wregular"},
        {"a name and 14 points", styleWith(QStringLiteral("Georgia"), 14.0, std::nullopt, std::nullopt),
         "Georgia 14 wregular"},
        {"a name alone", styleWith(QStringLiteral("Georgia"), std::nullopt, std::nullopt, std::nullopt),
         "Georgia 13 wregular"},
        {"bold without a size", styleWith(std::nullopt, std::nullopt, FontWeight::bold, std::nullopt),
         "system 13 wbold"},
        {"regular set", styleWith(std::nullopt, std::nullopt, FontWeight::regular, std::nullopt),
         "system 13 wregular"},
        {"a size with an empty name", styleWith(QString(), 20.0, FontWeight::semibold, std::nullopt),
         "system 20 wsemibold"},
        {"everything", styleWith(QStringLiteral("Menlo"), 9.5, FontWeight::medium, true), "Menlo 9.5 wmedium italic"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(StyledText(c.style, FormObjectKind::label).font()), c.font) << c.what;
}

// Unset or empty text paints nothing, six hexadecimal digits paint that colour at full opacity,
// and text that cannot be read as a colour paints white. The same rule holds for fill and text
// colour.
TEST(StyledText, FillAndTextColourFollowTheColourTexts)
{
    struct Case {
        const char *what;
        std::optional<QString> colour;
        const char *result;
    };
    // A lone blank is not empty text, so it gives white and not "none". The name "red" gives white
    // too, although QColor itself would read it as red: Qt's colour names do not count here.
    const QList<Case> cases{
        {"unset", std::nullopt, "none"},
        {"empty text", QString(), "none"},
        {"six digits", QStringLiteral("#2F6BFF"), "#ff2f6bff"},
        {"six digits without the mark, lower case", QStringLiteral("2f6bff"), "#ff2f6bff"},
        {"blanks around", QStringLiteral("  #2F6BFF "), "#ff2f6bff"},
        {"three digits", QStringLiteral("#FFF"), "#ffffffff"},
        {"not hexadecimal", QStringLiteral("#GG0000"), "#ffffffff"},
        {"a colour name", QStringLiteral("red"), "#ffffffff"},
        {"a blank", QStringLiteral(" "), "#ffffffff"},
    };
    for (const Case &c : cases) {
        // The colour goes in as the sixth argument, the background; below, as the fifth, it
        // becomes the text colour.
        const ObjectStyle filled = styleWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, c.colour);
        EXPECT_EQ(describe(StyledText(filled, FormObjectKind::label).background()), c.result) << c.what;
        // Without a kind there is no face of its own to respect, so the fill shows just as it does
        // for a label.
        EXPECT_EQ(describe(StyledText(filled, std::nullopt).background()), c.result) << c.what << " (caption)";
        const ObjectStyle coloured = styleWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, c.colour);
        EXPECT_EQ(describe(StyledText(coloured, FormObjectKind::label).foreground()), c.result) << c.what;
        // The text colour says nothing about the fill and the other way round.
        EXPECT_EQ(describe(StyledText(coloured, FormObjectKind::label).background()), "none") << c.what;
        EXPECT_EQ(describe(StyledText(filled, FormObjectKind::label).foreground()), "none") << c.what;
    }
}

// Walks through every kind, so a newly added one has to show the style's fill until it is also
// listed in ownFace.
TEST(StyledText, KindsThatPaintTheirOwnFaceGetNoFill)
{
    // Two different colours, so that a mix-up of fill and text colour would show in the result.
    const ObjectStyle style =
        styleWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("#00FF00"), QStringLiteral("#123456"));
    // Written out by hand and not asked of StyledText: a kind that starts or stops painting its
    // own face has to be changed here as well.
    const QList<FormObjectKind> ownFace{FormObjectKind::button, FormObjectKind::list, FormObjectKind::fileWell,
                                        FormObjectKind::chart, FormObjectKind::card, FormObjectKind::sparkline};
    for (const FormObjectKind kind : FormObjectKind::allCases()) {
        const StyledText styled(style, kind);
        if (ownFace.contains(kind))
            EXPECT_EQ(describe(styled.background()), "none") << kind.rawValue().toStdString();
        else
            EXPECT_EQ(describe(styled.background()), "#ff123456") << kind.rawValue().toStdString();
        // Text colour applies to every kind.
        EXPECT_EQ(describe(styled.foreground()), "#ff00ff00") << kind.rawValue().toStdString();
    }
}

// Zero is a set value and gives square corners; only an unset radius falls back to 8.
TEST(StyledText, CornerRadiusDefaultsToEightPoints)
{
    const auto radius = [](std::optional<double> value) {
        return StyledText(styleWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    QStringLiteral("#FFFFFF"), value),
                          FormObjectKind::label)
            .cornerRadius();
    };
    EXPECT_EQ(radius(std::nullopt), 8);
    EXPECT_EQ(radius(0.0), 0);
    EXPECT_EQ(radius(12.5), 12.5);
}

// Built straight from settings, the style takes over the look values only. No sheet is passed in,
// so the chosen style has nothing to be looked up in and cannot add anything.
TEST(StyledText, FromSettingsTakesOnlyTheObjectsOwnLook)
{
    ObjectSettings settings;
    // A random id that belongs to no style.
    settings.styleID = QUuid::createUuid();
    settings.fontSize = 18;
    settings.textColor = QStringLiteral("#FF0000");
    settings.cornerRadius = 3;
    settings.placeholder = QStringLiteral("not a look");
    const StyledText styled(settings, FormObjectKind::textField);
    EXPECT_EQ(styled.style.name, QString());
    EXPECT_EQ(styled.style.note, QString());
    // The settings carry no id for the new style, but it must not end up with a null one.
    EXPECT_FALSE(styled.style.id.isNull());
    // The size alone decides the font; family and weight are the fallbacks.
    EXPECT_EQ(describe(styled.font()), "system 18 wregular");
    EXPECT_EQ(describe(styled.foreground()), "#ffff0000");
    EXPECT_EQ(describe(styled.background()), "none");
    EXPECT_EQ(styled.cornerRadius(), 3);
    EXPECT_EQ(styled.kind, FormObjectKind(FormObjectKind::textField));
}

// The whole way from a style sheet to what a view shows: each attribute comes from the
// first of the script's style, the object's own look, its chosen style and its kind's
// default style that sets it.
TEST(StyledText, ResolvedLookInheritsAttributeByAttribute)
{
    // The ids are made up front because the sheet, the settings and the script rows below must
    // name the same styles.
    const QUuid kindDefaultID = QUuid::createUuid();
    const QUuid chosenID = QUuid::createUuid();
    const QUuid scriptID = QUuid::createUuid();
    StyleSheet sheet;
    // The styles leave different gaps. The kind's default sets all but italic, the chosen one only
    // the weight and an unreadable fill, the script's only italic and the text colour. Each
    // expected value can thus be traced to one layer.
    sheet.styles = {
        ObjectStyle(kindDefaultID, QStringLiteral("Fields"), QString(), QStringLiteral("Georgia"), 18.0,
                    FontWeight::medium, std::nullopt, QStringLiteral("#0000FF"), QStringLiteral("#EEEEEE"), 4.0),
        ObjectStyle(chosenID, QStringLiteral("Loud"), QString(), std::nullopt, std::nullopt, FontWeight::bold,
                    std::nullopt, std::nullopt, QStringLiteral("zzz")),
        ObjectStyle(scriptID, QStringLiteral("Warning"), QString(), std::nullopt, std::nullopt, std::nullopt, true,
                    QStringLiteral("#FF9500")),
    };
    // Only text fields get a default, which leaves labels free for the undecided case at the end.
    sheet.setDefaultStyle(kindDefaultID, FormObjectKind::textField);

    struct Case {
        const char *what;
        ObjectSettings settings;
        std::optional<QUuid> scriptStyle;
        const char *font;
        const char *text;
        const char *fill;
        double radius;
    };
    ObjectSettings plain;
    ObjectSettings chosen;
    chosen.styleID = chosenID;
    // A copy of chosen, so it keeps the style id and the rows using it have the chosen style
    // beneath their own values.
    ObjectSettings own = chosen;
    own.fontSize = 11;
    own.textColor = QStringLiteral("#00AA00");
    // Empty but set. It ends the search at the object's own look, so neither "zzz" nor #EEEEEE
    // comes through, and an empty colour text paints nothing.
    own.backgroundColor = QString();
    ObjectSettings unknownChoice;
    unknownChoice.styleID = QUuid::createUuid();
    // In the row with the known script style, italic and #FF9500 come from the script, 11 points
    // and the empty fill from the object, bold from the chosen style, Georgia and the radius of 4
    // from the default. In the chosen row "zzz" is unreadable but set, so it still beats #EEEEEE
    // and paints white.
    const QList<Case> cases{
        {"only the kind's default", plain, std::nullopt, "Georgia 18 wmedium", "#ff0000ff", "#ffeeeeee", 4},
        {"a chosen style over the default; its invalid fill paints white", chosen, std::nullopt, "Georgia 18 wbold",
         "#ff0000ff", "#ffffffff", 4},
        {"own values over both; an own empty fill paints nothing", own, std::nullopt, "Georgia 11 wbold",
         "#ff00aa00", "none", 4},
        {"a script's style wins where it decides", own, scriptID, "Georgia 11 wbold italic", "#ffff9500", "none", 4},
        {"a script's style the sheet does not know changes nothing", own, QUuid::createUuid(), "Georgia 11 wbold",
         "#ff00aa00", "none", 4},
        {"a chosen style the sheet does not know counts as none", unknownChoice, std::nullopt, "Georgia 18 wmedium",
         "#ff0000ff", "#ffeeeeee", 4},
    };
    for (const Case &c : cases) {
        // The kind is needed twice: the sheet finds the default style by it, and StyledText uses
        // it to decide whether a fill is shown.
        const StyledText styled(sheet.effectiveStyle(c.settings, FormObjectKind::textField, c.scriptStyle),
                                FormObjectKind::textField);
        EXPECT_EQ(describe(styled.font()), c.font) << c.what;
        EXPECT_EQ(describe(styled.foreground()), c.text) << c.what;
        EXPECT_EQ(describe(styled.background()), c.fill) << c.what;
        EXPECT_EQ(styled.cornerRadius(), c.radius) << c.what;
    }
    // A kind without a default style and an object without a look: nothing is decided.
    const StyledText bare(sheet.effectiveStyle(plain, FormObjectKind::label), FormObjectKind::label);
    EXPECT_EQ(describe(bare.font()), "none");
    EXPECT_EQ(describe(bare.foreground()), "none");
    EXPECT_EQ(describe(bare.background()), "none");
    // This 8 is StyledText's own fallback; the one radius in the sheet is the 4 of the text field
    // default.
    EXPECT_EQ(bare.cornerRadius(), 8);
}

// A flag of false counts like an unset one. With both flags true the button is the default one and
// answers to Return, not Escape.
TEST(ButtonRole, DefaultWinsOverCancel)
{
    struct Case {
        std::optional<bool> isDefault;
        std::optional<bool> isCancel;
        ButtonRole::Role role;
        QKeySequence key;
    };
    const QList<Case> cases{
        {std::nullopt, std::nullopt, ButtonRole::Role::none, QKeySequence()},
        {false, false, ButtonRole::Role::none, QKeySequence()},
        {true, std::nullopt, ButtonRole::Role::defaultButton, QKeySequence(Qt::Key_Return)},
        {std::nullopt, true, ButtonRole::Role::cancelButton, QKeySequence(Qt::Key_Escape)},
        {false, true, ButtonRole::Role::cancelButton, QKeySequence(Qt::Key_Escape)},
        {true, true, ButtonRole::Role::defaultButton, QKeySequence(Qt::Key_Return)},
    };
    for (const Case &c : cases) {
        ObjectSettings settings;
        settings.isDefaultButton = c.isDefault;
        settings.isCancelButton = c.isCancel;
        const ButtonRole role(settings);
        EXPECT_EQ(role.role, c.role);
        // value_or lets a missing shortcut compare equal to the empty key sequence of the rows
        // without a role.
        EXPECT_EQ(role.shortcut().value_or(QKeySequence()), c.key);
        // The line above cannot tell a missing shortcut from one that is present but empty; this
        // one can.
        EXPECT_EQ(role.shortcut().has_value(), c.role != ButtonRole::Role::none);
    }
}

// Unset and false both give a column. The settings are changed between the checks, so a new
// RadioLayout is made from them each time.
TEST(RadioLayout, ColumnUnlessAskedForARow)
{
    ObjectSettings settings;
    EXPECT_EQ(RadioLayout(settings).orientation(), Qt::Vertical);
    settings.isHorizontal = false;
    EXPECT_EQ(RadioLayout(settings).orientation(), Qt::Vertical);
    settings.isHorizontal = true;
    EXPECT_EQ(RadioLayout(settings).orientation(), Qt::Horizontal);
}
