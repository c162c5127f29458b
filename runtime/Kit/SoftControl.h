#pragma once

#include "Kit/LookColors.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

// The quiet look of the popup-menu and segmented form objects (and the search field's
// ground): a faint rounded ground that grows stronger under the pointer. Here are its
// measures and colours and the decisions of what the controls show, so that the
// running form and the form designer's pictures of it agree.
struct SoftControl {
    // Corner radius of the soft ground and of the segment bar.
    static constexpr double radius = 6;
    static constexpr double restingStrength = 0.22;
    static constexpr double hoveringStrength = 0.34;
    static constexpr int hoverMilliseconds = 120;
    static constexpr double focusRingWidth = 2;

    // Popup face: padding left and right, space between the text and the chevron.
    static constexpr double popupPadding = 9;
    static constexpr double popupSpacing = 6;
    static constexpr double chevronSize = 9;

    // Segment bar.
    static constexpr double segmentTitleSize = 12;
    static constexpr double pillInset = 2;
    static constexpr double pillRadius = 5;
    static constexpr double pillShadowBlur = 2;
    static constexpr double pillShadowOffset = 1;
    static constexpr double pillShadowStrength = 0.16;
    static constexpr int segmentMilliseconds = 140;

    // The ground's fill: the quaternary label colour, stronger under the pointer.
    static QColor fill(bool hovering, const LookColors &colors = LookColors::current());
    // The fill on the way between resting (0) and hovering (1).
    static QColor fill(double hoverAmount, const LookColors &colors);
    // The paper of text fields lying on a soft ground.
    static QColor paper(const LookColors &colors = LookColors::current());

    // One item of a popup: a label shown to the user and the value it stands for.
    struct Choice {
        QString label;
        QString value;
        bool operator==(const Choice &) const = default;
    };
    // The text on a popup's face: the label of the first choice with the value, else a
    // value that is not empty as it is, else the placeholder.
    static QString popupText(const QList<Choice> &choices, const QString &value, const QString &placeholder);
    // The face text is faint (tertiary) while nothing is chosen and a placeholder stands in.
    static bool popupTextIsFaint(const QString &value, const QString &placeholder);
    // The items of the popup's menu, in order: with `showsEmpty` first a one-space item
    // that clears the value, then one item per choice, titled with its label verbatim.
    static QList<Choice> popupMenu(const QList<Choice> &choices, bool showsEmpty);

    // One segment of a segment bar.
    struct Segment {
        QString title;
        QString value;
        bool isChosen = false;
        bool operator==(const Segment &) const = default;
    };
    // One segment per value, in order, titled with the label at its position or, where
    // the labels run out, with the value itself; labels beyond the values are ignored.
    static QList<Segment> segments(const QStringList &labels, const QStringList &values, const QString &value);
};

} // namespace brevastol
