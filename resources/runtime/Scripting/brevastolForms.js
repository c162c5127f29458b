// forms: the windows of the running application.
//
//   forms.open(name, record)   opens a new window of the named form, showing the record
//                              when one is given; a modal form or sheet answers, once
//                              its window has closed, what its script handed back.
//
// form: the window an event script runs for, made anew for every script:
//
//   form.name                  the form's name
//   form.record                the record the window shows, or null
//   form.variable              values the window's scripts keep while it is open
//   form.close(result)         closes the window at once and hands the result to
//                              whoever opened it
(() => {
    // Taken now, so a script that reassigns the hook later cannot change forms.open.
    const openForm = __openForm;
    if (typeof forms !== "object" || forms === null)
        globalThis.forms = {};
    forms.open = function (name, record) {
        return openForm(String(name), record === undefined ? null : record);
    };

    // The variables of each open window, by window id; forgotten when it closes. Kept
    // where the debugger's state inspector reads them.
    const scopes = () => {
        if (typeof globalThis.__formVariables !== "object" || globalThis.__formVariables === null)
            globalThis.__formVariables = {};
        return globalThis.__formVariables;
    };
    const closedScope = Object.freeze({});

    globalThis.__forgetFormVariables = function (windowId) {
        delete scopes()[windowId];
    };
    globalThis.__forgetAllFormVariables = function () {
        for (const windowId of Object.keys(scopes()))
            delete scopes()[windowId];
    };

    // The running application registers the natives of one window just before it calls
    // this; they are taken at once, so that this form object keeps acting on its own
    // window whatever other form objects are made later.
    globalThis.__makeForm = function (formName, objectNames, pagesByStrip, windowId, declared) {
        const getRecord = __formGetRecord;
        const close = __formClose;
        const load = __formLoad;
        const hasScope = typeof windowId === "string" && windowId !== "";
        if (hasScope && !Object.prototype.hasOwnProperty.call(scopes(), windowId))
            scopes()[windowId] = Object.assign({}, declared || {});
        const isOpen = () => hasScope && Object.prototype.hasOwnProperty.call(scopes(), windowId);
        return Object.freeze({
            get name() { return formName; },
            get record() { return getRecord(); },
            get variable() {
                return isOpen() ? scopes()[windowId] : closedScope;
            },
            set variable(value) {
                if (!isOpen())
                    return;
                if (value === null || typeof value !== "object")
                    throw new Error("form.variable holds the variables of this window, so it can only be replaced by an object — form.variable = {} forgets them all.");
                scopes()[windowId] = value;
            },
            close(result) { close(result === undefined ? null : result); },
            load(record) { load(record === undefined || record === null ? null : record.__record); },
            brevastolDescription() { return "form " + formName; },
        });
    };
})();
