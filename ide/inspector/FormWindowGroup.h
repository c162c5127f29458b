#pragma once

#include "FormModel/FormDefinition.h"
#include "inspector/FormObjectInspector.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace brevastol {

class ProjectWorkspace;
struct Schema;

// The form's Window group: title, kind of window, the table it shows, size, resizing,
// title-bar buttons, header and size limits. The rules of the optional fields live here
// without widgets, so they are read and written the same way by the body and its tests.
// None of these writes records an undo step.
class FormWindowGroup {
public:
    // One entry of the "Shows a" picker: the title shown and the table's own name (empty
    // for "Nothing").
    struct TableEntry {
        QString title;
        QString name;
        bool operator==(const TableEntry &) const = default;
    };
    // Which of the rows that depend on other settings are shown.
    struct Rows {
        bool closeButton = false;
        bool minimizeButton = false;
        bool header = false;
        bool sizeLimits = false;
        bool operator==(const Rows &) const = default;
    };
    enum class Limit { minimumWidth, minimumHeight, maximumWidth, maximumHeight };

    static QString kindExplanation(WindowType kind);
    static Rows rows(const FormDefinition &form);
    // "Nothing", then every table that is no link table, in the data model's order,
    // titled with its singular.
    static QList<TableEntry> tableEntries(const Schema &schema);

    // Close and minimise buttons: absent reads as on; on stores absent, off stores false.
    static bool windowButtonShown(const std::optional<bool> &stored) { return stored.value_or(true); }
    static std::optional<bool> windowButtonStored(bool on);
    // The header to the top: only true reads as on; on stores true, off stores absent.
    static bool headerShown(const std::optional<bool> &stored) { return stored.value_or(false); }
    static std::optional<bool> headerStored(bool on);
    // Size limits: absent reads as 0; a number above 0 is stored, anything else is absent.
    static double limitShown(const std::optional<double> &stored) { return stored.value_or(0); }
    static std::optional<double> limitStored(double value);
    static std::optional<double> &limitField(FormDefinition &form, Limit limit);

    // --- Writing, by the form's name; a name that is no form changes nothing.
    static void setTitle(ProjectWorkspace &workspace, const QString &formName, const QString &title);
    static void setKind(ProjectWorkspace &workspace, const QString &formName, WindowType kind);
    // The empty name of "Nothing" removes the bound table.
    static void setBoundTable(ProjectWorkspace &workspace, const QString &formName, const QString &table);
    static void setSize(ProjectWorkspace &workspace, const QString &formName, std::optional<double> width,
                        std::optional<double> height);
    static void setResizable(ProjectWorkspace &workspace, const QString &formName, bool isResizable);
    static void setCloseButton(ProjectWorkspace &workspace, const QString &formName, bool on);
    static void setMinimizeButton(ProjectWorkspace &workspace, const QString &formName, bool on);
    static void setHeader(ProjectWorkspace &workspace, const QString &formName, bool on);
    static void setLimit(ProjectWorkspace &workspace, const QString &formName, Limit limit, double value);

    // Fills the "form.window" group's body.
    static void addBody(InspectorGroup &group, const FormObjectInspector::BodyContext &context);
};

} // namespace brevastol
