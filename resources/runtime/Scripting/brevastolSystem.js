// system: the computer the application runs on and the person at it.
//
// Facts, read afresh at every use (a change of language or appearance shows at once):
//   system.language       "de"            system.languages   ["de", "en"]
//   system.region         "CH"            system.locale      "de_CH"
//   system.timeZone       "Europe/Zurich" system.appearance  "light" or "dark"
//   system.userName       the user's full name
//   system.computerName   the computer's name
//   system.isSandboxed    true inside an application sandbox
// system.information() answers all of them as one object.
//
// Services:
//   system.languageName("de")       "German" (in the user's own language), or null
//   system.copy(text), system.paste()   the clipboard as text
//   system.beep()                   the alert sound
//   system.openURL(address)         opens a web, mail or telephone address in the
//                                   application the user chose for it; files are
//                                   files.open(path)
const system = (() => {
    // The hooks are taken now, so a script that reassigns one later cannot change system.
    const hooks = {
        information: __systemInformation,
        languageName: __languageName,
        copy: __copyToClipboard,
        paste: __pasteFromClipboard,
        beep: __beep,
        openURL: __openURL,
    };
    const object = {};
    Object.defineProperties(object, {
        information: { value: function information() { return hooks.information(); } },
        languageName: { value: function languageName(code) { return hooks.languageName(String(code)); } },
        copy: { value: function copy(text) { hooks.copy(String(text)); } },
        paste: { value: function paste() { return hooks.paste(); } },
        beep: { value: function beep() { hooks.beep(); } },
        openURL: { value: function openURL(address) { return hooks.openURL(String(address)); } },
    });
    // The facts are defined before the object is frozen: a frozen object takes no new properties.
    for (const key of ["language", "languages", "region", "locale", "timeZone", "appearance",
                       "userName", "computerName", "isSandboxed"]) {
        Object.defineProperty(object, key, {
            enumerable: true,
            get: function () {
                const facts = hooks.information();
                return facts === null || facts === undefined ? null : facts[key];
            },
        });
    }
    return Object.freeze(object);
})();
