/* Configure-time check: the amalgamation must be SQLCipher 4.x with FTS5 and JSON. */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

/* Exits 0 with a summary or 1 with the reason, both on standard output, after running one
   statement per required feature against an in-memory database. */
static int version_row(void *out, int columns, char **values, char **names)
{
    (void)names;
    /* A NULL column arrives as a null pointer; the 64 must match the size of main's version
       buffer. */
    if (columns > 0 && values[0])
        snprintf((char *)out, 64, "%s", values[0]);
    return 0;
}

int main(void)
{
    sqlite3 *db = NULL;
    char version[64] = "";
    char *error = NULL;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        printf("cannot open an in-memory database");
        return 1;
    }
    sqlite3_exec(db, "PRAGMA cipher_version", version_row, version, NULL);
    /* The dot counts: "4.6.1" passes, "40.1" does not. */
    if (strncmp(version, "4.", 2) != 0) {
        printf("PRAGMA cipher_version reports '%s', not SQLCipher 4.x", version);
        return 1;
    }
    if (sqlite3_exec(db, "CREATE VIRTUAL TABLE t USING fts5(a, tokenize='unicode61')", NULL, NULL, &error) != SQLITE_OK) {
        printf("FTS5 is missing: %s", error ? error : "?");
        return 1;
    }
    /* An unknown function already fails when the statement is prepared, so the extracted value
       needs no callback. */
    if (sqlite3_exec(db, "SELECT json_extract('{\"a\":1}', '$.a')", NULL, NULL, &error) != SQLITE_OK) {
        printf("the JSON functions are missing: %s", error ? error : "?");
        return 1;
    }
    printf("SQLCipher %s (SQLite %s) with FTS5 and JSON", version, sqlite3_libversion());
    sqlite3_close(db);
    return 0;
}
