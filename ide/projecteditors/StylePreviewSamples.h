#pragma once

#include "FormModel/FormObject.h"
#include "FormModel/Look/FormBackground.h"
#include "FormModel/Look/StyleSheet.h"

#include <QBrush>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

// What the style preview lays out, without its widget: the backdrops to choose from, the
// kinds of sample objects, and each sample's object, text and size. The samples wear the
// previewed style alone, so neither a kind's default style nor the caption style shows.
namespace StylePreviewSamples {

struct Backdrop {
    // The title of its segment.
    QString name;
    QBrush fill;
    // The appearance of the samples on it.
    bool isLight = true;
    bool operator==(const Backdrop &) const = default;
};

// "Light" and "Dark" (the window background of each appearance), then the project's
// background presets titled "1", "2", … in stored order. Never empty.
QList<Backdrop> backdrops(const QList<FormBackground> &presets);
// The backdrop at the index, or the first one when there is none at it.
Backdrop chosen(const QList<Backdrop> &backdrops, int index);

// The kinds defaulting to the style (at most six, in declaration order), else label,
// button, text field and card; none without a style.
QList<FormObjectKind> sampleKinds(const StyleSheet &sheet, const std::optional<QUuid> &styleID);
// The sheet the samples are drawn with: the style alone, or an empty sheet.
StyleSheet previewSheet(const StyleSheet &sheet, const std::optional<QUuid> &styleID);

bool carriesCaption(FormObjectKind kind);
QString sampleText(FormObjectKind kind, const ObjectStyle &style);
// Grows with the style's font size (at least 13); a size too large to lay out is drawn
// as the largest that is.
QSizeF sampleSize(FormObjectKind kind, const ObjectStyle &style);
FormObject sampleObject(FormObjectKind kind, const ObjectStyle &style);

// "2 of 7".
QString decisionsText(const ObjectStyle &style);

} // namespace StylePreviewSamples
} // namespace brevastol
