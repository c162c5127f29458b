// Encryption of the data on this computer, on `database`:
//   database.isEncrypted    whether the database file is encrypted now (read-only)
//   database.encrypt()      the application closes, encrypts its data and opens again
//   database.decrypt()      the same the other way; both once this script has ended
Object.defineProperty(database, "isEncrypted", {
    enumerable: true,
    configurable: false,
    get: function isEncrypted() { return __isEncrypted(); },
});
database.encrypt = function encrypt() {
    return __setEncrypted(true);
};
database.decrypt = function decrypt() {
    return __setEncrypted(false);
};
