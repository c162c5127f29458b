#pragma once

#include <QString>
#include <optional>

namespace brevastol {

// The document an editor tab shows. A value: two tabs are equal when they are of the same
// kind and name the same document, and an open tab is found again by equality.
//
// A tab is made by the factory of its kind; members a kind does not use stay empty, so
// equality and hashing need no knowledge of the kinds.
class EditorTab {
public:
    // In declared order; the order only fixes hashing.
    enum class Kind {
        applicationSettings,
        schema,
        menu,
        data,
        script,
        form,
        formScript,
        tableScript,
        menuScript,
        shortcuts,
        report,
        styles,
        variables,
        translations,
        review,
    };

    static EditorTab applicationSettings() { return EditorTab(Kind::applicationSettings); }
    static EditorTab schema() { return EditorTab(Kind::schema); }
    static EditorTab menu() { return EditorTab(Kind::menu); }
    // The records of one table.
    static EditorTab data(const QString &table);
    // An application script, by its file name ("app.onStart.js").
    static EditorTab script(const QString &file);
    static EditorTab form(const QString &name);
    static EditorTab formScript(const QString &form, const QString &file);
    static EditorTab tableScript(const QString &table, const QString &file);
    static EditorTab menuScript(const QString &file);
    static EditorTab shortcuts() { return EditorTab(Kind::shortcuts); }
    static EditorTab report(const QString &name);
    static EditorTab styles() { return EditorTab(Kind::styles); }
    static EditorTab variables() { return EditorTab(Kind::variables); }
    // The application's translations without a table, else those of one table.
    static EditorTab translations(const std::optional<QString> &table = std::nullopt);
    // The project's to-do list.
    static EditorTab review() { return EditorTab(Kind::review); }

    Kind kind() const { return m_kind; }
    // The one name of `data` (the table), `script` (the file), `form` and `report`.
    const QString &name() const { return m_name; }
    // The form of a `formScript`.
    const QString &form() const { return m_form; }
    // The table of a `tableScript` and of a `translations` tab that has one.
    const std::optional<QString> &table() const { return m_table; }
    // The script file of `formScript`, `tableScript` and `menuScript`.
    const QString &file() const { return m_file; }

    // The identity in lists and in the tab strip, such as "formScript:Start/form.onOpen.js".
    QString id() const;
    // What the tab strip, quick open and messages about the tab show.
    QString title() const;
    // The symbol drawn beside the title.
    QString symbol() const;
    // The project path of the script the tab edits; only the four script kinds have one.
    std::optional<QString> scriptPath() const;
    bool isScript() const { return scriptPath().has_value(); }

    bool operator==(const EditorTab &) const = default;

private:
    explicit EditorTab(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_name;
    QString m_form;
    std::optional<QString> m_table;
    QString m_file;
};

size_t qHash(const EditorTab &tab, size_t seed = 0);

} // namespace brevastol
