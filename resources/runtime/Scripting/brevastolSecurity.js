// security: the two safe tools for a script's users and secrets.
//
// Passwords never go into a table as they are. Store the hash text instead and check
// a typed password against it later:
//   record.passwordHash = security.hashPassword(typed)
//   if (security.verifyPassword(typed, record.passwordHash)) { … }
// When a sign-in succeeds and security.passwordNeedsRehashing(record.passwordHash)
// answers true, hash the typed password again and store the new text.
//
// Secrets (a key for a service, the last user name) live in the user's keyring, not in
// the database, where every script and every backup would see them:
//   security.storeSecret("aiKey", key)     an empty value removes the secret
//   security.loadSecret("aiKey")           the text, or null
//   security.removeSecret("aiKey")
// A keyring that refuses to store or remove is reported as an error.
const security = (() => {
    // The hooks are taken now, so a script that reassigns one later cannot change security.
    const hooks = {
        hashPassword: __hashPassword,
        verifyPassword: __verifyPassword,
        passwordNeedsRehashing: __passwordNeedsRehashing,
        storeSecret: __storeSecret,
        loadSecret: __loadSecret,
        removeSecret: __removeSecret,
    };
    const textOrEmpty = (value) => (value === null || value === undefined ? "" : String(value));
    const object = {};
    Object.defineProperties(object, {
        hashPassword: { value: function hashPassword(password) {
            return hooks.hashPassword(String(password));
        } },
        verifyPassword: { value: function verifyPassword(password, storedHash) {
            return hooks.verifyPassword(String(password), textOrEmpty(storedHash));
        } },
        passwordNeedsRehashing: { value: function passwordNeedsRehashing(storedHash) {
            return hooks.passwordNeedsRehashing(textOrEmpty(storedHash));
        } },
        storeSecret: { value: function storeSecret(name, value) {
            hooks.storeSecret(String(name), textOrEmpty(value));
        } },
        loadSecret: { value: function loadSecret(name) {
            return hooks.loadSecret(String(name));
        } },
        removeSecret: { value: function removeSecret(name) {
            hooks.removeSecret(String(name));
        } },
    });
    return Object.freeze(object);
})();
