// The data API of scripts: `database` with its table objects, queries, condition
// groups, collections, record prototypes and relationship views. Everything that
// touches data is a native hook (a global whose name starts with two underscores);
// this text only shapes the calls to them.

var __recordPrototypes = {};

function __describeValue(value) {
    if (value === null || value === undefined)
        return "null";
    if (typeof value === "string")
        return "\"" + value + "\"";
    if (value instanceof Date)
        return value.toISOString();
    return String(value);
}

function __recordHandleOf(value, whatFor) {
    if (value === null || value === undefined)
        return null;
    if (typeof value === "object" && value.__isRecord === true)
        return value.__record;
    throw new Error(whatFor + " needs a record, but was given " + __describeValue(value) + ".");
}

function __asQueryValue(value) {
    if (value !== null && typeof value === "object" && value.__isRecord === true)
        return { __recordReference: true, table: value.__tableName, id: value.id };
    return value;
}

function __defineHidden(target, name, value) {
    Object.defineProperty(target, name, { value: value, enumerable: false, configurable: true, writable: false });
}

function __collectionMessage(owner, property) {
    return "\"" + owner + "." + property + "\" is a collection of records and cannot be replaced. Add and remove records instead.";
}

function __fieldValueOf(element, field) {
    return element === null || element === undefined ? undefined : element[field];
}

function __extreme(elements, field, wantsLarger) {
    let result = null;
    let started = false;
    for (const element of elements) {
        const value = __fieldValueOf(element, field);
        if (value === null || value === undefined)
            continue;
        if (!started) {
            result = value;
            started = true;
        } else if (wantsLarger ? value > result : value < result) {
            result = value;
        }
    }
    return result;
}

function __makeCollection(records, spec) {
    const collection = Array.isArray(records) ? records : [];
    const define = (name, body) => __defineHidden(collection, name, body);
    define("first", function first() {
        return collection.length > 0 ? collection[0] : null;
    });
    define("count", function count() {
        return collection.length;
    });
    define("sum", function sum(field) {
        let total = 0;
        for (const element of collection) {
            const value = __fieldValueOf(element, field);
            if (typeof value === "number")
                total += value;
        }
        return total;
    });
    define("average", function average(field) {
        if (collection.length === 0)
            return null;
        return collection.sum(field) / collection.length;
    });
    define("minimum", function minimum(field) {
        return __extreme(collection, field, false);
    });
    define("maximum", function maximum(field) {
        return __extreme(collection, field, true);
    });
    define("brevastolDescription", function brevastolDescription() {
        const count = collection.length;
        let text = count + (count === 1 ? " record" : " records");
        if (count === 0)
            return text;
        text += ":";
        const shown = Math.min(count, 5);
        for (let index = 0; index < shown; index++) {
            const element = collection[index];
            const description = element !== null && element !== undefined && typeof element.brevastolDescription === "function"
                ? element.brevastolDescription() : __describeValue(element);
            text += "\n  " + description;
        }
        if (count > 5)
            text += "\n  … and " + (count - 5) + " more";
        return text;
    });
    if (spec && spec.kind === "oneToMany") {
        const refusal = () => {
            throw new Error("The records in \"" + spec.owner + "." + spec.property + "\" choose to belong here themselves. Set \""
                + spec.targetSingular + "." + spec.reverse + "\" on the record instead, then save it.");
        };
        define("add", function add() { refusal(); });
        define("remove", function remove() { refusal(); });
        define("has", function has(record) {
            if (record === null || record === undefined)
                return false;
            const id = record.id;
            return collection.some((element) => element !== null && element !== undefined && element.id === id);
        });
    } else if (spec && spec.kind === "manyToMany") {
        const label = spec.owner + "." + spec.property;
        define("add", function add(record) {
            __linkAdd(spec.ownerRecord, spec.property, __recordHandleOf(record, label + ".add"));
            return collection;
        });
        define("remove", function remove(record) {
            __linkRemove(spec.ownerRecord, spec.property, __recordHandleOf(record, label + ".remove"));
            return collection;
        });
        define("has", function has(record) {
            return __linkHas(spec.ownerRecord, spec.property, __recordHandleOf(record, label + ".has"));
        });
    }
    if (typeof __installExportOnCollection === "function")
        __installExportOnCollection(collection);
    if (typeof __installExportDialogOnCollection === "function")
        __installExportDialogOnCollection(collection);
    return collection;
}

class ConditionGroup {
    constructor() {
        this.conditions = [];
    }
    where(path, operation, value) {
        this.conditions.push({ kind: "comparison", path: path, operation: operation, value: __asQueryValue(value) });
        return this;
    }
}

class Query {
    constructor(table, conditions, orders, limit, search) {
        // Kept out of loops and JSON, so a query shows as what it asks rather than its parts.
        const part = (value) => ({ value: value, enumerable: false, writable: false, configurable: false });
        Object.defineProperties(this, {
            __table: part(table),
            __conditions: part(conditions || []),
            __orders: part(orders || []),
            __limit: part(limit === undefined ? null : limit),
            __search: part(search === undefined ? null : search)
        });
    }

    __with(parts) {
        return new Query(this.__table,
            parts.conditions === undefined ? this.__conditions : parts.conditions,
            parts.orders === undefined ? this.__orders : parts.orders,
            parts.limit === undefined ? this.__limit : parts.limit,
            parts.search === undefined ? this.__search : parts.search);
    }

    __descriptor() {
        return { table: this.__table, conditions: this.__conditions, orders: this.__orders,
                 limit: this.__limit, search: this.__search };
    }

    search(text) {
        if (typeof text !== "string")
            throw new Error("search needs some text, for example search(\"möller\").");
        return this.__with({ search: text });
    }

    where(path, operation, value) {
        if (arguments.length < 2)
            throw new Error("where needs a field and a comparison, for example where(\"total\", \">\", 1000).");
        const condition = { kind: "comparison", path: path, operation: operation, value: __asQueryValue(value) };
        return this.__with({ conditions: this.__conditions.concat([condition]) });
    }

    whereAny(build) {
        if (typeof build !== "function")
            throw new Error("whereAny needs a function that adds the conditions, for example whereAny(group => { group.where(\"city\", \"=\", \"Berlin\"); }).");
        const group = new ConditionGroup();
        build(group);
        if (group.conditions.length === 0)
            return this;
        return this.__with({ conditions: this.__conditions.concat([{ kind: "any", conditions: group.conditions }]) });
    }

    orderBy(path, direction) {
        const descending = direction !== undefined && direction !== null && String(direction).toLowerCase() === "desc";
        return this.__with({ orders: this.__orders.concat([{ path: path, descending: descending }]) });
    }

    limit(count) {
        if (count === undefined)
            return this;
        return new Query(this.__table, this.__conditions, this.__orders, count, this.__search);
    }

    all() {
        return __makeCollection(__queryRun(this.__descriptor()), { kind: "query" });
    }

    first() {
        const descriptor = this.__descriptor();
        descriptor.limit = 1;
        const found = __queryRun(descriptor);
        return Array.isArray(found) && found.length > 0 ? found[0] : null;
    }

    count() {
        return __queryCount(this.__descriptor());
    }

    sum(field) { return __queryAggregate(this.__descriptor(), "sum", field); }
    average(field) { return __queryAggregate(this.__descriptor(), "avg", field); }
    minimum(field) { return __queryAggregate(this.__descriptor(), "min", field); }
    maximum(field) { return __queryAggregate(this.__descriptor(), "max", field); }

    brevastolDescription() {
        return "query on " + this.__table + " (" + this.count() + " records)";
    }
}

class Table extends Query {
    constructor(table) {
        super(table, [], [], null, null);
    }

    create() {
        return __tableCreate(this.__table);
    }

    insertMany(rows) {
        if (!Array.isArray(rows))
            throw new Error("insertMany needs a list, for example database." + this.__table + ".insertMany([{ name: \"Möller GmbH\" }]).");
        const prepared = rows.map((row, index) => {
            if (row === null || typeof row !== "object" || Array.isArray(row))
                throw new Error("insertMany: entry " + (index + 1) + " is not an object of fields.");
            const copy = {};
            for (const key of Object.keys(row)) {
                const value = row[key];
                copy[key] = value !== null && typeof value === "object" && value.__isRecord === true ? value.__record : value;
            }
            return copy;
        });
        return __tableInsertMany(this.__table, prepared);
    }

    find(identifier) {
        if (identifier === null || identifier === undefined)
            return null;
        return __tableFind(this.__table, String(identifier));
    }

    brevastolDescription() {
        return "table " + this.__table;
    }
}

function __queryFromDescriptor(shape) {
    return new Query(shape.table,
        Array.isArray(shape.conditions) ? shape.conditions : [],
        Array.isArray(shape.orders) ? shape.orders : [],
        shape.limit === undefined ? null : shape.limit,
        shape.search === undefined ? null : shape.search);
}

const __queryWords = new Set(["where", "whereAny", "orderBy", "limit", "search", "all", "first", "count",
                              "sum", "average", "minimum", "maximum"]);

function __relationshipView(ownerRecord, property, spec) {
    const ownerTable = ownerRecord.__tableName;
    const actsAsQuery = spec.kind === "oneToMany" && spec.reverse !== undefined && spec.target !== undefined;
    const target = [];
    let loaded = null;
    const load = () => {
        if (loaded === null) {
            loaded = __makeCollection(__recordGetCollection(ownerRecord.__record, property), {
                kind: spec.kind, owner: ownerTable, property: property, reverse: spec.reverse,
                targetSingular: spec.targetSingular, ownerRecord: ownerRecord.__record
            });
            target.length = 0;
            for (const element of loaded)
                target.push(element);
        }
        return loaded;
    };
    const refuse = () => { throw new Error(__collectionMessage(ownerTable, property)); };
    return new Proxy(target, {
        get(_target, key) {
            if (key === "__isRelationship")
                return true;
            if (actsAsQuery && typeof key === "string" && __queryWords.has(key)) {
                return function (...args) {
                    const query = database[spec.target].where(spec.reverse, "=", ownerRecord).orderBy("createdAt");
                    return query[key](...args);
                };
            }
            const collection = load();
            const value = key in collection ? collection[key] : target[key];
            return typeof value === "function" ? value.bind(collection) : value;
        },
        set() { refuse(); },
        defineProperty() { refuse(); },
        deleteProperty() { refuse(); },
        has(_target, key) {
            return key in load();
        },
        ownKeys() {
            load();
            return Reflect.ownKeys(target);
        },
        getOwnPropertyDescriptor(_target, key) {
            load();
            return Reflect.getOwnPropertyDescriptor(target, key);
        }
    });
}

function __defineRecordPrototypes(specification) {
    for (const tableName of Object.keys(specification)) {
        const entry = specification[tableName];
        const fields = Array.isArray(entry.fields) ? entry.fields : [];
        const toOne = entry.toOne || {};
        const toMany = entry.toMany || {};
        const prototype = {};
        const hidden = (name, value) =>
            Object.defineProperty(prototype, name, { value: value, enumerable: false, configurable: false, writable: false });
        hidden("__isRecord", true);
        hidden("__tableName", tableName);
        hidden("__fieldNames", fields.slice());
        hidden("__relationshipNames", Object.keys(toOne).concat(Object.keys(toMany)));
        Object.defineProperty(prototype, "isNew", {
            get() { return __recordIsNew(this.__record); },
            enumerable: false, configurable: false
        });
        for (const field of fields) {
            Object.defineProperty(prototype, field, {
                get() { return __recordGet(this.__record, field); },
                set(value) { __recordSet(this.__record, field, value); },
                enumerable: true, configurable: false
            });
        }
        for (const name of Object.keys(toOne)) {
            Object.defineProperty(prototype, name, {
                get() { return __recordGetRelated(this.__record, name); },
                set(value) {
                    const handle = __recordHandleOf(value, tableName + "." + name);
                    __recordSetRelated(this.__record, name, handle);
                },
                enumerable: true, configurable: false
            });
        }
        for (const name of Object.keys(toMany)) {
            const spec = toMany[name];
            Object.defineProperty(prototype, name, {
                get() { return __relationshipView(this, name, spec); },
                set() { throw new Error(__collectionMessage(tableName, name)); },
                enumerable: true, configurable: false
            });
        }
        hidden("save", function save() {
            for (const key of Object.keys(this)) {
                if (key !== "__record")
                    throw new Error("“" + tableName + "” has no field called “" + key + "”. A record only holds the fields of its table — for a value of your own, use a variable.");
            }
            // False when a window showing the record held it back (a required entry is empty).
            return __recordSave(this.__record);
        });
        hidden("delete", function () { __recordDelete(this.__record); });
        hidden("lock", function lock() { return __recordLock(this.__record); });
        hidden("unlock", function unlock() { __recordUnlock(this.__record); });
        hidden("lockedBy", function lockedBy() { return __recordLockedBy(this.__record); });
        hidden("brevastolDescription", function brevastolDescription() { return __recordDescribe(this.__record); });
        hidden("toString", function toString() { return __recordDescribe(this.__record); });
        __recordPrototypes[tableName] = prototype;
    }
}

function __defineDatabase(tableNames) {
    const database = {};
    for (const name of tableNames)
        Object.defineProperty(database, name, { value: new Table(name), enumerable: true, writable: false, configurable: false });
    Object.defineProperty(database, "transaction", {
        value: function transaction(work) {
            if (typeof work !== "function")
                throw new Error("transaction needs a function containing the changes that belong together.");
            return __transaction(work);
        },
        enumerable: false, writable: false, configurable: true
    });
    return database;
}
