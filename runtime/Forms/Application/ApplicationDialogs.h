#pragma once

#include "Scripting/FilePanelRequest.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// A modal alert: its look, its two texts, its buttons and an optional line of text.
struct AlertRequest {
    enum class Style { informational, warning, critical };

    Style style = Style::informational;
    QString message;
    QString informativeText;
    // From the first, which Return chooses (unless it is the destructive one). None: the
    // system's own single default button.
    QStringList buttons;
    // The button that Escape chooses.
    std::optional<qsizetype> escapeButton;
    // A single-line text field 280 × 24 points under the texts, holding this text and
    // taking the keyboard focus when the alert opens.
    std::optional<QString> textField;
    // The button whose choice destroys something (deletes, clears, loses changes). It is
    // never the default: Return then chooses the escape button, so a hurried Return is safe.
    std::optional<qsizetype> destructiveButton;

    bool operator==(const AlertRequest &) const = default;
};

// How the user dismissed an alert.
struct AlertAnswer {
    // The index of the button chosen among the request's buttons; none for any other
    // way out (the system's default button of an alert without buttons).
    std::optional<qsizetype> button;
    // What the text field held, when the request had one.
    QString text;

    bool operator==(const AlertAnswer &) const = default;
};

// The alerts a running application shows. A host shows each one modally with runAlert;
// the wording and the reading of the answers are the same everywhere and live here.
// Main thread only: every call returns when the user has answered, and no event of
// another window is delivered meanwhile.
class ApplicationDialogs {
public:
    enum class UnsavedChangesAnswer { closeAndLoseIt, keepEditing };

    virtual ~ApplicationDialogs() = default;

    virtual AlertAnswer runAlert(const AlertRequest &request) = 0;
    // A file panel for a script: the chosen path, or none when the person cancels. A
    // host without file panels answers none, as a cancelled panel does.
    virtual std::optional<QString> chooseFile(const FilePanelRequest &request);

    // A message with one "OK" button.
    void alert(const QString &message);
    // The same as a warning.
    void showError(const QString &message);
    // A question with the given buttons, the first chosen by Return; answers the index of
    // the button chosen, none for the system's default button of an empty list.
    std::optional<qsizetype> confirm(const QString &message, const QStringList &buttons);
    // A question with the buttons "OK" and "Cancel", written as these English words;
    // answers true for "OK".
    bool confirm(const QString &message);
    // A line of text with "OK" and "Cancel"; "OK" answers the text (maybe empty), anything
    // else none.
    std::optional<QString> prompt(const QString &message, const QString &initialText);
    // Whether to close a window whose record could not be saved: "Close and Lose It" or
    // "Keep Editing" (Return, Escape, and every other way out).
    UnsavedChangesAnswer askAboutUnsavedChanges(const QString &message, const QString &informativeText);

    // The two buttons of a question whose script gave no titles of its own.
    static QStringList fallbackConfirmButtons();
};

} // namespace brevastol
