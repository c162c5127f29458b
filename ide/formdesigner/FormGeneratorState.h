#pragma once

#include "FormModel/FormBuilder.h"
#include "formdesigner/FormGeneratorItem.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class QSettings;

namespace brevastol {

class ProjectWorkspace;

// Everything the form generator sheet shows and decides, without widgets: the choices the
// developer makes for one new entry form or list of a table, the values derived from them
// (the summary, the first problem, the tall-form hint, the natural size, the preview), and
// Create. The remembered window sizes live in the settings store it is given, so they
// outlast the sheet and the project. Derived values follow the workspace's data model and
// forms; `changed` announces every change of either.
class FormGeneratorState : public QObject {
    Q_OBJECT
public:
    using Shape = FormBuilder::Recipe::Shape;
    using Paging = FormBuilder::Paging;

    struct PaletteColor {
        QString name;
        QString hex;
        bool operator==(const PaletteColor &) const = default;
    };
    static const QList<PaletteColor> &palette();
    // Stable from run to run, so a table always proposes the same colour.
    static qsizetype paletteIndex(const QString &tableName);

    static inline const QString entryWidthKey = QStringLiteral("generator.entry.width");
    static inline const QString entryHeightKey = QStringLiteral("generator.entry.height");
    static inline const QString listWidthKey = QStringLiteral("generator.list.width");
    static inline const QString listHeightKey = QStringLiteral("generator.list.height");
    static constexpr double minimumWidth = 320;
    static constexpr double minimumHeight = 200;
    static constexpr double tallestComfortable = 620;

    FormGeneratorState(ProjectWorkspace &workspace, const QString &tableName, Shape initialShape, QSettings &settings,
                       QObject *parent = nullptr);

    ProjectWorkspace &workspace() const { return m_workspace; }
    const QString &tableName() const { return m_tableName; }
    Shape initialShape() const { return m_initialShape; }

    // Proposes the names, symbol, colour and form to open, and offers the table's fields,
    // all ticked. Only the first call does anything.
    void start();
    bool isStarted() const { return m_started; }

    // --- The choices
    Shape shape() const { return m_shape; }
    const QString &entryName() const { return m_entryName; }
    const QString &listName() const { return m_listName; }
    // The name of the shape in force: the "Name" field edits this one.
    const QString &name() const;
    void setName(const QString &name);
    void setEntryName(const QString &name);
    void setListName(const QString &name);
    bool wantsHeader() const { return m_wantsHeader; }
    void setWantsHeader(bool on);
    bool headerToTheTop() const { return m_headerToTheTop; }
    void setHeaderToTheTop(bool on);
    const QString &symbolName() const { return m_symbolName; }
    void setSymbolName(const QString &name);
    // What the symbol picker hands back: none puts the plain table symbol back.
    void setPickedSymbol(const std::optional<QString> &name);
    const QString &color() const { return m_color; }
    void setColor(const QString &hex);
    bool wantsRowActions() const { return m_wantsRowActions; }
    void setWantsRowActions(bool on);
    bool wantsSearchBox() const { return m_wantsSearchBox; }
    void setWantsSearchBox(bool on);
    const QString &opensForm() const { return m_opensForm; }
    void setOpensForm(const QString &form);
    Paging paging() const { return m_paging; }
    void setPaging(Paging paging);

    // --- The items
    const QList<FormGeneratorItem> &items() const { return m_items; }
    void setItems(const QList<FormGeneratorItem> &items);
    void setAllFields(bool on);
    void addHeading();
    void removeHeading(const QUuid &id);
    // As a list's drag and drop reports it: the destination counts the rows before the move.
    void moveItems(const QList<qsizetype> &fromOffsets, qsizetype toOffset);
    void setTick(const QUuid &id, bool on);
    void setCaption(const QUuid &id, const QString &caption);

    // --- Window size
    std::optional<double> rememberedWidth() const;
    std::optional<double> rememberedHeight() const;
    QSizeF naturalSize() const;
    double shownWidth() const;
    double shownHeight() const;
    // Rounded to whole points, halves away from zero, and kept to the minimum; stored for
    // the shape in force at once, so a cancelled sheet keeps it too.
    void enterWidth(double width);
    void enterHeight(double height);
    void forgetSize();
    static double enteredWidth(double width);
    static double enteredHeight(double height);

    // --- Derived values
    QStringList listFields() const;
    QList<FormBuilder::Group> groups() const;
    QStringList namesToCreate() const;
    QStringList candidateForms() const;
    QString title() const;
    QString summary() const;
    std::optional<QString> problem() const;
    std::optional<QString> tallWarning() const;
    // The hint for a form of frames stacked to that height: none up to 620 points.
    static std::optional<QString> tallWarningFor(double stackedHeight);
    // The bottom bar's line: the problem, else the tall-form hint, else nothing.
    QString message() const;
    bool canCreate() const { return !problem().has_value(); }
    FormBuilder::Recipe recipe() const;
    QList<FormDefinition> previewForms() const;
    QString uniqueFormName(const QString &base) const;
    QString symbol(const QString &field) const;
    QString detail(const QString &field) const;
    // A heading with a caption and a ticked field under it: only then can groups become pages.
    bool canChoosePaging() const;
    QString windowNote() const;
    QString opensNote() const;
    // Only for a search box on a table without full-text index.
    std::optional<QString> searchNote() const;
    QString itemsTitle() const;
    QString itemsHelp() const;
    static QString previewCaption(const FormDefinition &form);

    // Hands the recipe to the workspace. False, with nothing changed here, when the table is
    // gone, a problem stands or the project refused the forms: the sheet then stays open.
    bool create();

signals:
    void changed();

private:
    std::optional<Table> table() const;
    FormBuilder::Recipe recipe(bool withWindowSize) const;
    double stored(const QString &key) const;
    void store(const QString &key, double value);
    void change();

    ProjectWorkspace &m_workspace;
    QString m_tableName;
    Shape m_initialShape;
    QSettings &m_settings;

    Shape m_shape = Shape::entry;
    QString m_entryName;
    QString m_listName;
    bool m_wantsHeader = true;
    bool m_headerToTheTop = true;
    QString m_symbolName = QStringLiteral("tablecells");
    QString m_color = QStringLiteral("#2F6BFF");
    QList<FormGeneratorItem> m_items;
    bool m_wantsRowActions = true;
    bool m_wantsSearchBox = true;
    QString m_opensForm;
    Paging m_paging = Paging::frames;
    bool m_started = false;
};

} // namespace brevastol
