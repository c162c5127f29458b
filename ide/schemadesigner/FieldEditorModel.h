#pragma once

#include "Data/BrevastolRecord.h"
#include "Schema/Field.h"
#include "Schema/FieldComputation.h"
#include "Schema/Table.h"
#include "schemadesigner/FieldBlocks.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace brevastol {

class ApplicationRuntime;
class ComputedFields;
class ProjectWorkspace;

// What the field editor shows and does, without widgets: one table's fields, the chosen
// field's settings and its computation being edited, the preview of that computation on
// development records, the column's first values, and the sheet's closing. Every change
// of the design goes through the workspace after an undo step; the editor keeps nothing
// of its own in the project.
class FieldEditorModel : public QObject {
    Q_OBJECT
public:
    enum class Kind { plain, expression, aggregate };

    static constexpr qsizetype sampleLimit = 25;
    static constexpr qsizetype columnValueLimit = 6;
    static constexpr int scaleMaximum = 6;
    // A formula is evaluated once typing has paused this long, and may run this long:
    // the preview evaluates on the main thread, and an endless loop must not hold it.
    static constexpr int previewPauseMilliseconds = 350;
    static constexpr double previewTimeLimitSeconds = 3;

    FieldEditorModel(ProjectWorkspace &workspace, QString tableID, QString fieldID, bool isNew,
                     std::function<void()> dismiss, QObject *parent = nullptr);
    ~FieldEditorModel() override;

    // What the sheet runs as it appears: the computation, the samples, the column values.
    void open();

    const QString &tableID() const { return m_tableID; }
    const QString &fieldID() const { return m_fieldID; }
    bool isNew() const { return m_isNew; }
    std::optional<Table> table() const;
    std::optional<Field> currentField() const;
    // Chooses another field; an empty id leaves the choice as it is.
    void choose(const QString &fieldID);

    // --- The sheet's header and footer

    QString title() const;
    QString symbol() const;
    QString subtitle() const;
    QString footer() const;
    bool isManaged() const;
    bool canRemove() const;
    bool canMove(int offset) const;

    // --- What it is, rules, note

    const QString &typedName() const { return m_typedName; }
    void setTypedName(const QString &name) { m_typedName = name; }
    // Puts the stored name back into the name field (unless it is being typed in).
    void followStoredName();
    void commitName();
    void changeField(const QString &label, const std::function<void(Field &)> &change);
    void changeType(FieldType type);
    void changeScale(qint64 scale);
    void setRequired(bool required);
    void setUnique(bool unique);
    void setIndexed(bool indexed);
    // An empty text stores no note; any other is stored as typed.
    void setNote(const QString &note);

    // --- Fields of the table

    static FieldBlocks::Blueprint plainBlueprint();
    void addFields(const QList<FieldBlocks::Blueprint> &blueprints);
    void duplicateField();
    void moveField(int offset);
    void removeField();
    // The name of a duplicate: "emailCopy", then "emailCopy2", …
    static QString copyName(const QString &name, const Table &table, const QSet<QString> &taken);
    QString copyName(const QString &name) const;

    // --- Closing

    // "Keep field" and "Done".
    void keep();
    // "Cancel" of a new field, and "Done": a new field is thrown away first.
    void close();
    void discardNewField();

    // --- The column's values

    const QList<RecordPointer> &samples() const { return m_samples; }
    void loadSamples();
    void loadColumnValues();
    const QStringList &columnValues() const { return m_columnValues; }
    // The sentence the strip shows without values.
    QString columnEmptyText() const;
    static std::optional<QString> columnText(BrevastolRecord &record, const Field &field);
    // 1234.5 as the field would show it: "1,234.50" with 2 places in English.
    static QString sampleText(const Field &field);
    // The currency style of the current locale, with exactly `scale` fraction digits.
    static QString currencyText(double number, qint64 scale);

    // --- Import and export

    // Asks the workspace for the development database; the buttons show only with one.
    bool hasDatabase() const;
    QString importHelp() const;
    QString exportHelp() const;
    // After an import the samples and the column values are read again.
    void importFinished();

    // --- The computation being edited

    static QString kindTitle(Kind kind);
    static QString functionTitle(FieldComputation::Aggregate::Function function);
    static QStringList comparisons();

    Kind kind() const { return m_kind; }
    const QString &expression() const { return m_expression; }
    FieldComputation::Aggregate::Function function() const { return m_function; }
    const QString &relationship() const { return m_relationship; }
    const QString &aggregatedField() const { return m_aggregatedField; }
    const QList<FieldComputation::Condition> &conditions() const { return m_conditions; }

    // A change of kind writes at once what "Use this" or "Use this formula" would accept;
    // an unfinished computation leaves the stored one as it is.
    void setKind(Kind kind);
    // The preview follows once typing pauses; nothing is stored.
    void setExpression(const QString &expression);
    void setFunction(FieldComputation::Aggregate::Function function);
    void setRelationship(const QString &relationship);
    void setAggregatedField(const QString &field);
    void addCondition();
    void removeCondition(qsizetype index);
    void setConditionPath(qsizetype index, const QString &path);
    void setConditionComparison(qsizetype index, const QString &comparison);
    void setConditionValue(qsizetype index, const QString &text);
    // The text a condition's value field shows.
    static QString conditionValueText(const FieldComputation::Condition &condition);

    std::optional<FieldComputation> editedComputation() const;
    bool canUseFormula() const;
    bool canUseAggregate() const;
    void applyComputation();
    void loadFromField();
    QStringList circularFields() const;
    // "These fields would depend on each other in a circle: a, b"; empty without a circle.
    QString circleText() const;
    QStringList relationshipChoices() const;
    QStringList relatedFieldChoices() const;
    QStringList formulaFieldNames() const;
    QString availableText() const;

    // --- The preview

    qsizetype sampleIndex() const { return m_sampleIndex; }
    const QString &previewText() const { return m_previewText; }
    const std::optional<QString> &previewProblem() const { return m_previewProblem; }
    bool isPreviewPending() const;
    void refreshPreview();
    void showPreviousSample();
    void showNextSample();
    // "2 of 5".
    QString sampleCounterText() const;
    // What the box's line says: the no-records sentence, the problem, or "total = 12.00".
    QString previewLine() const;
    static QString previewDescription(const QVariant &value, const Field &field);

signals:
    // Anything the sheet shows may have changed.
    void changed();
    // Another field is chosen (or the chosen one came back after an undo).
    void fieldChosen();
    void previewChanged();

private:
    void afterChoosing();
    void setPreview(QString text, std::optional<QString> problem);
    bool kindChangeIsAcceptable() const;
    ComputedFields *previewEngine();

    ProjectWorkspace &m_workspace;
    QString m_tableID;
    QString m_fieldID;
    QString m_openedFieldID;
    bool m_isNew;
    std::function<void()> m_dismiss;

    QString m_typedName;
    QList<RecordPointer> m_samples;
    qsizetype m_sampleIndex = 0;
    QStringList m_columnValues;

    Kind m_kind = Kind::plain;
    QString m_expression;
    FieldComputation::Aggregate::Function m_function = FieldComputation::Aggregate::Function::sum;
    QString m_relationship;
    QString m_aggregatedField;
    QList<FieldComputation::Condition> m_conditions;
    QString m_previewText;
    std::optional<QString> m_previewProblem;
    QTimer *m_previewPause = nullptr;
    // The development database has no engine of its own while its data model has no
    // computed field yet; the first one being written is previewed by one made for it.
    std::shared_ptr<ApplicationRuntime> m_previewRuntime;
    std::shared_ptr<ComputedFields> m_previewEngine;
};

} // namespace brevastol
