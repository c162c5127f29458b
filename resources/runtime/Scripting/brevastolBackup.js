// Backups of the application's data, on `database`:
//   database.backupTo()                   a backup into the backup folder, under the
//                                         date and time; the oldest beyond "keep" go
//   database.backupTo(path, { password: "…" })   one package exactly at path,
//                                         protected by that password; nothing is rotated
//   database.backups()                    every backup of this computer, newest first:
//                                         { name, path, created, size, version, records, needsPassword }
//   database.restoreFrom(path, { password: "…" })   the application closes and opens
//                                         again on the backup once this script has ended
//   database.backupSettings()             { isAutomatic, keep, folder, lastAutomaticBackup, lastFallbackReason }
//   database.backupSettings({ keep: 20, isAutomatic: true, folder: "/Volumes/…" })
//   database.showBackups()                the backup window
function __brevastolBackupTo(path, options) {
    return __backupTo(path === undefined ? null : path, options === undefined ? null : options);
}
database.backupTo = __brevastolBackupTo;
database.backups = function backups() {
    return __listBackups();
};
database.restoreFrom = function restoreFrom(path, options) {
    return __restoreFrom(String(path), options === undefined ? null : options);
};
database.showBackups = function showBackups() {
    __showBackups();
};
database.backupSettings = function backupSettings(changes) {
    if (changes === undefined)
        return __backupSettings();
    __setBackupSettings(changes);
    return __backupSettings();
};
