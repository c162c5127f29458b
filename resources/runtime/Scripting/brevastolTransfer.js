// files, application, forms and xml, and the import and export functions of tables
// and collections.
//
//   files.chooseOpen({ message, extensions })        path of the chosen file, or null
//   files.chooseSave({ message, name, extensions })  path to write to, or null
//   files.applicationFolder()                        this application's own folder
//   files.desktop(), documents(), downloads(), home(), temporary()
//   files.asset(name), files.assetNames()            the project's shipped files
//   files.canRead(path), files.canWrite(path)        answered by trying
//   files.readText(path, { encoding })               the whole file as text
//   files.readLines(path, { encoding })              its lines; a final line end adds none
//   files.writeText(path, text, { encoding })        replaces the file whole
//   files.detectEncoding(path)                       "utf8", "windows1252", … or null
//
//   application.variable        the variables of this session; replace them only
//                               with an object: application.variable = {}
//   application.name, version, buildNumber, bundleIdentifier, copyright, builtWith
//
//   xml.parse(text), xml.build(element)   an element is { name, text, attributes, children }
//   database.customers.importFrom(path, options)   { imported, problems, summary }
//   collection.exportTo(path, options)             the number of records written
//
// The natives are taken now, so a script that reassigns one later changes nothing here.
const files = (() => {
    const natives = {
        readText: __readText,
        readLines: __readLines,
        writeText: __writeText,
        detectEncoding: __detectEncoding,
        chooseOpen: __chooseOpenFile,
        chooseSave: __chooseSaveFile,
        applicationFolder: __applicationFolder,
        standardFolder: __standardFolder,
        canRead: __canRead,
        canWrite: __canWrite,
        openPermissionSettings: __openPermissionSettings,
        asset: __asset,
        assetNames: __assetNames,
    };
    const encodingOf = (options) =>
        options !== undefined && options !== null && options.encoding ? String(options.encoding) : null;
    const given = (options) => (options === undefined ? null : options);
    return {
        chooseOpen: function chooseOpen(options) { return natives.chooseOpen(given(options)); },
        chooseSave: function chooseSave(options) { return natives.chooseSave(given(options)); },
        applicationFolder: function applicationFolder() { return natives.applicationFolder(); },
        asset: function asset(name) { return natives.asset(String(name)); },
        assetNames: function assetNames() { return natives.assetNames(); },
        desktop: function desktop() { return natives.standardFolder("desktop"); },
        documents: function documents() { return natives.standardFolder("documents"); },
        downloads: function downloads() { return natives.standardFolder("downloads"); },
        home: function home() { return natives.standardFolder("home"); },
        temporary: function temporary() { return natives.standardFolder("temporary"); },
        canRead: function canRead(path) { return natives.canRead(String(path)); },
        canWrite: function canWrite(path) { return natives.canWrite(String(path)); },
        openPermissionSettings: function openPermissionSettings() { natives.openPermissionSettings(); },
        readText: function readText(path, options) { return natives.readText(String(path), encodingOf(options)); },
        readLines: function readLines(path, options) { return natives.readLines(String(path), encodingOf(options)); },
        writeText: function writeText(path, text, options) {
            return natives.writeText(String(path), String(text), encodingOf(options));
        },
        detectEncoding: function detectEncoding(path) { return natives.detectEncoding(String(path)); },
    };
})();

// One object for the whole session: scripts keep references to it, so it is emptied and
// filled, never replaced.
const __applicationVariables = {};

function __fillApplicationVariables(values) {
    if (values === null || values === undefined)
        return;
    for (const key of Object.keys(values))
        __applicationVariables[key] = values[key];
}

const application = (() => {
    const information = __applicationInformation;
    const object = {};
    Object.defineProperty(object, "variable", {
        enumerable: true,
        get: function () { return __applicationVariables; },
        set: function (value) {
            if (typeof value !== "object" || value === null)
                throw new Error("application.variable holds the variables of this session, so it can only be replaced by an object — application.variable = {} forgets them all.");
            // Read before anything is deleted: application.variable = application.variable
            // must keep every variable.
            const entries = Object.keys(value).map((key) => [key, value[key]]);
            for (const key of Reflect.ownKeys(__applicationVariables))
                delete __applicationVariables[key];
            for (const [key, entry] of entries)
                __applicationVariables[key] = entry;
        },
    });
    for (const key of ["name", "version", "buildNumber", "bundleIdentifier", "copyright", "builtWith"]) {
        Object.defineProperty(object, key, {
            enumerable: true,
            get: function () {
                const facts = information();
                return facts === null || facts === undefined ? undefined : facts[key];
            },
        });
    }
    return object;
})();

// Filled by the forms prelude where there are windows.
const forms = {};

const xml = (() => {
    const natives = { parse: __parseXML, build: __buildXML };
    return Object.freeze({
        parse: function parse(text) { return natives.parse(text); },
        build: function build(element) { return natives.build(element); },
    });
})();

(() => {
    const natives = { importRecords: __importRecords, exportRecords: __exportRecords };

    const asTransferContext = function __asTransferContext(list, whatFor) {
        if (list === null || list === undefined || typeof list.length !== "number")
            throw new Error(whatFor + " needs a collection of records.");
        if (list.length === 0)
            throw new Error(whatFor + " was given no records, so there would be nothing to write.");
        const ids = [];
        for (let index = 0; index < list.length; index++) {
            const element = list[index];
            if (element === null || element === undefined) {
                ids.push(null);
            } else if (element.__isRecord === true) {
                // A record deleted since the collection was read no longer has an id to
                // read: it is left out, like one deleted elsewhere.
                try {
                    ids.push(element.id);
                } catch (error) {
                    continue;
                }
            } else {
                ids.push(element.id);
            }
        }
        const first = list[0];
        return { table: first === null || first === undefined ? null : first.__tableName, ids: ids };
    };

    globalThis.__asTransferContext = asTransferContext;

    globalThis.__installTransferOnTables = function __installTransferOnTables(database, tableNames) {
        for (const name of tableNames) {
            const table = database[name];
            if (table === null || table === undefined)
                continue;
            Object.defineProperty(table, "importFrom", {
                value: function importFrom(path, options) {
                    return natives.importRecords(name, String(path), options === undefined ? null : options);
                },
                enumerable: false, writable: false, configurable: false,
            });
        }
    };

    globalThis.__installExportOnCollection = function __installExportOnCollection(list) {
        Object.defineProperty(list, "exportTo", {
            value: function exportTo(path, options) {
                const context = asTransferContext(list, "exportTo");
                return natives.exportRecords(context, String(path), options === undefined ? null : options);
            },
            enumerable: false, writable: false, configurable: true,
        });
        return list;
    };
})();
