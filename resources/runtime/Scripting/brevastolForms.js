// The windows of the running application and the person in front of it.
//
// forms: the windows
//   forms.open(name, record)     opens a new window of the form, showing the record when
//                                one is given; a modal form or sheet answers, once its
//                                window has closed, what its script handed to form.close
//   forms.isOpen(name)           whether a window of the form is open
//   forms.bringToFront(name)     brings the newest window of the form forward
//   forms.close(name)            closes every window of the form without asking
//   forms.names()                every form of the application
//   forms.openNames()            the form of every open window, oldest first
//   forms.window(name)           the form object of the newest window of the form, or null
//
// application.quit()             asks the application to quit once this script is over
//
// messages: the person
//   messages.alert(text), messages.showError(text)
//   messages.confirm(text, buttons)      true or false, or the title of the button chosen
//   messages.prompt(text, initialValue)  the text typed, or null
//   messages.beep(), messages.playSound(name, { wait: true })
//   messages.showProgress(title, { maximum, cancelTitle, detail, showAfter })
//                                        a handle with value, maximum, text, detail,
//                                        wasCancelled and close()
//
// form: the window an event script runs for, made anew for every script
//   form.name, form.record, form.variable, form.close(result), form.load(record),
//   form.validate(), form.missingFields(), and every object of the form by its name:
//   form.amount.value, .visible, .enabled, .required, .style, .markAsProblem(text),
//   and for lists, charts and calendars .show(query), .reload(), .refresh(),
//   .selection, .selectAll(), .date, .view, .appointments, .range, .freeSlots(minutes),
//   .calendarFile(records), .select(record), .scrollTo(date), .newAppointment(from, to).
//   The pages of a tab strip: form.tabs.details.visible, .enabled.

// The variables of each open window, by window id; forgotten when it closes. Kept where
// the debugger's state inspector reads them.
function __formScopes() {
    if (typeof globalThis.__formVariables !== "object" || globalThis.__formVariables === null)
        globalThis.__formVariables = {};
    return globalThis.__formVariables;
}

// What the form object of a closed window answers for form.variable.
const __noVariables = Object.freeze({});

function __forgetFormVariables(windowId) {
    delete __formScopes()[windowId];
}

function __forgetAllFormVariables() {
    const scopes = __formScopes();
    for (const windowId of Object.keys(scopes))
        delete scopes[windowId];
}

function __countFormVariables() {
    return Object.keys(__formScopes()).length;
}

function __isRecordObject(value) {
    return value !== null && typeof value === "object" && value.__isRecord === true;
}

// The running application registers the natives of one window just before it makes
// that window's form object; they are taken here, so that the form object and its
// handles keep acting on their own window whatever other form objects are made later.
function __formNatives() {
    return {
        getRecord: __formGetRecord, close: __formClose, load: __formLoad, validate: __formValidate,
        missingFields: __formMissingFields, getValue: __formGetValue, setValue: __formSetValue,
        getFlag: __formGetFlag, setFlag: __formSetFlag, getRequired: __formGetRequired,
        setRequired: __formSetRequired, markProblem: __formMarkProblem, getStyle: __formGetStyle,
        setStyle: __formSetStyle, getPageFlag: __formGetPageFlag, setPageFlag: __formSetPageFlag,
        listShow: __formListShow, chartShow: __formChartShow, listReload: __formListReload,
        listRefresh: __formListRefresh, calendarRefresh: __formCalendarRefresh,
        listSelection: __formListSelection, listSelect: __formListSelect, listSelectAll: __formListSelectAll,
        calendarShowDate: __formCalendarShowDate, calendarDate: __formCalendarDate,
        calendarSetView: __formCalendarSetView, calendarView: __formCalendarView,
        calendarAppointments: __formCalendarAppointments, calendarRange: __formCalendarRange,
        calendarFreeSlots: __formCalendarFreeSlots, calendarFile: __formCalendarFile,
        calendarMark: __formCalendarMark, calendarReveal: __formCalendarReveal,
        calendarScrollTo: __formCalendarScrollTo, calendarNew: __formCalendarNew,
    };
}

// The page of a tab strip: whether it shows and whether it can be chosen.
function __makePageHandle(strip, page, natives) {
    const handle = {};
    for (const flag of ["visible", "enabled"]) {
        Object.defineProperty(handle, flag, {
            enumerable: true,
            get: function () { return natives.getPageFlag(strip, page, flag); },
            set: function (on) { natives.setPageFlag(strip, page, flag, on === true); },
        });
    }
    Object.defineProperty(handle, "brevastolDescription", {
        value: function brevastolDescription() { return "page " + strip + "." + page; },
    });
    return handle;
}

// One object of a form. Every handle has every member, whatever its object's kind: a
// member that does not suit the kind finds nothing to act on and answers neutrally.
function __makeFormObject(name, pageNames, natives) {
    const n = natives || __formNatives();
    const handle = {};
    const property = (key, get, set) => Object.defineProperty(handle, key, { enumerable: true, configurable: true, get: get, set: set });
    const method = (key, body) => Object.defineProperty(handle, key, { enumerable: true, configurable: true, writable: true, value: body });

    property("value",
        function () { return n.getValue(name); },
        function (value) { n.setValue(name, __isRecordObject(value) ? value.__record : value); });
    property("visible",
        function () { return n.getFlag(name, "visible"); },
        function (on) { n.setFlag(name, "visible", on === true); });
    property("enabled",
        function () { return n.getFlag(name, "enabled"); },
        function (on) { n.setFlag(name, "enabled", on === true); });
    property("required",
        function () { return n.getRequired(name); },
        function (flag) { n.setRequired(name, flag === null ? null : flag === true); });
    method("markAsProblem", function markAsProblem(first, second) {
        if (__isRecordObject(first)) {
            n.calendarMark(name, first.__record, second === undefined ? null : second);
            return;
        }
        n.markProblem(name, first === undefined || first === null ? null : String(first));
    });
    property("style",
        function () { return n.getStyle(name); },
        function (styleName) { n.setStyle(name, styleName); });
    method("show", function show(query) {
        if (query === null || query === undefined) {
            n.listReload(name);
            return;
        }
        if (Array.isArray(query)) {
            const entries = query.map((entry, index) => {
                if (entry === null || typeof entry !== "object" || entry.category === undefined || entry.value === undefined)
                    throw new Error(name + ".show(…) got a list whose entry " + index + " is not { category: …, value: … }.");
                return { category: String(entry.category), value: Number(entry.value) };
            });
            n.chartShow(name, entries);
            return;
        }
        if (typeof query !== "object" || typeof query.__descriptor !== "function")
            throw new Error(name + ".show(…) needs a query, for example database.customers.where(\"city\", \"=\", \"Berlin\") — or, for a chart, a list of { category, value }.");
        n.listShow(name, query.__descriptor());
    });
    method("reload", function reload() { n.listReload(name); });
    method("refresh", function refresh() {
        n.listRefresh(name);
        n.calendarRefresh(name);
    });
    property("selection",
        function () { return __makeCollection(n.listSelection(name), {}); },
        function (records) {
            if (records === null || records === undefined) {
                n.listSelect(name, []);
                return;
            }
            const entries = __isRecordObject(records) ? [records] : Array.prototype.slice.call(records);
            const handles = entries.map((entry, index) => {
                if (!__isRecordObject(entry))
                    throw new Error(name + ".selection needs records — entry " + (index + 1) + " is something else.");
                return entry.__record;
            });
            n.listSelect(name, handles);
        });
    method("selectAll", function selectAll() { n.listSelectAll(name); });
    property("date",
        function () { return n.calendarDate(name); },
        function (when) { n.calendarShowDate(name, when); });
    property("view",
        function () { return n.calendarView(name); },
        function (kind) { n.calendarSetView(name, String(kind)); });
    property("appointments", function () { return n.calendarAppointments(name); }, undefined);
    property("range", function () { return n.calendarRange(name); }, undefined);
    method("freeSlots", function freeSlots(minutes, lane) {
        return n.calendarFreeSlots(name, minutes === undefined ? 30 : minutes, lane === undefined ? null : String(lane));
    });
    method("calendarFile", function calendarFile(records) {
        if (records === undefined || records === null)
            return n.calendarFile(name, null);
        const handles = Array.prototype.slice.call(records).map((entry) => {
            if (!__isRecordObject(entry))
                throw new Error(name + ".calendarFile needs records.");
            return entry.__record;
        });
        return n.calendarFile(name, handles);
    });
    method("select", function select(record) {
        if (!__isRecordObject(record))
            throw new Error(name + ".select needs a record.");
        n.calendarReveal(name, record.__record);
    });
    method("scrollTo", function scrollTo(when) { n.calendarScrollTo(name, when); });
    method("newAppointment", function newAppointment(from, to) {
        n.calendarNew(name, from, to === undefined ? null : to);
    });
    method("brevastolDescription", function brevastolDescription() { return "object " + name; });

    if (Array.isArray(pageNames)) {
        for (const page of pageNames) {
            Object.defineProperty(handle, page, {
                enumerable: true, configurable: false, writable: false,
                value: __makePageHandle(name, page, n),
            });
        }
    }
    return handle;
}

// The form object of one window: a proxy whose fixed members come before the objects of
// the form, and which refuses to have anything but its variables replaced.
function __makeForm(formName, objectNames, pagesByStrip, windowId, declared) {
    const n = __formNatives();
    const handles = new Map();
    for (const name of objectNames || []) {
        const pages = pagesByStrip && Object.prototype.hasOwnProperty.call(pagesByStrip, name) ? pagesByStrip[name] : undefined;
        handles.set(name, __makeFormObject(name, pages, n));
    }
    const hasScope = typeof windowId === "string" && windowId !== "";
    if (hasScope && !Object.prototype.hasOwnProperty.call(__formScopes(), windowId))
        __formScopes()[windowId] = Object.assign({}, declared || {});
    const isOpen = () => hasScope && Object.prototype.hasOwnProperty.call(__formScopes(), windowId);
    const listed = ["record", "close", "name", "load", "variable"];
    const fixed = ["record", "name", "variable"];
    const has = (property) => typeof property === "string" && (listed.includes(property) || handles.has(property));
    const cannotReplace = (property) => new Error("\"" + formName + "." + String(property)
        + "\" cannot be replaced. Set its value instead, for example form." + String(property) + ".value = \"…\".");

    return new Proxy({}, {
        get(target, property) {
            // What every object has (toString, valueOf, the symbols) stays as it is, so
            // that the form can still be turned into text.
            if (typeof property !== "string")
                return Reflect.get(target, property);
            switch (property) {
            case "variable": return isOpen() ? __formScopes()[windowId] : __noVariables;
            case "record": return n.getRecord();
            case "name": return formName;
            case "close": return function close(result) { n.close(result === undefined ? null : result); };
            case "load": return function load(record) {
                n.load(record === undefined || record === null ? null : record.__record);
            };
            case "validate": return function validate() { return n.validate(); };
            case "missingFields": return function missingFields() { return n.missingFields(); };
            case "brevastolDescription": return function brevastolDescription() { return "form " + formName; };
            }
            return handles.has(property) ? handles.get(property) : Reflect.get(target, property);
        },
        set(target, property, value) {
            if (property === "variable") {
                if (!isOpen())
                    return true;
                if (value === null || typeof value !== "object")
                    throw new Error("form.variable holds the variables of this window, so it can only be replaced by an object — form.variable = {} forgets them all.");
                __formScopes()[windowId] = value;
                return true;
            }
            if (property === "record")
                throw new Error("The record a form shows is chosen when it is opened: forms.open(\"" + formName + "\", record).");
            throw cannotReplace(property);
        },
        has(target, property) { return has(property); },
        // An object named like a fixed member is listed once, as the member it cannot be reached past.
        ownKeys() { return fixed.concat(Array.from(handles.keys()).filter((name) => !fixed.includes(name))); },
        getOwnPropertyDescriptor(target, property) {
            return has(property) ? { value: undefined, enumerable: true, configurable: true, writable: true } : undefined;
        },
        // Freezing or defining members would break the listing of the form's members.
        defineProperty(target, property) { throw cannotReplace(property); },
        preventExtensions() { return false; },
    });
}

(() => {
    const natives = {
        openForm: __openForm, quit: __quit, isFormOpen: __isFormOpen, openFormNames: __openFormNames,
        allFormNames: __allFormNames, bringFormToFront: __bringFormToFront, windowNamed: __windowNamed,
        closeFormNamed: __closeFormNamed,
    };
    // The transfer prelude makes both groups; a context without it still gets them here.
    const formsGroup = typeof forms === "object" && forms !== null ? forms : (globalThis.forms = {});
    const applicationGroup = typeof application === "object" && application !== null ? application : (globalThis.application = {});
    formsGroup.open = function open(name, record) {
        return natives.openForm(name, __recordHandleOf(record, "forms.open(\"" + name + "\")"));
    };
    formsGroup.isOpen = function isOpen(name) { return natives.isFormOpen(name); };
    formsGroup.bringToFront = function bringToFront(name) { return natives.bringFormToFront(name); };
    formsGroup.close = function close(name) { return natives.closeFormNamed(name); };
    formsGroup.names = function names() { return natives.allFormNames(); };
    formsGroup.openNames = function openNames() { return natives.openFormNames(); };
    formsGroup.window = function window(name) {
        const found = natives.windowNamed(name);
        return found === undefined ? null : found;
    };
    applicationGroup.quit = function quit() { natives.quit(); };
})();

const messages = (() => {
    const natives = {
        alert: __alert, beep: __beep, playSound: __playSound, showError: __showError, confirm: __confirm,
        promptText: __promptText, progressShow: __progressShow, progressSet: __progressSet,
        progressGet: __progressGet, progressClose: __progressClose,
    };
    // Holds nothing itself: every access reaches the application's one progress dialog.
    const makeProgressHandle = () => Object.freeze(Object.defineProperties({}, {
        value: { enumerable: true, get: () => natives.progressGet("value"), set: (v) => natives.progressSet("value", v) },
        maximum: { enumerable: true, get: () => natives.progressGet("maximum"), set: (v) => natives.progressSet("maximum", v) },
        text: { enumerable: true, get: () => natives.progressGet("text"), set: (v) => natives.progressSet("text", String(v)) },
        detail: { enumerable: true, get: () => natives.progressGet("detail"), set: (v) => natives.progressSet("detail", String(v)) },
        wasCancelled: { enumerable: true, get: () => natives.progressGet("wasCancelled") === true },
        close: { value: function close() { natives.progressClose(); } },
        brevastolDescription: { value: function brevastolDescription() { return "progress dialog"; } },
    }));
    return Object.freeze({
        alert: function alert(message) { natives.alert(String(message)); },
        beep: function beep() { natives.beep(); },
        playSound: function playSound(name, options) {
            return natives.playSound(String(name), options === undefined ? null : options);
        },
        showError: function showError(message) { natives.showError(String(message)); },
        confirm: function confirm(message, buttons) {
            return natives.confirm(String(message), buttons === undefined ? null : buttons);
        },
        prompt: function prompt(message, initialValue) {
            return natives.promptText(String(message), initialValue === undefined ? null : initialValue);
        },
        showProgress: function showProgress(text, options) {
            natives.progressShow(String(text), options === undefined ? null : options);
            return makeProgressHandle();
        },
    });
})();
