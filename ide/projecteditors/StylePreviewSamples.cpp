/*
 * Works out what the style preview shows, as functions that keep no state between calls. The
 * presets become a list of backdrops, a style ID becomes a list of kinds and a sheet reduced to
 * that style, and a kind with a style becomes a form object. sampleObject draws the pieces
 * together, taking its text from sampleText and its size from sampleSize. Both it and sampleSize
 * ask carriesCaption, so the caption and the room for it depend on one rule.
 */
#include "projecteditors/StylePreviewSamples.h"

#include "Kit/LookColors.h"
#include "Support/RuntimeText.h"

#include <algorithm>
#include <cmath>

namespace brevastol::StylePreviewSamples {

namespace {

// The largest font size a sample is made room for: the size the drawing itself stops at.
constexpr double largestLaidOutSize = 4096;
constexpr qsizetype mostSamples = 6;

} // namespace

QList<Backdrop> backdrops(const QList<FormBackground> &presets)
{
    QList<Backdrop> list{{T(QStringLiteral("Light")), QBrush(LookColors::light().windowBackground), true},
                         {T(QStringLiteral("Dark")), QBrush(LookColors::dark().windowBackground), false}};
    // The two fixed backdrops come first, so the preset at position 0 gets the title "1" but
    // stands at index 2 of the list.
    for (qsizetype index = 0; index < presets.size(); ++index) {
        const FormBackground &preset = presets.at(index);
        list.append({QString::number(index + 1), preset.swiftUIStyle(), preset.isLight()});
    }
    return list;
}

Backdrop chosen(const QList<Backdrop> &backdrops, int index)
{
    // The fallback needs a list with at least one entry, which backdrops provides. Both -1 and an
    // index equal to the size give the first.
    return index >= 0 && index < backdrops.size() ? backdrops.at(index) : backdrops.first();
}

QList<FormObjectKind> sampleKinds(const StyleSheet &sheet, const std::optional<QUuid> &styleID)
{
    if (!styleID)
        return {};
    QList<FormObjectKind> kinds = sheet.kinds(*styleID);
    if (kinds.isEmpty())
        kinds = {FormObjectKind::label, FormObjectKind::button, FormObjectKind::textField, FormObjectKind::card};
    // A shorter list comes through whole, so the four fallback kinds stay four, while nine kinds
    // are cut to the first six.
    return kinds.mid(0, mostSamples);
}

StyleSheet previewSheet(const StyleSheet &sheet, const std::optional<QUuid> &styleID)
{
    const std::optional<ObjectStyle> style = sheet.style(styleID);
    return style ? StyleSheet{{*style}, {}, std::nullopt} : StyleSheet::empty();
}

bool carriesCaption(FormObjectKind kind)
{
    // A kind not listed gets a caption, and with it the extra height in sampleSize, so a new kind
    // without one has to be added here.
    switch (kind) {
    case FormObjectKind::checkbox:
    case FormObjectKind::label:
    case FormObjectKind::button:
    case FormObjectKind::box:
    case FormObjectKind::tabs:
    case FormObjectKind::timer:
    case FormObjectKind::separator:
    case FormObjectKind::card: return false;
    default: return true;
    }
}

QString sampleText(FormObjectKind kind, const ObjectStyle &style)
{
    switch (kind) {
    case FormObjectKind::checkbox:
    case FormObjectKind::box: return style.name.isEmpty() ? QStringLiteral("Beispiel") : style.name;
    case FormObjectKind::label: return style.name.isEmpty() ? QStringLiteral("Beispieltext") : style.name;
    case FormObjectKind::button: return QStringLiteral("Save");
    case FormObjectKind::card: return QStringLiteral("1.284");
    default: return QStringLiteral("Müller & Söhne");
    }
}

QSizeF sampleSize(FormObjectKind kind, const ObjectStyle &style)
{
    const double stored = style.fontSize.value_or(13);
    // NaN would pass through clamp unchanged, so values that are not finite are replaced by 13
    // first. A size of 9 becomes 13, 20 stays 20 and 5000 becomes 4096.
    const double t = std::isfinite(stored) ? std::clamp(stored, 13.0, largestLaidOutSize) : 13.0;
    switch (kind) {
    case FormObjectKind::textArea: return {240, 64};
    // At size 13 the text needs 27, so the minimum of 28 holds; at 20 the button is 34 high.
    case FormObjectKind::button: return {150, std::max(t + 14, 28.0)};
    case FormObjectKind::list:
    case FormObjectKind::chart:
    case FormObjectKind::sparkline: return {240, 96};
    case FormObjectKind::box: return {240, 90};
    case FormObjectKind::card: return {190, 92};
    default: break;
    }
    // A caption line stands above the kinds that carry one; the rest carry none here.
    const bool captionLine = carriesCaption(kind) && kind != FormObjectKind::textArea;
    // A text field at size 13 is 24 + 19 = 43 high and at size 20 it is 30 + 19 = 49; a label at
    // size 20 stays at 30.
    return {240, std::max(t + 10, 24.0) + (captionLine ? 19 : 0)};
}

FormObject sampleObject(FormObjectKind kind, const ObjectStyle &style)
{
    ObjectSettings settings;
    // The sample finds its look through this ID, so it must be drawn with a sheet that holds the
    // same style, as previewSheet returns.
    settings.styleID = style.id;
    switch (kind) {
    case FormObjectKind::textField:
    case FormObjectKind::passwordField:
    case FormObjectKind::textArea:
    case FormObjectKind::numberField:
    case FormObjectKind::recordField:
    case FormObjectKind::searchField:
    case FormObjectKind::card: settings.placeholder = QStringLiteral("1.234,56 €"); break;
    default: break;
    }
    if (kind == FormObjectKind::card)
        settings.symbolName = QStringLiteral("chart.bar.fill");
    const QSizeF size = sampleSize(kind, style);
    const std::optional<QString> caption =
        carriesCaption(kind) ? std::optional(QStringLiteral("Caption")) : std::nullopt;
    // Each call creates a fresh ID, so two samples of one kind are still separate objects. The
    // position stays 0, 0 because the canvas places samples itself and reads just their width and
    // height.
    return FormObject(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), QStringLiteral("Sample"), kind, 0,
                      0, size.width(), size.height(), Anchors{true, true, false, false}, std::nullopt, std::nullopt,
                      caption, std::nullopt, sampleText(kind, style), true, true, settings);
}

QString decisionsText(const ObjectStyle &style)
{
    // Only the first number is computed; the 7 is part of the text and does not follow a change in
    // what decisions() counts.
    return T(QStringLiteral("%@ of 7"), style.decisions());
}

} // namespace brevastol::StylePreviewSamples
