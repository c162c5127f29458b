#pragma once

#include "FormModel/Variables/VariableDeclaration.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace brevastol {

// What the declared-variable rows do, without widgets: the host's list read and written
// through two functions, new names, adding, removing, moving, and what a name commit, a
// starting value and a note come to. The rows know nothing of the project: the host says
// through its actions how undo is recorded and how a rename reaches the scripts. Both forms
// of the rows (the variables tab's full one and the object panel's compact one) use it.
class VariableRowsLogic {
public:
    using Variables = QList<VariableDeclaration>;

    // How the rows reach the host's list.
    std::function<Variables()> read;
    std::function<void(const Variables &)> write;
    // Before adding or removing, with the undo label.
    std::function<void(const QString &label)> willEdit;
    // Before a rename is written, so the host can record its undo step while the list and
    // the scripts still hold the old name.
    std::function<void(const QString &from, const QString &to)> willRename;
    // After a rename was written.
    std::function<void(const QString &from, const QString &to)> didRename;

    // What became of a name commit, and what the field shows after it.
    struct NameCommit {
        enum class Outcome { unchanged, refused, renamed, gone };
        Outcome outcome = Outcome::unchanged;
        QString fieldText;
        bool operator==(const NameCommit &) const = default;
    };

    // The first of "newVariable", "newVariable2", "newVariable3" … that is acceptable among the names.
    static QString newName(const QStringList &existing);
    // The list with the rows at the offsets moved before the row that stood at the
    // destination offset (to the end at the list's length), keeping their order.
    static Variables moved(const Variables &variables, const QList<qsizetype> &offsets, qsizetype destination);

    Variables variables() const { return read ? read() : Variables(); }
    std::optional<VariableDeclaration> variable(const QUuid &id) const;
    // The names of every other variable of the list, in list order.
    QStringList others(const QUuid &id) const;

    const std::optional<QUuid> &selection() const { return m_selection; }
    void setSelection(std::optional<QUuid> selection) { m_selection = std::move(selection); }

    // Appends a new text variable with a fresh name and selects it; its id.
    QUuid addVariable();
    void removeVariable(const QUuid &id);
    void removeSelectedVariable();
    void moveVariables(const QList<qsizetype> &offsets, qsizetype destination);

    // A name field's text against the other names: the problem sentence, or none.
    std::optional<QString> nameProblem(const QUuid &id, const QString &typed) const;
    // The name field's help tag: the problem, or how a script reaches the stored name.
    QString nameHelp(const QUuid &id, const QString &typed) const;
    // Commits a typed name (on Return or when the field lets go of the focus).
    NameCommit commitName(const QUuid &id, const QString &typed);

    void setKind(const QUuid &id, VariableDeclaration::Kind kind);
    // An empty text stores none; any other text is stored exactly as typed.
    void setDefaultText(const QUuid &id, const QString &text);
    void setNote(const QUuid &id, const QString &text);

    static QString defaultPrompt(VariableDeclaration::Kind kind);
    // The starting value's help tag, by whether it reads as its kind.
    static QString defaultHelp(const VariableDeclaration &variable);
    static QString kindLabel(VariableDeclaration::Kind kind);

private:
    void update(const QUuid &id, const std::function<void(VariableDeclaration &)> &change);

    std::optional<QUuid> m_selection;
};

} // namespace brevastol
