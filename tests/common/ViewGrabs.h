#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace brevastol::test {

// Saves a picture of what the user sees as ‹name›.png, when BREVASTOL_GRAB_FOLDER names a
// folder for them; without it nothing is drawn or written.
inline void saveGrab(QWidget &view, const QString &name)
{
    const QString target = qEnvironmentVariable("BREVASTOL_GRAB_FOLDER");
    if (target.isEmpty())
        return;
    QDir().mkpath(target);
    view.grab().save(QDir(target).filePath(name + QStringLiteral(".png")));
}

} // namespace brevastol::test
