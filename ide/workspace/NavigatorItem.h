#pragma once

#include <QString>
#include <optional>

namespace brevastol {

// One row of the project navigator. A value, compared by kind and every name it holds.
// Made by the factory of its kind; members a kind does not use stay empty.
class NavigatorItem {
public:
    // In declared order; the order only fixes hashing.
    enum class Kind {
        application,
        schema,
        menu,
        table,
        tableData,
        forms,
        form,
        reports,
        report,
        applicationScripts,
        script,
        tableScript,
        menuScript,
        shortcuts,
        styles,
        variables,
        translations,
        review,
    };

    static NavigatorItem application() { return NavigatorItem(Kind::application); }
    static NavigatorItem schema() { return NavigatorItem(Kind::schema); }
    static NavigatorItem menu() { return NavigatorItem(Kind::menu); }
    static NavigatorItem table(const QString &name) { return named(Kind::table, name); }
    static NavigatorItem tableData(const QString &table) { return named(Kind::tableData, table); }
    static NavigatorItem forms() { return NavigatorItem(Kind::forms); }
    static NavigatorItem form(const QString &name) { return named(Kind::form, name); }
    static NavigatorItem reports() { return NavigatorItem(Kind::reports); }
    static NavigatorItem report(const QString &name) { return named(Kind::report, name); }
    static NavigatorItem applicationScripts() { return NavigatorItem(Kind::applicationScripts); }
    // An application script, by its file name.
    static NavigatorItem script(const QString &file) { return named(Kind::script, file); }
    static NavigatorItem tableScript(const QString &table, const QString &file);
    static NavigatorItem menuScript(const QString &file);
    static NavigatorItem shortcuts() { return NavigatorItem(Kind::shortcuts); }
    static NavigatorItem styles() { return NavigatorItem(Kind::styles); }
    static NavigatorItem variables() { return NavigatorItem(Kind::variables); }
    static NavigatorItem translations(const std::optional<QString> &table = std::nullopt);
    static NavigatorItem review() { return NavigatorItem(Kind::review); }

    Kind kind() const { return m_kind; }
    // The one name of `table`, `tableData`, `form`, `report` and `script`.
    const QString &name() const { return m_name; }
    // The table of a `tableScript` and of a `translations` row that has one.
    const std::optional<QString> &table() const { return m_table; }
    // The script file of `tableScript` and `menuScript`.
    const QString &file() const { return m_file; }

    bool operator==(const NavigatorItem &) const = default;

private:
    explicit NavigatorItem(Kind kind) : m_kind(kind) {}
    static NavigatorItem named(Kind kind, const QString &name);

    Kind m_kind;
    QString m_name;
    std::optional<QString> m_table;
    QString m_file;
};

size_t qHash(const NavigatorItem &item, size_t seed = 0);

} // namespace brevastol
