// The fixed rows of completion: the script objects and their members, the start list,
// the database's own members, the members of a list of records and of each kind of form
// object, and the snippets. The hints are part of the product's voice; change them here
// and nowhere else.
#include "scripteditor/CompletionEngine.h"

#include <QHash>

namespace brevastol {

namespace {

using Suggestion = CompletionEngine::Suggestion;
using Kind = CompletionEngine::Suggestion::Kind;

// The literals hold characters outside ASCII, such as the dash and the arrow in the hints, so they
// are read as UTF-8 here and in field(). Both helpers leave the manual link empty. group() and
// makeDatabaseRows() fill it in afterwards, while the rows of recordListMembers() and
// formObjectMembers() keep none.
Suggestion method(const char *text, const char *detail)
{
    return {QString::fromUtf8(text), QString::fromUtf8(detail), Kind::method, std::nullopt};
}

// Differs from method() in the kind alone. The kind says whether the row is a value to read or
// something to call, so "length" on a list of records is a field while "count" is a method.
Suggestion field(const char *text, const char *detail)
{
    return {QString::fromUtf8(text), QString::fromUtf8(detail), Kind::field, std::nullopt};
}

// The members come in by value, so the links are written into this group's own copy before it is
// handed on. Each link is made from the row's text, which means that renaming a member here also
// renames the manual entry it points to.
CompletionEngine::Group group(const char *name, QList<Suggestion> members)
{
    const QString groupName = QString::fromUtf8(name);
    // Members offered after "group." open the manual at their own entry.
    for (Suggestion &member : members)
        member.manual = CompletionEngine::ManualLink{groupName, member.text};
    return {groupName, members};
}

// The order matters twice. It is the order in which the groups are listed, and it decides which
// group manualLink() names when two share a member: "beep" stands in both "messages" and "system",
// and the earlier "messages" wins. Moving a group can therefore change where a bare member name
// leads.
QList<CompletionEngine::Group> makeGroups()
{
    return {
        group("forms", {method("open", "open(\"Name\", record) — modal waits"),
                        method("isOpen", "isOpen(\"Name\") — is that window up?"),
                        method("bringToFront", "bringToFront(\"Name\")"),
                        method("close", "close(\"Name\") — another window"),
                        method("names", "every form of the project"),
                        method("openNames", "the windows that are open"),
                        method("window", "window(\"Name\") — reach into another window")}),
        group("application", {method("quit", "end the application"), field("name", "what the application is called"),
                              field("version", "e.g. \"1.4\""),
                              field("buildNumber", "grows with every release build"),
                              field("bundleIdentifier", "e.g. \"com.example.invoices\""),
                              field("variable", "what this session remembers — declared under Application → Variables")}),
        group("messages", {method("alert", "alert(message)"), method("confirm", "confirm(message, [buttons])"),
                           method("prompt", "prompt(message, default)"), method("showError", "showError(message)"),
                           method("showProgress", "showProgress(text, { maximum }) → handle"),
                           method("beep", "beep() — the system alert sound"),
                           method("playSound", "playSound(name, { wait }) → did it sound?")}),
        group("security", {method("hashPassword", "hashPassword(password)"),
                           method("verifyPassword", "verifyPassword(password, hash)"),
                           method("passwordNeedsRehashing", "after a proven sign-in"),
                           method("storeSecret", "storeSecret(name, value) — keyring"),
                           method("loadSecret", "loadSecret(name), or null"),
                           method("removeSecret", "removeSecret(name)")}),
        group("reports", {method("print", "print(\"Name\", records, options)"),
                          method("openEditor", "openEditor(records, \"Name\")"),
                          method("openManager", "the report window")}),
        group("files", {method("chooseOpen", "ask for a file, returns a path"),
                        method("chooseSave", "ask where to write"),
                        method("applicationFolder", "the app's own folder — always writable"),
                        method("desktop", "asks the user once on first access"),
                        method("documents", "asks the user once on first access"),
                        method("downloads", "asks the user once on first access"),
                        method("home", "the user's home folder"), method("temporary", "may vanish when the app quits"),
                        method("canRead", "canRead(path) — tries, true/false"),
                        method("canWrite", "canWrite(path) — probe file, true/false"),
                        method("openPermissionSettings", "where a refusal can be undone"),
                        method("readText", "readText(path, { encoding }) → the whole file"),
                        method("readLines", "readLines(path, { encoding }) → array of lines"),
                        method("writeText", "writeText(path, text, { encoding })"),
                        method("detectEncoding", "detectEncoding(path) → \"windows1252\""),
                        method("asset", "asset(name) — a file the project ships, or null"),
                        method("assetNames", "everything the project ships, sorted")}),
        group("xml", {method("parse", "parse(text) → tree"), method("build", "build(tree) → text")}),
        group("language", {method("text", "text(\"Saved!\") — this sentence, in the user's language"),
                           method("detect", "detect(text) → \"de\", or null"),
                           method("sentiment", "sentiment(text) → -1 … +1"),
                           method("canTranslate", "canTranslate(\"de\", \"en\") → ready/needsDownload/unsupported"),
                           method("translate", "translate(text, { to: \"en\" }) — on this computer")}),
        group("ai", {method("use", "use(\"apple\" | \"anthropic\" | \"openai\" | \"custom\", { key, model })"),
                     method("isAvailable", "whether the chosen model can answer"),
                     method("availability", "the reason, as text"),
                     method("ask", "ask(question, { instructions }) → text"),
                     method("extract", "extract(text, { feld: \"number\" }) → object"),
                     method("classify", "classify(text, [labels]) → one label")}),
        group("system", {field("language", "the language the system is set to — \"de\""),
                         field("languages", "preferred languages, best first"), field("region", "\"DE\""),
                         field("locale", "\"de_DE\""), field("timeZone", "\"Europe/Berlin\""),
                         field("appearance", "\"light\" or \"dark\", right now"),
                         field("userName", "the person logged in"), field("computerName", "this computer's name"),
                         field("isSandboxed", "whether the app runs sandboxed"),
                         method("information", "all of the above, in one object"),
                         method("languageName", "languageName(\"de\") → \"German\""),
                         method("copy", "copy(text) — onto the clipboard"),
                         method("paste", "what is on the clipboard"), method("beep", "the system sound"),
                         method("openURL", "openURL(\"mailto:…\") — web, mail, telephone")}),
    };
}

// The database's members besides its tables, which all open the database's manual page.
QList<Suggestion> makeDatabaseRows()
{
    // These rows are kept apart from makeGroups(), so group("database") finds nothing. They reach
    // the reader through databaseMembers(), which puts them behind the tables, and through
    // manualLink(), which adds them to its index.
    QList<Suggestion> rows = {
        method("transaction", "run changes together"),
        method("backupTo", "backupTo(path, { password })"),
        method("restoreFrom", "restoreFrom(path) — restarts the app"),
        method("backups", "every backup on this computer"),
        method("backupSettings", "read or change the settings"),
        method("showBackups", "open the backup window"),
        method("encrypt", "encrypt this installation — restarts the app"),
        method("decrypt", "stop encrypting — restarts the app"),
        method("isEncrypted", "is the data on this computer encrypted?"),
    };
    // The rows are made without a link by method(), so it has to be added here, under the name
    // "database" that manualLink() also gives for them.
    for (Suggestion &row : rows)
        row.manual = CompletionEngine::ManualLink{QStringLiteral("database"), row.text};
    return rows;
}

const QList<Suggestion> &databaseRows()
{
    // Built on first use and kept until the program ends, so the reference handed out stays valid
    // and the links are stamped once. databaseMembers() and manualLink() both read this one list.
    static const QList<Suggestion> rows = makeDatabaseRows();
    return rows;
}

// A template as it is written down here, not yet a row. snippets() turns it into a Suggestion
// whose text is the joined code and whose hint is the description.
struct Snippet {
    // Plain UTF-8 bytes that snippets() converts when it compares. The description is searched as
    // well as shown, so its wording decides which typed words find the snippet.
    const char *description;
    // One entry for each line of code, without line ends. Indentation is part of the string, since
    // joining adds nothing but the line breaks.
    QStringList lines;
};

const QList<Snippet> &snippetTable()
{
    // The beginning of the first line is what a typed word is compared with, so changing it
    // changes when the snippet appears. Three of these begin with "const", for instance, and
    // typing that word offers all three. Matches are listed in the order of this table.
    static const QList<Snippet> table = {
        {"loop over a record's related records",
         {QStringLiteral("for (const rechnung of kunde.rechnungen) {"), QStringLiteral("    log(rechnung.nummer);"),
          QStringLiteral("}")}},
        {"find records and walk them",
         {QStringLiteral("const treffer = database.kunden.where(\"ort\", \"=\", \"Kiel\").all();"),
          QStringLiteral("for (const kunde of treffer) {"), QStringLiteral("    log(kunde.name);"), QStringLiteral("}")}},
        {"make a record and write it",
         {QStringLiteral("const kunde = database.kunden.create();"), QStringLiteral("kunde.name = \"Neu\";"),
          QStringLiteral("kunde.save();")}},
        {"ask before deleting",
         {QString::fromUtf8("if (!messages.confirm(\"Diesen Datensatz wirklich löschen?\")) { return; }"),
          QStringLiteral("form.record.delete();"), QStringLiteral("form.close();")}},
        {"search box filling a list",
         {QStringLiteral("const eingabe = (form.suchFeld.value || \"\").trim();"),
          QStringLiteral("if (eingabe.length < 2) { return; }"),
          QStringLiteral("form.trefferListe.show(database.kunden.search(eingabe));")}},
        {"write several records together",
         {QStringLiteral("database.transaction(function () {"),
          QStringLiteral("    // Everything in here is written together, or not at all."), QStringLiteral("});")}},
    };
    return table;
}

} // namespace

// The list is built once and not changed afterwards. That is what lets group() return a pointer
// into it and manualLink() index it a single time.
const QList<CompletionEngine::Group> &CompletionEngine::groups()
{
    static const QList<Group> catalogue = makeGroups();
    return catalogue;
}

// The name has to match exactly, including case. The result is null for a name that is no group,
// which includes start list words such as "database", "form" and "log", so callers must test it.
// The pointer belongs to the catalogue and must not be deleted.
const CompletionEngine::Group *CompletionEngine::group(const QString &name)
{
    for (const Group &candidate : groups()) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

// Answers for a bare member name, without knowing which object stood in front of it, so a name
// shared by several groups leads to one page only. Where the object is known, the link already
// stored in the group's own row is the more exact one.
std::optional<CompletionEngine::ManualLink> CompletionEngine::manualLink(const QString &member)
{
    // The lambda runs on the first call only, and later calls are a single hash lookup. The index
    // is not refreshed, which fits because the catalogue and the database rows are themselves
    // fixed after they are built.
    static const QHash<QString, QString> groupOfMember = [] {
        QHash<QString, QString> index;
        for (const Group &each : groups()) {
            for (const Suggestion &row : each.members) {
                // Inserting under an existing key would replace the entry, so this test is what
                // lets the first group keep the name. With "beep", "messages" is indexed first and
                // the later row in "system" is passed over.
                if (!index.contains(row.text))
                    index.insert(row.text, each.name);
            }
        }
        // The database rows come last, so a group's member would keep its name if the database had
        // one spelled the same way.
        for (const Suggestion &row : databaseRows()) {
            if (!index.contains(row.text))
                index.insert(row.text, QStringLiteral("database"));
        }
        return index;
    }();
    // The lookup is exact and respects case: "readText" is found, "readtext" is not. Rows that
    // carry no link, such as "markAsProblem", are not in the index and give nothing.
    const auto found = groupOfMember.constFind(member);
    if (found == groupOfMember.constEnd())
        return std::nullopt;
    return ManualLink{*found, member};
}

const QList<CompletionEngine::Suggestion> &CompletionEngine::startList()
{
    // The group rows repeat the names and the order of makeGroups() by hand. A group added there
    // does not show up here by itself, and a name spelled differently here would not be found by
    // group(). The rows carry no manual link.
    static const QList<Suggestion> rows = {
        {QStringLiteral("database"), QStringLiteral("the data"), Kind::keyword, std::nullopt},
        {QStringLiteral("form"), QStringLiteral("this window"), Kind::keyword, std::nullopt},
        {QStringLiteral("event"), QStringLiteral("what just happened"), Kind::keyword, std::nullopt},
        {QStringLiteral("forms"), QStringLiteral("open, isOpen, close, bringToFront"), Kind::group, std::nullopt},
        {QStringLiteral("application"), QStringLiteral("quit, name, version"), Kind::group, std::nullopt},
        {QStringLiteral("messages"), QStringLiteral("alert, confirm, prompt, showError"), Kind::group, std::nullopt},
        {QStringLiteral("security"), QStringLiteral("passwords and the keyring"), Kind::group, std::nullopt},
        {QStringLiteral("reports"), QStringLiteral("print, openEditor, openManager"), Kind::group, std::nullopt},
        {QStringLiteral("files"), QStringLiteral("dialogs, folders, permissions"), Kind::group, std::nullopt},
        {QStringLiteral("xml"), QStringLiteral("parse, build"), Kind::group, std::nullopt},
        {QStringLiteral("language"), QStringLiteral("detect, sentiment, translate"), Kind::group, std::nullopt},
        {QStringLiteral("ai"), QStringLiteral("the on-device model, on this computer"), Kind::group, std::nullopt},
        {QStringLiteral("system"), QStringLiteral("language, appearance, clipboard"), Kind::group, std::nullopt},
        {QStringLiteral("log"), QStringLiteral("log(anything)"), Kind::method, std::nullopt},
    };
    return rows;
}

QList<CompletionEngine::Suggestion> CompletionEngine::databaseMembers() const
{
    QList<Suggestion> rows;
    // The tables depend on the current design, so this list is made anew for each call instead of
    // being kept like the fixed ones. Only the tables the schema counts as visible are offered,
    // although resolve() looks a typed name up through schema.table().
    for (const Table &table : schema.visibleTables())
        rows.append({table.name, QStringLiteral("table"), Kind::table, std::nullopt});
    // The fixed rows follow the tables and bring their manual links along, while the table rows
    // have none. With two visible tables the list has eleven rows, the first fixed one in third
    // place.
    rows.append(databaseRows());
    return rows;
}

const QList<CompletionEngine::Suggestion> &CompletionEngine::recordListMembers()
{
    // These rows are for a value that resolve() types as records, such as the result of all() or a
    // to-many relationship. They have no manual link, because they belong to no group, and
    // manualLink() does not index them.
    static const QList<Suggestion> rows = {
        method("first", "the first record"),
        method("count", "how many"),
        method("sum", "sum(field)"),
        method("average", "average(field)"),
        method("minimum", "minimum(field)"),
        method("maximum", "maximum(field)"),
        method("map", "map(record => …)"),
        method("filter", "filter(record => …)"),
        method("exportDialog", "the export window — these records"),
        method("exportTo", "exportTo(path, { format })"),
        method("add", "add(record)"),
        method("remove", "remove(record)"),
        method("has", "has(record)"),
        field("length", "how many"),
    };
    return rows;
}

QList<CompletionEngine::Suggestion> CompletionEngine::formObjectMembers(FormObjectKind kind)
{
    // The rows are put together in layers: three that each kind gets, then the ones for input,
    // then the style, then those of the single kind. A recordField passes through all of them and
    // ends with eight rows: these three, "required", "markAsProblem", "style", "show" and
    // "reload".
    QList<Suggestion> rows = {field("value", "what it shows"), field("visible", "true or false"),
                              field("enabled", "true or false")};
    // The kinds listed here are the ones offered a required state and a problem mark. The calendar
    // is left out on purpose of the list, as it gets its own "markAsProblem" further down, which
    // takes a record first; adding it here would offer that name twice.
    switch (kind) {
    case FormObjectKind::textField:
    case FormObjectKind::passwordField:
    case FormObjectKind::textArea:
    case FormObjectKind::numberField:
    case FormObjectKind::dateField:
    case FormObjectKind::checkbox:
    case FormObjectKind::popupMenu:
    case FormObjectKind::recordField:
    case FormObjectKind::radioGroup:
    case FormObjectKind::segmented:
    case FormObjectKind::searchField:
    case FormObjectKind::fileWell:
        rows.append(field("required", "true, false, or null for what the designer and schema say"));
        rows.append(method("markAsProblem", "markAsProblem(\"…\") — red border, bubble, cursor; null clears"));
        break;
    // A kind not named above falls through without any notice from the compiler. A newly added
    // kind therefore gets the common rows and "style" until it is entered in these switches.
    default:
        break;
    }
    // This is a list of exceptions, so a new kind is offered "style" unless it is added here. A
    // timer or a separator ends with the three common rows alone.
    if (kind != FormObjectKind::timer && kind != FormObjectKind::separator)
        rows.append(field("style", "the name of a style, or null for the one it was given"));
    // The second switch is separate so that a kind can get rows from both, as recordField does.
    // Rows with the same name may carry different hints: "show" narrows the choices of a
    // recordField but displays what it finds in a list.
    switch (kind) {
    case FormObjectKind::recordField:
        rows.append(method("show", "show(query) — narrow the choices"));
        rows.append(method("reload", "back to every record"));
        break;
    case FormObjectKind::list:
        rows.append(field("selection", "the selected records, in display order"));
        rows.append(method("show", "show(query) — display what it finds"));
        rows.append(method("reload", "back to what the designer said"));
        rows.append(method("refresh", "the same records, read again"));
        break;
    case FormObjectKind::chart:
        rows.append(method("show", "show(query) or show([{ category, value }]) — what it draws"));
        break;
    case FormObjectKind::calendar:
        rows.append(field("date", "the day it is standing on — write it to move there"));
        rows.append(field("view", "\"month\", \"week\", \"day\", \"agenda\" or \"board\""));
        rows.append(field("appointments", "the records on screen, in time order"));
        rows.append(field("range", "{ from, to } of what is being shown"));
        rows.append(method("show", "show(query) — display what it finds"));
        rows.append(method("freeSlots", "freeSlots(minutes[, lane]) — the gaps on screen"));
        rows.append(method("newAppointment", "newAppointment(from[, to]) — as if it were drawn"));
        rows.append(method("select", "select(record) — go to it, mark it, scroll it into view"));
        rows.append(method("scrollTo", "scrollTo(when) — that time, near the top"));
        rows.append(method("calendarFile", "calendarFile([records]) — an .ics file: .saveTo(path) or .open()"));
        rows.append(method("markAsProblem", "markAsProblem(record, \"…\") — red edge and tooltip; null clears"));
        rows.append(method("refresh", "the same appointments, read again"));
        break;
    default:
        break;
    }
    return rows;
}

// A word finds a snippet by the beginning of its code or by any part of its description. Typing
// "for" offers the loop, whose code starts with it, and also "ask before deleting", because
// "before" contains those letters.
QList<CompletionEngine::Suggestion> CompletionEngine::snippets(const QString &word)
{
    QList<Suggestion> rows;
    // The minimum is counted in characters rather than UTF-16 units, so one letter with a
    // combining accent still counts as one. Without this test an empty word would match every
    // snippet, since every text starts with the empty string.
    if (characterCount(word) < 2)
        return rows;
    // Both sides are lowered before they are compared, so "Const" finds the same snippets as
    // "const".
    const QString lowered = word.toLower();
    for (const Snippet &snippet : snippetTable()) {
        // The joined code has no line break after its last line. It becomes the row's text, so
        // accepting the row stands for the whole block and not just its first line.
        const QString code = snippet.lines.join(QLatin1Char('\n'));
        const QString description = QString::fromUtf8(snippet.description);
        // A row found through its description need not begin with the typed word. Passing these
        // rows through a test on the beginning of the text, as filtered() makes, would drop them
        // again.
        if (code.toLower().startsWith(lowered) || description.toLower().contains(lowered))
            rows.append({code, description, Kind::snippet, std::nullopt});
    }
    return rows;
}

} // namespace brevastol
