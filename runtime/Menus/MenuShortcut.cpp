/*
 * Renders a shortcut as text and carries it to and from JSON. toJson writes all five keys, false
 * modifiers included, because fromJson requires each one, so what is written can be read back.
 */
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
    // Control, shift and command on "f" give ⌃⇧⌘F, whatever case the key was stored in.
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
    // The reader is built inside the lambda, so readMenuPart covers its construction as well as
    // the reads that follow.
    return readMenuPart([&] { return fromJson(JsonReader(value, codingPath)); });
}

MenuShortcut MenuShortcut::fromJson(const JsonReader &reader)
{
    MenuShortcut shortcut;
    shortcut.command = reader.boolean(QStringLiteral("command"));
    shortcut.control = reader.boolean(QStringLiteral("control"));
    shortcut.key = reader.string(QStringLiteral("key"));
    shortcut.option = reader.boolean(QStringLiteral("option"));
    shortcut.shift = reader.boolean(QStringLiteral("shift"));
    return shortcut;
}

} // namespace brevastol
