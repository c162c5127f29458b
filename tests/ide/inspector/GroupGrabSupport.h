#pragma once

// Pictures of the panel's groups for judging by eye, and a click on a segment of a
// segmented control, shared by the group tests.

#include "../shell/ShellTestSupport.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SoftSegments.h"

#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QTest>
#include <QWidget>

namespace brevastol::test {

inline void settleGroups()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    flushDeferredDeletes();
}

// With BREVASTOL_GRAB_DIR set, saves the part as name.png there, then again as
// name-dark.png after the holder (the panel around it) turned to the dark palette, as it
// does when the desktop turns dark; the holder gets its palette back afterwards. The
// part is looked up again after the switch, since a group may rebuild its body.
template <typename Find>
void grabLightAndDark(QWidget *holder, Find part, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty() || !holder)
        return;
    QDir().mkpath(folder);
    settleGroups();
    if (QWidget *shown = part())
        shown->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    holder->setPalette(LookColors::dark().palette());
    settleGroups();
    if (QWidget *shown = part())
        shown->grab().save(QDir(folder).filePath(name + QStringLiteral("-dark.png")));
    holder->setPalette(QPalette());
    settleGroups();
}

inline void grabLightAndDark(QWidget *whole, const QString &name)
{
    grabLightAndDark(whole, [whole] { return whole; }, name);
}

// A click in the middle of the segment that stands for the value.
inline void clickSegment(SoftSegments *segments, const QString &value)
{
    const qsizetype index = segments->values().indexOf(value);
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(index).center().toPoint());
    settleGroups();
}

} // namespace brevastol::test
