/*
 * Gives typed access to the variant behind a menu item's kind and stores it as JSON. Each accessor
 * yields a value for its own alternative and an empty optional for the others, so one call both
 * tests the kind and gets its content. In JSON the kind is an object whose single key names the
 * case, and toJson and fromJson must agree on those keys and on the names inside them.
 */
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
    // std::visit needs an overload for every alternative, so a kind added to the variant must get
    // one here.
    struct Writer {
        QJsonObject operator()(const OpenForm &form) const
        {
            // A form named Orders is written as {"openForm": {"_0": "Orders"}}.
            return {{QStringLiteral("openForm"), QJsonObject{{QStringLiteral("_0"), form.formName}}}};
        }
        QJsonObject operator()(const Script &script) const
        {
            // The content is keyed "file" here and not "_0", so fromJson reads it as a named
            // member.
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

MenuItemKind MenuItemKind::fromJson(const QJsonValue &value, const QString &codingPath)
{
    return readMenuPart([&] { return fromJson(JsonReader(value, codingPath)); });
}

MenuItemKind MenuItemKind::fromJson(const JsonReader &reader)
{
    // A new kind needs both an entry here and a branch below: a name listed without a branch would
    // be read as a separator.
    static const QStringList caseNames{QStringLiteral("openForm"), QStringLiteral("script"),
                                       QStringLiteral("system"), QStringLiteral("separator")};
    const QString found = reader.singleCase(caseNames);
    if (found == QLatin1String("openForm"))
        return openForm(reader.payload(found).string());
    if (found == QLatin1String("script"))
        return script(reader.member(found).string(QStringLiteral("file")));
    if (found == QLatin1String("system")) {
        const JsonReader raw = reader.payload(found);
        const std::optional<SystemMenuAction> action = systemMenuActionFromRawValue(raw.string());
        // An unknown action is refused and not skipped, so one such item makes the whole bar
        // unreadable and fromStoredFile falls back to the standard one.
        if (!action)
            raw.fail(QStringLiteral("Cannot initialize SystemMenuAction from invalid String value %1").arg(raw.string()));
        return system(*action);
    }
    // The separator's payload must still be an object.
    reader.member(found).optionalMember(QStringLiteral("_0"));
    return separator();
}

} // namespace brevastol
