#include "Menus/MenuItemKind.h"

#include "Menus/MenuDecoding.h"

namespace brevastol {

std::optional<QString> MenuItemKind::formName() const
{
    if (const auto *form = std::get_if<OpenForm>(&value))
        return form->formName;
    return std::nullopt;
}

std::optional<QString> MenuItemKind::scriptFile() const
{
    if (const auto *script = std::get_if<Script>(&value))
        return script->file;
    return std::nullopt;
}

std::optional<SystemMenuAction> MenuItemKind::systemAction() const
{
    if (const auto *system = std::get_if<System>(&value))
        return system->action;
    return std::nullopt;
}

QJsonObject MenuItemKind::toJson() const
{
    struct Writer {
        QJsonObject operator()(const OpenForm &form) const
        {
            return {{QStringLiteral("openForm"), QJsonObject{{QStringLiteral("_0"), form.formName}}}};
        }
        QJsonObject operator()(const Script &script) const
        {
            return {{QStringLiteral("script"), QJsonObject{{QStringLiteral("file"), script.file}}}};
        }
        QJsonObject operator()(const System &system) const
        {
            return {{QStringLiteral("system"), QJsonObject{{QStringLiteral("_0"), rawValue(system.action)}}}};
        }
        QJsonObject operator()(const Separator &) const
        {
            return {{QStringLiteral("separator"), QJsonObject()}};
        }
    };
    return std::visit(Writer{}, value);
}

MenuItemKind MenuItemKind::fromJson(const QJsonValue &json, const QString &codingPath)
{
    using namespace MenuDecoding;
    const QJsonObject kind = object(json, codingPath);
    static const QStringList caseNames{QStringLiteral("openForm"), QStringLiteral("script"),
                                       QStringLiteral("system"), QStringLiteral("separator")};
    QString found;
    int count = 0;
    for (const QString &name : caseNames) {
        if (kind.contains(name)) {
            found = name;
            ++count;
        }
    }
    if (count != 1)
        fail(codingPath, QStringLiteral("Invalid number of keys found, expected one."));
    const QString payloadPath = member(codingPath, found);
    const QJsonObject payload = requiredObject(kind, found, codingPath);
    if (found == QLatin1String("openForm"))
        return openForm(requiredString(payload, QStringLiteral("_0"), payloadPath));
    if (found == QLatin1String("script"))
        return script(requiredString(payload, QStringLiteral("file"), payloadPath));
    if (found == QLatin1String("system")) {
        const QString raw = requiredString(payload, QStringLiteral("_0"), payloadPath);
        const std::optional<SystemMenuAction> action = systemMenuActionFromRawValue(raw);
        if (!action)
            fail(member(payloadPath, QStringLiteral("_0")),
                 QStringLiteral("Cannot initialize SystemMenuAction from invalid String value %1").arg(raw));
        return system(*action);
    }
    return separator();
}

} // namespace brevastol
