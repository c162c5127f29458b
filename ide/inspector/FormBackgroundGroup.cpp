/*
 * Lets a form use either the system background or one of its own, and keeps a palette of saved
 * backgrounds for the project. The controls from makeBody call the static functions here, which
 * write to the workspace under the form's name. Values come back the other way through showValues,
 * which reads the workspace and finds the controls by their object names. Which controls exist
 * depends on the background and its style, and addBody puts both into the group's structure text.
 */
#include "inspector/FormBackgroundGroup.h"

#include "Kit/Views/SoftSegments.h"
#include "Kit/Views/SymbolGlyph.h"
#include "Support/RuntimeText.h"
#include "inspector/FormPaletteTile.h"
#include "inspector/InspectorLook.h"
#include "inspector/KindRows.h"
#include "workspace/ProjectWorkspace.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace brevastol {

QString FormBackgroundGroup::undoLabel()
{
    return QStringLiteral("Change Background");
}

std::optional<FormBackground> FormBackgroundGroup::customBackground(const QList<FormBackground> &palette)
{
    // The project's first saved background goes before the first built-in preset. With neither,
    // the result is empty, and choose then passes on no background even for Custom.
    if (!palette.isEmpty())
        return palette.first();
    if (!FormBackground::presets().isEmpty())
        return FormBackground::presets().first().background;
    return std::nullopt;
}

QList<std::optional<FormBackground>> FormBackgroundGroup::slotsShown(const QList<FormBackground> &palette)
{
    QList<std::optional<FormBackground>> shown;
    // The result has slotCount entries whatever the palette holds. With two saved backgrounds,
    // entries 0 and 1 are filled and the rest are empty; palette entries past slotCount are left
    // out.
    for (qsizetype slot = 0; slot < slotCount; ++slot)
        shown.append(slot < palette.size() ? std::optional<FormBackground>(palette.at(slot)) : std::nullopt);
    return shown;
}

QList<FormBackground> FormBackgroundGroup::saved(QList<FormBackground> palette, const FormBackground &background)
{
    // The palette is a copy, so the caller's list stays as it was. A background that is already in
    // it is appended once more.
    palette.append(background);
    return palette;
}

QList<FormBackground> FormBackgroundGroup::replaced(QList<FormBackground> palette, qsizetype slot,
                                                    const FormBackground &background)
{
    // A slot outside the palette returns the list unchanged, since an empty tile has no entry to
    // replace.
    if (slot >= 0 && slot < palette.size())
        palette[slot] = background;
    return palette;
}

QList<FormBackground> FormBackgroundGroup::removed(QList<FormBackground> palette, qsizetype slot)
{
    // Later entries move up: removing slot 1 from A, B, C gives A, C, so C goes from slot 2 to
    // slot 1.
    if (slot >= 0 && slot < palette.size())
        palette.removeAt(slot);
    return palette;
}

QString FormBackgroundGroup::lightnessLine(const FormBackground &background)
{
    return background.isLight()
        ? T(QStringLiteral("A light form. Text and controls will be drawn dark, whatever the user's system setting is."))
        : T(QStringLiteral("A dark form. Text and controls will be drawn light, whatever the user's system setting is."));
}

QString FormBackgroundGroup::lightnessSymbol(const FormBackground &background)
{
    return background.isLight() ? QStringLiteral("sun.max") : QStringLiteral("moon");
}

namespace {

// An empty result means either that the form has no background of its own or that no form has this
// name; callers cannot tell the two apart.
std::optional<FormBackground> backgroundOf(ProjectWorkspace &workspace, const QString &formName)
{
    const auto found = workspace.forms().constFind(formName);
    return found == workspace.forms().cend() ? std::nullopt : found->background;
}

} // namespace

void FormBackgroundGroup::choose(ProjectWorkspace &workspace, const QString &formName, bool custom)
{
    const auto form = workspace.forms().constFind(formName);
    // A click on the segment already in force would otherwise swap the form's own colours
    // for the palette's first tile.
    if (form == workspace.forms().cend() || form->background.has_value() == custom)
        return;
    // Going back to System passes an empty background, so the form's own colours are not set aside
    // for a later return to Custom.
    const std::optional<FormBackground> background =
        custom ? customBackground(workspace.backgroundPresets()) : std::nullopt;
    // The undo step is recorded while the workspace still holds the old background.
    workspace.recordUndo(undoLabel());
    workspace.setBackground(background, formName);
}

void FormBackgroundGroup::apply(ProjectWorkspace &workspace, const QString &formName, const FormBackground &entry)
{
    // Without this test, a form that is gone would still get an undo step.
    if (!workspace.forms().contains(formName))
        return;
    workspace.recordUndo(undoLabel());
    workspace.setBackground(entry, formName);
}

void FormBackgroundGroup::save(ProjectWorkspace &workspace, const QString &formName)
{
    // It is the form's stored background that is saved, so a form on System adds nothing. Unlike
    // choose and apply, the functions that change the palette record no undo step here.
    if (const std::optional<FormBackground> background = backgroundOf(workspace, formName))
        workspace.setBackgroundPresets(saved(workspace.backgroundPresets(), *background));
}

void FormBackgroundGroup::replace(ProjectWorkspace &workspace, const QString &formName, qsizetype slot)
{
    const std::optional<FormBackground> background = backgroundOf(workspace, formName);
    // The range is tested against the palette as it is now, not as it was when the tile was made.
    // An invalid slot returns before the palette is written at all, although replaced would leave
    // the list unchanged anyway.
    if (!background || slot < 0 || slot >= workspace.backgroundPresets().size())
        return;
    workspace.setBackgroundPresets(replaced(workspace.backgroundPresets(), slot, *background));
}

void FormBackgroundGroup::remove(ProjectWorkspace &workspace, qsizetype slot)
{
    // As in replace, a slot without an entry does not write the palette.
    if (slot < 0 || slot >= workspace.backgroundPresets().size())
        return;
    workspace.setBackgroundPresets(removed(workspace.backgroundPresets(), slot));
}

void FormBackgroundGroup::change(ProjectWorkspace &workspace, const QString &formName,
                                 const std::function<void(FormBackground &)> &change)
{
    // The form's background is edited in place, so a control changes its one property and the
    // others stay. A form on System is left alone: a change never gives it a background. No undo
    // step is recorded here.
    workspace.updateForm(formName, [&](FormDefinition &form) {
        if (form.background)
            change(*form.background);
    });
}

// --- The body

namespace {

QPixmap swatch(const QColor &color, const QWidget &well)
{
    // The pixmap is sized in device pixels: at a ratio of 2 it has 56 by 28 pixels. With the ratio
    // set on it, the painter still works in 28 by 14 units and the swatch stays sharp.
    QPixmap pixmap(QSize(28, 14) * well.devicePixelRatioF());
    pixmap.setDevicePixelRatio(well.devicePixelRatioF());
    // A new pixmap has undefined content, which would show outside the rounded corners.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(InspectorLook::separator(well), 1));
    painter.setBrush(color);
    // The pen is 1 wide and centred on the edge. From 0.5 to 27.5 across, the outline covers 0 to
    // 28, so it is neither cut off nor spread over two half-covered pixels.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 27, 13), 3, 3);
    return pixmap;
}

// A colour well: a button showing the colour that opens the colour chooser, without opacity.
QPushButton *colorWell(const char *name, std::function<void(const QColor &)> write, QWidget *parent)
{
    auto *well = new QPushButton(parent);
    well->setObjectName(QLatin1String(name));
    well->setIconSize(QSize(28, 14));
    well->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The start colour is read from the property at each click, so the chooser opens with what
    // showColor set last, not with the colour from when the well was made.
    QObject::connect(well, &QPushButton::clicked, well, [well, write = std::move(write)] {
        const QColor chosen = QColorDialog::getColor(well->property("color").value<QColor>(), well->window(),
                                                     T(QStringLiteral("Background Color")));
        // Cancelling the chooser returns an invalid colour, and nothing is written. The well does
        // not change itself after a choice; its colour, icon and text are set by showColor.
        if (chosen.isValid())
            write(chosen);
    });
    return well;
}

void showColor(QPushButton *well, const QString &hexText)
{
    // The well for the second colour exists only for a gradient, so showValues passes null for
    // other styles.
    if (!well)
        return;
    const QColor color = FormBackground::color(hexText);
    well->setProperty("color", color);
    well->setIcon(QIcon(swatch(color, *well)));
    // The text is written from the parsed colour rather than copied from the stored text, so it
    // agrees with the swatch.
    well->setText(FormBackground::hex(color));
}

// Names the set of controls a background needs. The style is part of it because a gradient has
// more rows; colours and direction are left out, since showValues can update those in the controls
// already there.
QString structureOf(const std::optional<FormBackground> &background)
{
    if (!background)
        return QStringLiteral("system");
    return QStringLiteral("custom ") + background->style.rawValue();
}

void showValues(QWidget *body, ProjectWorkspace &workspace, const QString &formName)
{
    // The background is read afresh from the workspace, so this also shows changes made elsewhere,
    // such as an undo.
    const std::optional<FormBackground> background = backgroundOf(workspace, formName);
    if (auto *kind = body->findChild<SoftSegments *>(QStringLiteral("systemOrCustom")))
        kind->setValue(background ? QStringLiteral("custom") : QStringLiteral("system"));
    // On System, makeBody adds nothing but the choice between System and Custom, so there is
    // nothing more to fill in.
    if (!background)
        return;
    const auto shown = FormBackgroundGroup::slotsShown(workspace.backgroundPresets());
    for (qsizetype slot = 0; slot < shown.size(); ++slot)
        if (auto *tile = body->findChild<FormPaletteTile *>(QStringLiteral("tile%1").arg(slot)))
            tile->show(shown.at(slot), background);
    if (auto *style = body->findChild<SoftSegments *>(QStringLiteral("style")))
        style->setValue(background->style.rawValue());
    showColor(body->findChild<QPushButton *>(QStringLiteral("startColor")), background->startColor);
    showColor(body->findChild<QPushButton *>(QStringLiteral("endColor")), background->endColor);
    if (auto *direction = body->findChild<QComboBox *>(QStringLiteral("direction"))) {
        const QSignalBlocker blocker(direction);
        // A direction that is not in the list gives index -1, which leaves the box without a
        // selection.
        direction->setCurrentIndex(direction->findData(background->direction.rawValue()));
    }
    if (auto *line = body->findChild<QLabel *>(QStringLiteral("lightness")))
        line->setText(FormBackgroundGroup::lightnessLine(*background));
    if (auto *symbol = body->findChild<SymbolGlyph *>(QStringLiteral("lightnessSymbol")))
        symbol->setName(FormBackgroundGroup::lightnessSymbol(*background));
}

QLabel *note(const QString &text, double points, KindBody::Tint tint, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(InspectorLook::font(*label, points));
    KindBody::tint(label, tint);
    return label;
}

QWidget *makeBody(ProjectWorkspace &workspace, const QString &formName)
{
    // Its notes take the palette's colours again when the desktop turns dark.
    auto *body = new KindBody;
    body->setObjectName(QStringLiteral("formBackgroundEditor"));
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(12, 0, 12, 4);
    stack->setSpacing(8);

    auto *kind = new SoftSegments({T(QStringLiteral("System")), T(QStringLiteral("Custom"))},
                                  {QStringLiteral("system"), QStringLiteral("custom")}, QString(), body);
    kind->setObjectName(QStringLiteral("systemOrCustom"));
    // The workspace is held by reference and must outlive these controls; the form's name is held
    // as a copy.
    QObject::connect(kind, &SoftSegments::valueChosen, kind, [&workspace, formName](const QString &value) {
        FormBackgroundGroup::choose(workspace, formName, value == QLatin1String("custom"));
    });
    stack->addWidget(kind);

    const std::optional<FormBackground> background = backgroundOf(workspace, formName);
    if (background) {
        auto *palette = new QHBoxLayout;
        palette->setSpacing(6);
        // Empty slots get a tile too, so the row keeps its width. Each tile's actions hold their
        // own copy of the slot number.
        for (qsizetype slot = 0; slot < FormBackgroundGroup::slotCount; ++slot) {
            FormPaletteTile::Actions actions;
            // Saving takes no slot, because a new entry goes to the end of the palette: with one
            // saved background, saving from the third tile fills the second.
            actions.save = [&workspace, formName] { FormBackgroundGroup::save(workspace, formName); };
            actions.replace = [&workspace, formName, slot] { FormBackgroundGroup::replace(workspace, formName, slot); };
            actions.remove = [&workspace, slot] { FormBackgroundGroup::remove(workspace, slot); };
            actions.apply = [&workspace, formName](const FormBackground &entry) {
                FormBackgroundGroup::apply(workspace, formName, entry);
            };
            auto *tile = new FormPaletteTile(actions, body);
            tile->setObjectName(QStringLiteral("tile%1").arg(slot));
            palette->addWidget(tile, 1);
        }
        stack->addLayout(palette);
        stack->addWidget(note(T(QStringLiteral("Your project's palette: a tile applies its saved background, + saves "
                                               "the current one, right-click replaces or removes. Every form of this "
                                               "project sees the same four.")),
                              10, &InspectorLook::tertiary, body));

        QStringList styleTitles;
        QStringList styleValues;
        // Titles and values are filled in the same loop, so that position by position they belong
        // together. The title is translated; the raw value is what comes back in valueChosen.
        for (const FormBackgroundStyle style : FormBackgroundStyle::allCases()) {
            styleTitles.append(T(style.displayName()));
            styleValues.append(style.rawValue());
        }
        auto *style = new SoftSegments(styleTitles, styleValues, QString(), body);
        style->setObjectName(QStringLiteral("style"));
        QObject::connect(style, &SoftSegments::valueChosen, style, [&workspace, formName](const QString &value) {
            // A value that names no style changes nothing.
            if (const auto chosen = FormBackgroundStyle::fromRawValue(value))
                FormBackgroundGroup::change(workspace, formName, [&](FormBackground &b) { b.style = *chosen; });
        });
        stack->addWidget(style);

        auto *colors = new QFormLayout;
        colors->setHorizontalSpacing(8);
        colors->setVerticalSpacing(6);
        colors->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Decided once, while the rows are made. Another style needs other rows, which is why
        // structureOf includes it.
        const bool isGradient = background->style == FormBackgroundStyle::gradient;
        colors->addRow(isGradient ? T(QStringLiteral("From")) : T(QStringLiteral("Color")),
                       colorWell("startColor", [&workspace, formName](const QColor &color) {
                           FormBackgroundGroup::change(workspace, formName, [&](FormBackground &b) {
                               b.startColor = FormBackground::hex(color);
                           });
                       }, body));
        if (isGradient) {
            colors->addRow(T(QStringLiteral("To")), colorWell("endColor", [&workspace, formName](const QColor &color) {
                               FormBackgroundGroup::change(workspace, formName, [&](FormBackground &b) {
                                   b.endColor = FormBackground::hex(color);
                               });
                           }, body));
            auto *direction = new QComboBox(body);
            direction->setObjectName(QStringLiteral("direction"));
            // The translated name is only the text. The raw value goes along as item data, and
            // both the handler below and showValues use that, so the language has no effect on
            // what is stored.
            for (const GradientDirection each : GradientDirection::allCases())
                direction->addItem(T(each.displayName()), each.rawValue());
            // The activated signal comes only from a choice by the user, so setting the index in
            // showValues does not write the direction back to the form.
            QObject::connect(direction, &QComboBox::activated, direction, [&workspace, formName, direction](int index) {
                if (const auto chosen = GradientDirection::fromRawValue(direction->itemData(index).toString()))
                    FormBackgroundGroup::change(workspace, formName, [&](FormBackground &b) { b.direction = *chosen; });
            });
            colors->addRow(T(QStringLiteral("Direction")), direction);
        }
        stack->addLayout(colors);

        auto *lightness = new QHBoxLayout;
        lightness->setSpacing(6);
        auto *symbol = new SymbolGlyph(FormBackgroundGroup::lightnessSymbol(*background), 11, SymbolGlyph::Ink::secondary,
                                       FontWeight::regular, body);
        symbol->setObjectName(QStringLiteral("lightnessSymbol"));
        auto *line = note(QString(), 11, &InspectorLook::secondary, body);
        line->setObjectName(QStringLiteral("lightness"));
        lightness->addWidget(symbol, 0, Qt::AlignTop);
        lightness->addWidget(line, 1);
        stack->addLayout(lightness);
    }
    // The segments, wells, tiles and lightness line are made without their values and get them
    // here, in the same way as at a later refresh. This must come last, because controls are found
    // by object name among the children of the body.
    showValues(body, workspace, formName);
    return body;
}

} // namespace

void FormBackgroundGroup::addBody(InspectorGroup &group, const FormObjectInspector::BodyContext &context)
{
    FormObjectInspectorModel &model = context.model;
    const FormDefinition *form = model.form();
    // Without a form the group's content is left as it was.
    if (!form)
        return;
    ProjectWorkspace &workspace = model.workspace();
    const QString formName = model.formName();
    // Controls made for one form never serve it under another name: they hold the name.
    group.content.structure = formName + QLatin1Char('\n') + structureOf(form->background);
    // Both functions run later, so they hold the workspace and a copy of the name, not the form
    // pointer. The form is looked up again by name each time, and one that no longer exists is
    // treated like a form on System.
    group.content.make = [&workspace, formName] { return makeBody(workspace, formName); };
    group.content.refresh = [&workspace, formName](QWidget *made) { showValues(made, workspace, formName); };
}

} // namespace brevastol
