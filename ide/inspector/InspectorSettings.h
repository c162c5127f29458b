#pragma once

#include <QObject>
#include <QString>

namespace brevastol {

// The inspectors' per-user choices: the column's width and which groups are expanded.
// Every project window reads them through this one object, which announces each change,
// so a group collapsed or a column dragged in one window follows in all of them at once;
// the values themselves live in the user defaults and outlast the program.
class InspectorSettings : public QObject {
    Q_OBJECT
public:
    static inline const QString widthKey = QStringLiteral("inspector.width");
    static inline const QString expandedKeyPrefix = QStringLiteral("inspector.expanded.");
    static constexpr double defaultWidth = 300;
    static constexpr double minimumWidth = 240;
    static constexpr double maximumWidth = 620;

    static InspectorSettings &shared();

    // The width as stored; the default when nothing (or no finite number) is stored.
    double storedWidth() const;
    // Stored as given: only the shown width is limited.
    void setStoredWidth(double width);
    // The stored width brought within the limits, first the upper, then the lower.
    static double shownWidth(double stored);
    int shownWidth() const;
    // Where a drag that began at `startWidth` and has moved `translation` to the right
    // leaves the width: moving left widens the column, which sits at the window's right.
    static double draggedWidth(double startWidth, double translation);

    // The group's stored state, or its default while the developer has not chosen.
    bool isExpanded(const QString &groupID, bool defaultExpanded) const;
    void setExpanded(const QString &groupID, bool expanded);
    void toggleExpanded(const QString &groupID, bool defaultExpanded);

signals:
    void widthChanged();
    void expansionChanged(const QString &groupID);

private:
    InspectorSettings() = default;
};

} // namespace brevastol
