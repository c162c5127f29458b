// The saved searches of `database`: the names of a table's saved searches and one of
// them as a query, over the application's search store, with the prelude that puts
// them and the find, sort, import and export windows on every table object.

#include "Scripting/DatabaseBridge.h"

#include "Data/Presets/SavedSearch.h"
#include "Data/Presets/SearchStore.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"

#include <QFile>
#include <QVariantList>

namespace brevastol {

namespace {

// Turns one rule into a map whose "value" entry has the type that the rule's value kind calls for.
QVariantMap comparison(const SavedSearch::Rule &rule)
{
    QVariantMap object{
        {QStringLiteral("kind"), QStringLiteral("comparison")},
        {QStringLiteral("path"), rule.path},
        {QStringLiteral("operation"), rule.comparison.rawValue()},
    };
    // Dates are carried in textValue just as texts are, so both go out as text.
    switch (rule.value.kind) {
    case SavedSearch::Value::Kind::text:
    case SavedSearch::Value::Kind::date:
        object.insert(QStringLiteral("value"), rule.value.textValue);
        break;
    case SavedSearch::Value::Kind::number:
        object.insert(QStringLiteral("value"), rule.value.numberValue);
        break;
    case SavedSearch::Value::Kind::boolean:
        object.insert(QStringLiteral("value"), rule.value.booleanValue);
        break;
    // A rule without an operand gets no "value" key at all, rather than a null one.
    case SavedSearch::Value::Kind::none:
        break;
    }
    return object;
}

QVariantList comparisons(const QList<SavedSearch::Rule> &rules)
{
    QVariantList result;
    for (const SavedSearch::Rule &rule : rules)
        result.append(comparison(rule));
    return result;
}

// Keeps the order in which the store lists its entries; the list is also used to word the error
// for an unknown name.
QStringList searchNames(const SearchStore &store, const QString &table)
{
    QStringList names;
    for (const SearchStore::Entry &entry : store.entries(table))
        names.append(entry.name);
    return names;
}

} // namespace

// Builds the query in at most two levels: rules of one block belong together under "every", and
// the blocks are alternatives under "any". Blocks [a, b] and [c] give one condition, any(every(a,
// b), c), while the single block [a, b] gives the plain list a, b.
QVariantMap DatabaseBridge::descriptor(const SavedSearch &search)
{
    QList<QList<SavedSearch::Rule>> blocks;
    // Blocks left with no usable rule are dropped; otherwise an empty group would stand among the
    // alternatives.
    for (const SavedSearch::Block &block : search.blocks) {
        QList<SavedSearch::Rule> usable = block.usableRules();
        if (!usable.isEmpty())
            blocks.append(std::move(usable));
    }
    QVariantList conditions;
    // With no block left neither branch runs, and the conditions stay an empty list.
    if (blocks.size() == 1) {
        conditions = comparisons(blocks.first());
    } else if (blocks.size() > 1) {
        QVariantList members;
        for (const QList<SavedSearch::Rule> &rules : blocks) {
            // A lone rule needs no "every" around it and joins the alternatives directly.
            if (rules.size() == 1) {
                members.append(comparison(rules.first()));
                continue;
            }
            members.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("every")},
                                       {QStringLiteral("conditions"), comparisons(rules)}});
        }
        // All the alternatives together form a single entry of the condition list.
        conditions.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("any")},
                                      {QStringLiteral("conditions"), members}});
    }
    // The sequence is kept, so the first order of the saved search is also the first of the query.
    QVariantList orders;
    for (const QueryOrder &order : search.orders) {
        orders.append(QVariantMap{{QStringLiteral("path"), order.path},
                                  {QStringLiteral("descending"), order.descending}});
    }
    // A saved search sets no limit, so that entry is always null; "search" is null only when the
    // search has no text.
    return {
        {QStringLiteral("table"), search.table},
        {QStringLiteral("conditions"), conditions},
        {QStringLiteral("orders"), orders},
        {QStringLiteral("limit"), QVariant::fromValue(nullptr)},
        {QStringLiteral("search"), search.searchText ? QVariant(*search.searchText) : QVariant::fromValue(nullptr)},
    };
}

// Defines both hooks before evaluating the prelude, which puts them to use on table objects.
void DatabaseBridge::installSearchAPI()
{
    using Neutral = NativeFunction::Neutral;
    ScriptContext &context = *m_script;

    context.defineFunction(QStringLiteral("__savedSearchNames"), m_lifetime, [this](NativeCall &call) {
        const std::shared_ptr<SearchStore> store = searchStore;
        // Without a store the list of names is merely empty, whereas asking for one particular
        // search below is an error.
        if (!store)
            return call.make(QVariant(QVariantList()));
        return call.make(QVariant(searchNames(*store, call.text(0))));
    }, Neutral::emptyArray);

    context.defineFunction(QStringLiteral("__savedSearchDescriptor"), m_lifetime, [this](NativeCall &call) {
        const std::shared_ptr<SearchStore> store = searchStore;
        if (!store)
            throw BrevastolError(QStringLiteral("Saved searches are not available here."));
        const QString table = call.text(0);
        const QString name = call.text(1);
        // The store is asked by name alone, so the table is compared afterwards: a search of that
        // name belonging to another table counts as not found.
        if (const std::optional<SavedSearch> search = store->search(name); search && search->table == table)
            return call.make(QVariant(descriptor(*search)));
        // Fetched only on failure, to tell the script which names would have worked.
        const QStringList names = searchNames(*store, table);
        // An empty list gets its own sentence, since "There is:" would be followed by nothing.
        // Each placeholder takes its own value, hence the table twice.
        if (names.isEmpty()) {
            throw BrevastolError(QStringLiteral("There is no saved search called “%@” for %@, and %@ has none at all yet."),
                                 {name, table, table});
        }
        throw BrevastolError(QStringLiteral("There is no saved search called “%@” for %@. There is: %@."),
                             {name, table, names.join(QStringLiteral(", "))});
    }, Neutral::nullValue);

    // If the resource cannot be opened the prelude is skipped, but the two hooks defined above
    // remain.
    QFile file(QStringLiteral(":/Scripting/brevastolSearch.js"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        context.evaluate(QString::fromUtf8(file.readAll()), QStringLiteral("brevastolSearch.js"));
    } catch (const BrevastolError &) {
        // Table objects then have no saved searches or windows; their scripts find out when they use them.
    }
}

} // namespace brevastol
