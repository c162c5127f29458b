#pragma once

#include "../shell/ShellTestSupport.h"
#include "AssistantTestSupport.h"
#include "CannedHttpServer.h"
#include "Kit/LookColors.h"
#include "preferences/AISettings.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QPalette>
#include <QWidget>

namespace brevastol::test {

// A chat-completions answer whose message is the text.
inline CannedAnswer modelAnswer(const QString &content)
{
    return CannedAnswer::json({{QStringLiteral("choices"),
                                QJsonArray{QJsonObject{{QStringLiteral("message"),
                                                        QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                    {QStringLiteral("content"), content}}}}}}});
}

// The program with its windows, transcripts in a folder of the test's own, and a model on
// this computer that answers from a script. The assistant's settings point at that model
// unless a test chooses otherwise.
struct AssistantShell {
    AssistantFolders folders;
    CannedHttpServer model;
    ShellProgram shell;

    AssistantShell()
    {
        AISettings &settings = shell.controller().ai();
        settings.setProvider(AISettings::Provider::custom);
        settings.reloadForProvider();
        settings.setEndpoint(model.address() + QStringLiteral("/v1"));
        settings.setModel(QStringLiteral("qwen3"));
    }

    ApplicationController &controller() { return shell.controller(); }
};

// The application in the dark palette while it lives, the light one before and after.
struct Appearance {
    QPalette before = QApplication::palette();
    explicit Appearance(bool dark) { QApplication::setPalette((dark ? LookColors::dark() : LookColors::light()).palette()); }
    ~Appearance() { QApplication::setPalette(before); }
};

// Saves the widget as "‹name›-light.png" or "‹name›-dark.png" into BREVASTOL_GRAB_DIR, when set.
inline void grabLook(QWidget *widget, const QString &name, bool dark)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(
        QDir(folder).filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")))));
}

} // namespace brevastol::test
