#pragma once

#include "FormModel/FormObject.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

// The form designer's commands that line up several selected objects. Each computes
// the new origins or sizes of the objects that have to change, keyed by object id,
// and changes nothing itself; objects already in place are left out.
namespace ObjectArrangement {

class Alignment {
public:
    enum Case : unsigned char { left, horizontalCenter, right, top, verticalCenter, bottom };

    constexpr Alignment(Case value = left) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<Alignment> allCases();
    // Exactly the stored texts; anything else gives nothing.
    static std::optional<Alignment> fromRawValue(const QString &rawValue);
    QString rawValue() const;
    // The command's title in the designer ("Align Left").
    QString displayName() const;
    // The name of the command's symbol image.
    QString symbol() const;

private:
    Case m_case;
};

class Distribution {
public:
    enum Case : unsigned char { horizontally, vertically };

    constexpr Distribution(Case value = horizontally) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<Distribution> allCases();
    static std::optional<Distribution> fromRawValue(const QString &rawValue);
    QString rawValue() const;
    QString displayName() const;
    QString symbol() const;

private:
    Case m_case;
};

// Object id to new origin (x, y) or new size (width, height).
using Origins = QMap<QString, QPointF>;
using Sizes = QMap<QString, QSizeF>;

// On the common edge or centre of all the objects; centres are rounded to whole points.
Origins align(const QList<FormObject> &objects, Alignment to);
// Equal space between neighbours, the first and last staying put (up to rounding).
Origins distribute(const QList<FormObject> &objects, Distribution distribution);
// The widest width and/or the tallest height for every object.
Sizes matchSize(const QList<FormObject> &objects, bool width, bool height);
// Stacked from the top-left object downward, `perColumn` to a column, columns as far
// apart as the widest object plus the gap.
Origins arrangeInColumns(const QList<FormObject> &objects, qint64 perColumn, double gap);

} // namespace ObjectArrangement

} // namespace brevastol
