#include "Menus/MenuShortcut.h"

#include "Menus/MenuDecoding.h"

namespace brevastol {

QString MenuShortcut::displayText() const
{
    QString text;
    if (control)
        text += QChar(0x2303);
    if (option)
        text += QChar(0x2325);
    if (shift)
        text += QChar(0x21E7);
    if (command)
        text += QChar(0x2318);
    return text + key.toUpper();
}

QJsonObject MenuShortcut::toJson() const
{
    return QJsonObject{{QStringLiteral("key"), key},
                       {QStringLiteral("command"), command},
                       {QStringLiteral("shift"), shift},
                       {QStringLiteral("option"), option},
                       {QStringLiteral("control"), control}};
}

MenuShortcut MenuShortcut::fromJson(const QJsonValue &value, const QString &codingPath)
{
    using namespace MenuDecoding;
    const QJsonObject json = object(value, codingPath);
    MenuShortcut shortcut;
    shortcut.command = requiredBool(json, QStringLiteral("command"), codingPath);
    shortcut.control = requiredBool(json, QStringLiteral("control"), codingPath);
    shortcut.key = requiredString(json, QStringLiteral("key"), codingPath);
    shortcut.option = requiredBool(json, QStringLiteral("option"), codingPath);
    shortcut.shift = requiredBool(json, QStringLiteral("shift"), codingPath);
    return shortcut;
}

} // namespace brevastol
