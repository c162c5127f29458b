#pragma once

#include "Data/ComputedFieldEngine.h"
#include "Schema/FieldComputation.h"
#include "Schema/Table.h"
#include "Scripting/Engine/ScriptValue.h"
#include "Support/BrevastolError.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <memory>
#include <optional>
#include <variant>

namespace brevastol {

class DatabaseSession;
class SQLiteValue;
class ScriptContext;
struct Field;
struct Query;

// Works the computed fields of one session's records out: expressions in a script
// context of its own (never the application's), aggregates through the session's count
// and aggregate queries. After a save it works the parents whose aggregates sum the
// saved record up out again, at once or, while a transaction collects, once per parent
// when the transaction's work is done.
//
// The data model is read from the session at every call; between calls the engine
// keeps its queue of stale parents, the globals expressions leave behind, and each
// table's evaluation order together with the table it was worked out for.
class ComputedFields final : public ComputedFieldEngine {
public:
    // Success with a value (invalid: no value), or the failure.
    using PreviewResult = std::variant<QVariant, BrevastolError>;

    static constexpr qint64 pageSize = 500;

    // The session outlives the engine; it owns it.
    ComputedFields(DatabaseSession &session, std::unique_ptr<ScriptContext> script);
    // An engine with a new script context of its own.
    static std::shared_ptr<ComputedFields> make(DatabaseSession &session);
    // Makes this engine the one every session of the program gets by default; programs
    // and test mains call it once at start-up.
    static void installAsDefault();
    ~ComputedFields() override;
    ComputedFields(const ComputedFields &) = delete;
    ComputedFields &operator=(const ComputedFields &) = delete;

    ScriptContext &script() const { return *m_script; }

    void compute(BrevastolRecord &record, const Table &table) override;
    // What the definition gives for the record, neither converted for the field nor stored.
    PreviewResult preview(const FieldComputation &computation, BrevastolRecord &record, const Field &field,
                          const Table &table);

    void parentsBecameStale(BrevastolRecord &record, const QList<RecordReference> &formerParents) override;
    // Finds the records, works them out and saves them; stops at the first failure.
    void recompute(const QString &tableName, const QList<QUuid> &ids);

    void beginCollecting() override;
    void stopCollecting() override;
    void flush() override;
    bool isCollecting() const { return m_isCollecting; }
    // How many parents wait for the next flush.
    qsizetype pendingCount() const;

    // All or nothing, in one transaction of the session, reading the table in pages of
    // pageSize records by ascending id, so each page costs the same however far in it is.
    // Where the session lets rows be saved without records, the expressions of a page are
    // worked out with one script call each, given only the columns they name.
    void recomputeAll(const QString &tableName, const std::function<void(qint64, qint64)> &progress) override;
    // How long one script call for a page may run before it hands back the rows done, so
    // that the script time limit applies to about one record as it does to a save.
    static constexpr int pageCallMilliseconds = 10;

private:
    QVariant evaluate(const QString &expression, BrevastolRecord &record, const Table &table, const Field &field);
    // The failure of an expression, as evaluate reports it.
    static BrevastolError notWorkedOut(const Field &field, const QString &expression, const BrevastolError &error);
    // What compute stores for a worked-out value: none, null and a value that is not a
    // number are stored empty (the last is reported after); throws the codec's failure.
    static SQLiteValue storedForm(const QVariant &value, const Field &field, const Table &table);
    static bool isNotANumber(const QVariant &value);
    static BrevastolError notANumber(const Field &field);
    QVariant measure(const FieldComputation::Aggregate &aggregate, BrevastolRecord &record, const Table &table);
    QVariant work(const FieldComputation &computation, BrevastolRecord &record, const Table &table, const Field &field);
    std::optional<QString> foreignKeyPointingBack(const QString &from, const QString &to) const;
    // The parents a saved row of the table points at, queued or worked out at once.
    void staleParents(const QString &tableName, const std::function<const SQLiteValue *(const QString &)> &valueOf,
                      const QList<RecordReference> &formerParents);
    // Whether a column can stand in an expression as a constant of its own name.
    bool isBindable(const QString &name);
    void queue(const QString &tableName, const QUuid &id);

    DatabaseSession &m_session;
    std::unique_ptr<ScriptContext> m_script;
    // Tables in the order their first parent was queued, each with its ids in order.
    QList<QString> m_pendingTables;
    QHash<QString, QList<QUuid>> m_pending;
    QHash<QString, QSet<QUuid>> m_pendingSeen;
    bool m_isCollecting = false;
    // Column names already checked against the script engine's grammar.
    QHash<QString, bool> m_bindable;
    // The evaluation order of each table as last asked for, kept with the table it was
    // worked out for: a save of every record would otherwise walk the expressions again.
    struct KnownOrder {
        Table table;
        std::optional<QList<Field>> order;
        QList<Field> columns;
        // Each expression made into a function once, by field name with its text: parsing
        // it again for every record would cost more than the rest of a save.
        QHash<QString, std::pair<QString, ScriptValue>> functions;
        // Each expression's page function, by field name, with the expression it was made
        // for and the columns it is given.
        struct PageFunction {
            QString expression;
            QList<Field> columns;
            ScriptValue function;
        };
        QHash<QString, PageFunction> pageFunctions;
    };
    QHash<QString, KnownOrder> m_orders;
    KnownOrder &known(const Table &table);
    ScriptValue expressionFunction(KnownOrder &order, const QString &expression, const Table &table, const Field &field);

    // Whole tables a page of rows at a time (ComputedFieldsPages.cpp).
    struct Page;
    static Query pageAfter(const QString &tableName, const std::optional<QUuid> &last);
    bool worksInPages(const Table &table, const KnownOrder &order);
    // The columns an expression is given in a page: those it names, or all it may reach.
    QList<Field> pageColumns(const KnownOrder &order, const QString &expression, const Field &field);
    void recomputeRecords(const QString &tableName, qint64 total, const std::function<void(qint64, qint64)> &progress);
    void recomputeRows(const Table &table, qint64 total, const std::function<void(qint64, qint64)> &progress);
    // Answers whether it wrote a row without its record.
    bool workPage(const Table &table, Page &page);
    qsizetype evaluatePage(const Table &table, Page &page, qsizetype first, std::optional<BrevastolError> &failure);
    qsizetype evaluateField(KnownOrder &order, const Table &table, const Field &field, Page &page, qsizetype first,
                            qsizetype end, std::optional<BrevastolError> &failure);
    const KnownOrder::PageFunction &pageFunction(KnownOrder &order, const QString &expression, const Table &table,
                                                 const Field &field);
};

} // namespace brevastol
