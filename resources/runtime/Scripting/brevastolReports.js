// Reports, for scripts:
//   reports.openManager()                          the report window over each report's own table
//   reports.openEditor(records, "Invoices")        the report window over these records,
//                                                  the named report chosen (the name may be left out)
//   reports.print("Invoices", records)             the print dialog for these records
//   reports.print("Invoices", record, { showDialog: false, copies: 2 })
//   reports.print("Invoices", records, { toPDF: path })   a PDF file at path instead
// A collection travels as its table and the ids of its records; the records are found
// again on the other side, and those that no longer exist are left out.
function __asRecordContext(collection, whatFor) {
    if (collection === null || collection === undefined)
        throw new Error(whatFor + " needs a collection of records.");
    const list = collection.__isRecord === true ? [collection] : collection;
    if (typeof list.length !== "number")
        throw new Error(whatFor + " needs a collection of records.");
    if (list.length === 0)
        throw new Error(whatFor + " was given no records, so there would be nothing to print.");
    const ids = [];
    for (let index = 0; index < list.length; index++) {
        const element = list[index];
        if (element === null || element === undefined || element.__isRecord !== true)
            throw new Error(whatFor + " needs records, but the collection held something else.");
        // A record deleted since the collection was read has no id left to read: it is
        // left out, as one deleted elsewhere would be.
        try {
            ids.push(element.id);
        } catch (error) {
            continue;
        }
    }
    return { table: list[0].__tableName, ids: ids };
}

const reports = (() => {
    const natives = { openManager: __openReportManager, openEditor: __openReportEditor, print: __printReport };
    return Object.freeze({
        openManager: function openManager() {
            natives.openManager();
        },
        openEditor: function openEditor(collection, reportName) {
            natives.openEditor(__asRecordContext(collection, "reports.openEditor"),
                               reportName === undefined ? null : reportName);
        },
        print: function print(reportName, collection, options) {
            const context = __asRecordContext(collection, "reports.print(\"" + reportName + "\")");
            natives.print(reportName, context, options === undefined ? null : options);
        },
    });
})();
