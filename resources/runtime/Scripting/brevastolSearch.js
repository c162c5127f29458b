// Saved searches and the find, sort, import and export windows on every table object:
//   database.Invoice.savedSearches()          the names of the table's saved searches
//   database.Invoice.saved("Open invoices")   that saved search as a query to narrow further
//   database.Invoice.findDialog("Open invoices")   the records found, or null when closed
//   database.Invoice.sortDialog(records)      the records in the chosen order, or null
//   database.Invoice.importDialog()           { added, updated, summary, problems }, or null
//   database.Invoice.exportDialog()           whether a file was written
//   records.exportDialog()                    the same for a collection of records
(function () {
    function hidden(target, name, value) {
        Object.defineProperty(target, name, { value: value, enumerable: false, writable: false, configurable: true });
    }

    function needsWindow(member) {
        return new Error(member + " needs a window — it works in a built application and under Run and Debug, not in the data browser.");
    }

    function identifiersOf(records) {
        const identifiers = [];
        if (records === undefined || records === null)
            return identifiers;
        for (let index = 0; index < records.length; index++)
            identifiers.push(String(records[index].id));
        return identifiers;
    }

    globalThis.__installSearchOnTables = function __installSearchOnTables(database, tableNames) {
        for (const name of tableNames) {
            const table = database[name];
            if (table === null || table === undefined)
                continue;
            hidden(table, "savedSearches", function savedSearches() {
                return __savedSearchNames(name);
            });
            hidden(table, "saved", function saved(searchName) {
                const shape = __savedSearchDescriptor(name, String(searchName));
                return shape === null ? null : __queryFromDescriptor(shape);
            });
            hidden(table, "findDialog", function findDialog(startingFrom) {
                if (typeof __openSearchDialog !== "function")
                    throw needsWindow("findDialog");
                const start = startingFrom === undefined || startingFrom === null ? null : String(startingFrom);
                return __openSearchDialog(name, start);
            });
            Object.defineProperty(table, "sortDialog", {
                value: function sortDialog(records) {
                    if (typeof __openSortDialog !== "function")
                        throw needsWindow("sortDialog");
                    return __openSortDialog(name, identifiersOf(records));
                },
                enumerable: true, writable: false, configurable: true,
            });
            hidden(table, "importDialog", function importDialog() {
                if (typeof __openImportDialog !== "function")
                    throw needsWindow("importDialog");
                return __openImportDialog(name);
            });
            hidden(table, "exportDialog", function exportDialog() {
                if (typeof __openExportDialog !== "function")
                    throw new Error("exportDialog needs a window.");
                return __openExportDialog(name, []);
            });
        }
    };

    globalThis.__installExportDialogOnCollection = function __installExportDialogOnCollection(list) {
        hidden(list, "exportDialog", function exportDialog() {
            if (typeof __openExportDialog !== "function")
                throw new Error("exportDialog needs a window.");
            if (list.length === 0)
                throw new Error("exportDialog was given no records.");
            return __openExportDialog(list[0].__tableName, identifiersOf(list));
        });
        return list;
    };
})();
