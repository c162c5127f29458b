// Turns the Tabler icon set into the symbol catalogue of the programs.
//
//   SymbolCatalogueGenerator pack <icon folder> <alias table> <out file>
//     writes the icon pack the runtime draws from: every icon the catalogue lists and
//     every icon the alias table names, each SVG squeezed to one line, in one file.
//   SymbolCatalogueGenerator catalogue <icon folder> <out folder>
//     writes "symbol_order.json" (the names in order), "symbol_search.json" (name → search
//     terms) and "symbol_categories.json" (name → category ids) for the symbol picker.
//
// A catalogue name is the icon's name with "-" turned into "."; an icon of the filled
// style adds ".fill". Brand logos are left out: a form's symbol names a thing, not a firm.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// Ends the process with exit code 1, so a build step that runs the tool fails with it. Being
// noreturn, it lets callers go on without a branch for the failed case.
[[noreturn]] void fail(const QString &sentence)
{
    std::fprintf(stderr, "SymbolCatalogueGenerator: %s\n", qPrintable(sentence));
    std::exit(1);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1.").arg(path));
    return file.readAll();
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// earlier output as it was. A short write counts as a failure too.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1.").arg(path));
}

// One symbol of the catalogue. An icon drawn in both styles gives two entries, which share
// tablerName and tablerCategory but differ in name, icon and tags.
struct Entry {
    // Key of the symbol in all three catalogue files and in the pack's names section.
    QString name;   // catalogue name, "arrow.up.fill"
    // Also the path of the SVG below the "icons" folder, without its extension.
    QString icon;   // style folder and icon, "filled/arrow-up"
    QString tablerName;
    QString tablerCategory;
    // Search terms without duplicates or empty strings, the set's category in lower case among
    // them.
    QStringList tags;
    bool filled = false;
};

// The Tabler set's categories, as the picker's category ids.
const QHash<QString, QStringList> &categoryIdsOfSetCategory()
{
    // Built once, on the first call. Callers look up with value(), so a category that is not
    // listed here gives an empty list, and the icon is then sorted by the pieces of its name
    // alone.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("Communication"), {QStringLiteral("communication")}},
        {QStringLiteral("Document"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("Design"), {QStringLiteral("editing"), QStringLiteral("objectsandtools")}},
        {QStringLiteral("Database"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("Development"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("Version control"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("Extensions"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("Games"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("Sport"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("Food"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("System"), {QStringLiteral("objectsandtools")}},
        {QStringLiteral("Devices"), {QStringLiteral("devices")}},
        {QStringLiteral("Computers"), {QStringLiteral("devices")}},
        {QStringLiteral("Electrical"), {QStringLiteral("devices")}},
        {QStringLiteral("E-commerce"), {QStringLiteral("commerce")}},
        {QStringLiteral("Currencies"), {QStringLiteral("commerce")}},
        {QStringLiteral("Mood"), {QStringLiteral("human")}},
        {QStringLiteral("Gender"), {QStringLiteral("human")}},
        {QStringLiteral("Gestures"), {QStringLiteral("human")}},
        {QStringLiteral("Text"), {QStringLiteral("textformatting")}},
        {QStringLiteral("Media"), {QStringLiteral("media")}},
        {QStringLiteral("Photography"), {QStringLiteral("media")}},
        {QStringLiteral("Arrows"), {QStringLiteral("arrows")}},
        {QStringLiteral("Shapes"), {QStringLiteral("shapes")}},
        {QStringLiteral("Badges"), {QStringLiteral("shapes")}},
        {QStringLiteral("Letters"), {QStringLiteral("indices")}},
        {QStringLiteral("Numbers"), {QStringLiteral("indices")}},
        {QStringLiteral("Math"), {QStringLiteral("math")}},
        {QStringLiteral("Logic"), {QStringLiteral("math")}},
        {QStringLiteral("Charts"), {QStringLiteral("math")}},
        {QStringLiteral("Vehicles"), {QStringLiteral("transportation")}},
        {QStringLiteral("Nature"), {QStringLiteral("nature")}},
        {QStringLiteral("Animals"), {QStringLiteral("nature")}},
        {QStringLiteral("Weather"), {QStringLiteral("weather")}},
        {QStringLiteral("Health"), {QStringLiteral("health")}},
        {QStringLiteral("Buildings"), {QStringLiteral("home")}},
        {QStringLiteral("Laundry"), {QStringLiteral("home")}},
        {QStringLiteral("Map"), {QStringLiteral("maps")}},
    };
    return table;
}

// Words of an icon's name that put it in a category whatever the set's own category,
// for the categories the set does not have (time, privacy, connectivity) and to gather
// the obvious members the set files elsewhere.
const QHash<QString, QStringList> &categoryIdsOfNamePiece()
{
    static const QHash<QString, QStringList> table = [] {
        // Written as category to name pieces, which is easier to maintain; the loop below turns it
        // round. A piece may stand under several categories.
        const QList<QPair<QString, QStringList>> rules{
            {QStringLiteral("communication"),
             {"message", "messages", "mail", "mailbox", "phone", "send", "inbox", "bubble", "at", "speakerphone",
              "broadcast", "address"}},
            {QStringLiteral("objectsandtools"),
             {"folder", "folders", "file", "files", "tool", "tools", "hammer", "scissors", "paperclip", "briefcase",
              "archive", "book", "books", "bookmark", "clipboard", "trash", "box", "package", "key", "flag", "tag"}},
            {QStringLiteral("devices"),
             {"device", "devices", "desktop", "laptop", "keyboard", "mouse", "printer", "cpu", "server", "tv",
              "ipad", "iphone", "mobile", "tablet", "watch", "headphones", "battery"}},
            {QStringLiteral("commerce"),
             {"cart", "shopping", "basket", "bag", "cash", "credit", "coin", "coins", "currency", "receipt",
              "discount", "wallet", "building", "store", "barcode", "businessplan", "report"}},
            {QStringLiteral("time"),
             {"clock", "alarm", "calendar", "hourglass", "timer", "history", "time", "stopwatch", "sunrise",
              "sunset", "hours"}},
            {QStringLiteral("human"),
             {"user", "users", "man", "woman", "baby", "mood", "hand", "friends", "accessible", "face", "id",
              "person", "users", "walk", "run", "ear", "eye"}},
            {QStringLiteral("editing"),
             {"edit", "pencil", "eraser", "crop", "cut", "copy", "adjustments", "brush", "wand", "highlight",
              "paint", "palette", "ruler", "pen", "marquee", "layers", "color", "undo", "redo"}},
            {QStringLiteral("textformatting"),
             {"text", "bold", "italic", "underline", "strikethrough", "align", "typography", "heading", "list",
              "indent", "letter", "abc", "quote", "subscript", "superscript", "pilcrow", "spacing", "font"}},
            {QStringLiteral("media"),
             {"player", "music", "video", "camera", "microphone", "volume", "movie", "photo", "playlist", "disc",
              "headphones", "vinyl", "film", "play", "pause", "playstation"}},
            {QStringLiteral("arrows"), {"arrow", "arrows", "chevron", "chevrons", "caret", "corner"}},
            {QStringLiteral("shapes"),
             {"square", "circle", "triangle", "hexagon", "pentagon", "octagon", "rectangle", "oval", "diamond",
              "star", "heart", "shape", "shapes", "rhombus", "cube", "cone", "cylinder", "sphere"}},
            {QStringLiteral("indices"), {"number", "numbers", "letter", "alphabet", "numbers"}},
            {QStringLiteral("math"),
             {"math", "plus", "minus", "divide", "equal", "percentage", "sum", "calculator", "function", "infinity",
              "variable", "sqrt", "chart", "logic", "abacus"}},
            {QStringLiteral("privacyandsecurity"),
             {"lock", "shield", "key", "fingerprint", "password", "spy", "eye", "privacy", "lockopen", "safe",
              "certificate", "shieldlock", "cctv", "secret", "security", "mask", "virus"}},
            {QStringLiteral("connectivity"),
             {"wifi", "bluetooth", "antenna", "network", "rss", "broadcast", "access", "signal", "nfc", "cloud",
              "link", "plug", "router", "satellite", "radar", "cast", "world", "http", "cell", "ethernet", "usb",
              "share"}},
            {QStringLiteral("transportation"),
             {"car", "bus", "truck", "train", "plane", "ship", "bike", "bicycle", "motorbike", "scooter",
              "helicopter", "tractor", "rocket", "sailboat", "tram", "taxi", "ambulance", "gas", "steering",
              "road", "parking", "traffic"}},
            {QStringLiteral("nature"),
             {"leaf", "tree", "trees", "plant", "flower", "paw", "fish", "dog", "cat", "feather", "seeding",
              "mountain", "butterfly", "bug", "clover", "cactus", "mushroom", "flame", "droplet", "sun", "moon",
              "planet", "globe"}},
            {QStringLiteral("weather"),
             {"cloud", "sun", "moon", "snowflake", "umbrella", "wind", "temperature", "storm", "rain", "tornado",
              "haze", "mist", "bolt", "droplet", "rainbow"}},
            {QStringLiteral("health"),
             {"heart", "medical", "pill", "pills", "stethoscope", "vaccine", "first", "dna", "virus", "heartbeat",
              "nurse", "medicine", "bandage", "band", "emergency", "hospital", "wheelchair", "activity", "brain",
              "dental", "thermometer"}},
            {QStringLiteral("home"),
             {"home", "house", "bed", "sofa", "armchair", "lamp", "door", "fridge", "bath", "toilet", "bulb",
              "garden", "window", "stairs", "fence", "wall", "building", "air", "microwave", "chair", "table",
              "laundry", "wash", "iron", "tools"}},
            {QStringLiteral("maps"),
             {"map", "pin", "compass", "route", "navigation", "location", "world", "globe", "directions",
              "direction", "current", "gps", "road", "sign", "milestone", "flag", "building"}},
        };
        // Inverts the rules into piece to categories, in the order of the rules: "building" gives
        // commerce, home, maps. The contains check drops a piece repeated within one category, as
        // "users" is under human, so no id appears twice in a list.
        QHash<QString, QStringList> result;
        for (const auto &[category, pieces] : rules)
            for (const QString &piece : pieces)
                if (!result[piece].contains(category))
                    result[piece].append(category);
        return result;
    }();
    return table;
}

// The set's index: every icon with its tags and category, in the index's order.
QList<Entry> readEntries(const QString &iconFolder)
{
    QJsonParseError error{};
    const QJsonDocument index = QJsonDocument::fromJson(readFile(iconFolder + QStringLiteral("/icons.json")), &error);
    // Covers broken JSON, for which fromJson returns a null document, as well as valid JSON of
    // another kind, such as an array.
    if (!index.isObject())
        fail(QStringLiteral("%1/icons.json is not a JSON object (%2).").arg(iconFolder, error.errorString()));
    const QJsonObject icons = index.object();
    // Lower-case letters and digits joined by single hyphens: "arrow-up" passes, "-up" and
    // "arrow--up" do not. The key becomes part of a file path and of tab-separated lines, and its
    // hyphens become dots, so a slash, tab, space or dot in it would break one of these.
    const QRegularExpression shape(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    // QJsonObject returns its keys sorted, so the entries come out in that order whatever the
    // order in the text of icons.json. The pack's names section and symbol_order.json both take it
    // over.
    QStringList keys = icons.keys();
    QList<Entry> entries;
    for (const QString &key : keys) {
        const QJsonObject icon = icons.value(key).toObject();
        const QString category = icon.value(QStringLiteral("category")).toString();
        // Either sign of a brand is enough. The test stands before the shape check, so a brand
        // icon with an unusual name is passed over instead of ending the run.
        if (category == QStringLiteral("Brand") || key.startsWith(QStringLiteral("brand-")))
            continue;
        // A lone dot: at the sizes symbols are drawn it reads as a speck, not a symbol.
        if (key == QStringLiteral("wifi-0"))
            continue;
        if (!shape.match(key).hasMatch())
            fail(QStringLiteral("the icon name \"%1\" does not have the expected shape.").arg(key));
        QStringList tags;
        for (const QJsonValue &tag : icon.value(QStringLiteral("tags")).toArray()) {
            // A tag may be a bare number in the JSON; toString() on that would give an empty
            // string, so it goes through a variant: 2 becomes "2". A null tag still ends up empty
            // and is dropped below.
            const QString text = tag.isString() ? tag.toString() : tag.toVariant().toString();
            if (!text.isEmpty() && !tags.contains(text))
                tags.append(text);
        }
        // Makes the category searchable as well: an icon filed under "Arrows" gets the term
        // "arrows". A category of two words stays one term, "version control".
        const QString categoryWord = category.toLower();
        if (!categoryWord.isEmpty() && !tags.contains(categoryWord))
            tags.append(categoryWord);
        const QJsonObject styles = icon.value(QStringLiteral("styles")).toObject();
        QString name = key;
        name.replace(QLatin1Char('-'), QLatin1Char('.'));
        // Outline comes before filled, so "arrow.up" stands directly before "arrow.up.fill" in the
        // order. An icon that lists neither style gives no entry.
        if (styles.contains(QStringLiteral("outline")))
            entries.append({name, QStringLiteral("outline/") + key, key, category, tags, false});
        if (styles.contains(QStringLiteral("filled"))) {
            // A copy, so the two extra words belong to the filled entry only; searching for
            // "filled" should not bring up outline icons through their tags.
            QStringList filledTags = tags;
            for (const QString &word : {QStringLiteral("fill"), QStringLiteral("filled")})
                if (!filledTags.contains(word))
                    filledTags.append(word);
            entries.append({name + QStringLiteral(".fill"), QStringLiteral("filled/") + key, key, category,
                            filledTags, true});
        }
    }
    return entries;
}

// The ids from the set's category come first, then those of each name piece, without duplicates.
// For a "Map" icon named "map-pin-heart" the set gives maps, "map" and "pin" add nothing new, and
// "heart" adds shapes and health. It splits tablerName, not name, so the ".fill" ending plays no
// part. The result may be empty.
QStringList categoriesOf(const Entry &entry)
{
    QStringList ids = categoryIdsOfSetCategory().value(entry.tablerCategory);
    for (const QString &piece : entry.tablerName.split(QLatin1Char('-')))
        for (const QString &id : categoryIdsOfNamePiece().value(piece))
            if (!ids.contains(id))
                ids.append(id);
    return ids;
}

// One line, no class names, no invisible sizing path: the same drawing in a third of the bytes.
QByteArray squeezed(const QByteArray &svg)
{
    // The order of the steps matters. White space is collapsed first so that the fixed texts below
    // match even where the file breaks a line; taking attributes and the path out leaves double
    // spaces, hence the second collapse; the spaces around tags go last. An opening tag with
    // class="icon" and width="24" on lines of their own ends as <svg width="24">.
    QString text = QString::fromUtf8(svg);
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    text.remove(QRegularExpression(QStringLiteral(" class=\"[^\"]*\"")));
    // A literal match: the path is removed only in exactly this spelling, with single spaces and
    // this order of attributes. Written any other way it stays in the pack.
    text.remove(QStringLiteral("<path stroke=\"none\" d=\"M0 0h24v24H0z\" fill=\"none\" />"));
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    text.replace(QStringLiteral(" >"), QStringLiteral(">"));
    text.replace(QStringLiteral("> <"), QStringLiteral("><"));
    return text.trimmed().toUtf8();
}

// The aliases' icons, "outline/arrow-right"; the build has checked the table's shape.
QStringList aliasIcons(const QString &aliasTable)
{
    // Takes what follows the first tab of each line. Empty lines, lines starting with "#" and
    // lines without a tab, or with nothing before it, are skipped. Trimming also removes the "\r"
    // of a Windows line ending. An icon named by several aliases is returned several times;
    // writePack sorts that out.
    QStringList icons;
    for (const QByteArray &line : readFile(aliasTable).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            icons.append(QString::fromUtf8(line.mid(tab + 1)).trimmed());
    }
    return icons;
}

void writePack(const QString &iconFolder, const QString &aliasTable, const QString &outFile)
{
    // The names section lists these entries only. An icon that comes in through the alias table
    // alone is stored under icons without a name line, which is how an alias can reach an icon
    // that readEntries leaves out, such as "wifi-0".
    const QList<Entry> entries = readEntries(iconFolder);
    QStringList icons;
    // The list keeps the order of the pack and the set makes the test for duplicates quick, so
    // each SVG is stored once even if the catalogue and several aliases name it.
    QSet<QString> seen;
    for (const Entry &entry : entries)
        if (!seen.contains(entry.icon)) {
            seen.insert(entry.icon);
            icons.append(entry.icon);
        }
    for (const QString &icon : aliasIcons(aliasTable))
        if (!seen.contains(icon)) {
            seen.insert(icon);
            icons.append(icon);
        }
    // Format: a first line "BrevastolSymbols 2"; "names N" and N lines "name<TAB>icon";
    // "heads H" and H lines, each an opening <svg …> tag (a few serve every icon of a
    // style); "icons M" and per icon a line "icon<TAB>head number<TAB>byte count" followed
    // by the rest of its SVG after the opening tag, and "\n".
    QByteArray out = "BrevastolSymbols 2\nnames " + QByteArray::number(entries.size()) + '\n';
    for (const Entry &entry : entries)
        out += entry.name.toUtf8() + '\t' + entry.icon.toUtf8() + '\n';
    // Distinct opening tags in the order they were first met. The position in this list, counted
    // from 0, is the head number written with each icon, so the list must be written out in the
    // same order.
    QList<QByteArray> heads;
    // Gathered apart from out, because the heads stand before the icons in the file and are
    // complete only after the last icon has been read.
    QByteArray body;
    for (const QString &icon : icons) {
        // An icon without its SVG file ends the run in readFile, so an alias naming an icon that
        // does not exist is noticed here.
        const QByteArray svg = squeezed(readFile(iconFolder + QStringLiteral("/icons/") + icon + QStringLiteral(".svg")));
        // The first ">" is taken as the end of the opening tag, which holds as long as no
        // attribute value contains one. An XML declaration or a comment before <svg makes the
        // check below fail.
        const qsizetype headEnd = svg.indexOf('>');
        if (!svg.startsWith("<svg") || headEnd < 0)
            fail(QStringLiteral("the icon %1 does not begin with an <svg> element.").arg(icon));
        const QByteArray head = svg.left(headEnd + 1);
        // A linear search is enough, since squeezing leaves only a few different heads.
        qsizetype number = heads.indexOf(head);
        if (number < 0) {
            number = heads.size();
            heads.append(head);
        }
        const QByteArray rest = svg.mid(headEnd + 1);
        // The byte count covers the rest alone, without the newline after it, so a reader can take
        // exactly that many bytes without looking for an end mark. For <svg a="1"><path/></svg> as
        // the first icon, the line gives head 0 and 13 bytes, the length of <path/></svg>.
        body += icon.toUtf8() + '\t' + QByteArray::number(number) + '\t' + QByteArray::number(rest.size()) + '\n'
                + rest + '\n';
    }
    out += "heads " + QByteArray::number(heads.size()) + '\n';
    for (const QByteArray &head : heads)
        out += head + '\n';
    out += "icons " + QByteArray::number(icons.size()) + '\n' + body;
    writeFile(outFile, out);
}

void writeCatalogue(const QString &iconFolder, const QString &outFolder)
{
    const QList<Entry> entries = readEntries(iconFolder);
    if (!QDir().mkpath(outFolder))
        fail(QStringLiteral("cannot create %1.").arg(outFolder));
    // The order needs an array of its own, because the two objects are keyed by name and do not
    // record the order of insertion.
    QJsonArray order;
    QJsonObject search;
    QJsonObject categories;
    // How many symbols each category has, used only for the check below.
    QMap<QString, int> members;
    for (const Entry &entry : entries) {
        order.append(entry.name);
        // Each entry gets a search line, even with an empty list of tags, whereas an entry without
        // categories is left out of the categories file.
        search.insert(entry.name, QJsonArray::fromStringList(entry.tags));
        const QStringList ids = categoriesOf(entry);
        if (!ids.isEmpty())
            categories.insert(entry.name, QJsonArray::fromStringList(ids));
        for (const QString &id : ids)
            ++members[id];
    }
    // The category ids that must not come out empty. An id misspelled in one of the tables above
    // can show up here as a category without symbols. An id added to the tables has to be added
    // here too, or nothing checks it.
    const QStringList expected{"communication", "objectsandtools", "devices", "commerce", "time", "human",
                               "editing", "textformatting", "media", "arrows", "shapes", "indices", "math",
                               "privacyandsecurity", "connectivity", "transportation", "nature", "weather",
                               "health", "home", "maps"};
    // Runs before the first write, so a failed check leaves earlier catalogue files untouched.
    for (const QString &id : expected)
        if (members.value(id) == 0)
            fail(QStringLiteral("the category \"%1\" would have no symbols.").arg(id));
    // The three files are put in place one after another, each on its own. A failure at the second
    // leaves the first already replaced, so the outputs belong together only after a run that ends
    // with exit code 0.
    writeFile(outFolder + QStringLiteral("/symbol_order.json"), QJsonDocument(order).toJson(QJsonDocument::Compact));
    writeFile(outFolder + QStringLiteral("/symbol_search.json"), QJsonDocument(search).toJson(QJsonDocument::Compact));
    writeFile(outFolder + QStringLiteral("/symbol_categories.json"),
              QJsonDocument(categories).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The counts include the program's own name: pack takes three arguments after the mode,
    // catalogue two. Any other call prints the usage and exits with 1.
    if (arguments.size() == 5 && arguments.at(1) == QStringLiteral("pack"))
        writePack(arguments.at(2), arguments.at(3), arguments.at(4));
    else if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("catalogue"))
        writeCatalogue(arguments.at(2), arguments.at(3));
    else
        fail(QStringLiteral("usage: SymbolCatalogueGenerator pack <icon folder> <alias table> <out file> | "
                            "catalogue <icon folder> <out folder>"));
    return 0;
}
