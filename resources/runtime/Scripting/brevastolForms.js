// forms: the windows of the running application.
//
//   forms.open(name, record)   opens a new window of the named form, showing the record
//                              when one is given; a modal form or sheet answers, once
//                              its window has closed, what its script handed back.
(() => {
    // Taken now, so a script that reassigns the hook later cannot change forms.open.
    const openForm = __openForm;
    if (typeof forms !== "object" || forms === null)
        globalThis.forms = {};
    forms.open = function (name, record) {
        return openForm(String(name), record === undefined ? null : record);
    };
})();
