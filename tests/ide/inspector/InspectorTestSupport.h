#pragma once

// The shop project's Start form laid out for the designer (a button with an onClick
// script, a box and a text field), with the per-user settings in the test's own folder.

#include "../formdesigner/FormDesignerTestSupport.h"
#include "inspector/FormObjectInspectorModel.h"
#include "inspector/InspectorSettings.h"

#include <QSettings>

namespace brevastol::test {

// The form the benches inspect.
inline const QString start = QStringLiteral("Start");

// Test programs run side by side: each test keeps its settings in a folder of its own.
struct PrivateSettings {
    TemporaryFolder settingsFolder;
    PrivateSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           settingsFolder.filePath(QStringLiteral("settings")));
    }
};

struct InspectorBench : PrivateSettings, DesignerBench {
    FormObjectInspectorModel model{*workspace, QStringLiteral("Start")};

    explicit InspectorBench(const QList<FormObject> &objects = startObjects()) : DesignerBench(objects) {}

    void setScript(const QString &file, const QString &text)
    {
        QMap<QString, QString> scripts = workspace->formScripts();
        scripts.insert(QStringLiteral("forms/Start/") + file, text);
        workspace->setFormScripts(scripts);
    }
};

} // namespace brevastol::test
