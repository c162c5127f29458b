/*
 * Writes the HTML of the manual's script object pages from the groups that completion knows.
 * groupPage makes the page of one group, and indexPage lists the documented groups with a link to
 * each. File names and element ids all come from slug, which ManualWindowController also uses to
 * find a page and its entry, so a change to slug moves both sides together.
 */
#include "preferences/ManualPages.h"

namespace brevastol::ManualPages {

namespace {

// Shared look of the generated pages; QTextBrowser reads only a small part of CSS.
const char *const styleSheet = R"(<style>
body { font-size: 11pt; }
h1 { font-size: 20pt; font-weight: 600; }
h2 { font-size: 13pt; font-weight: 600; margin-top: 18px; }
p.detail { margin-left: 16px; }
code { font-family: monospace; }
</style>)";

// Both values go in through one arg call, so a "%2" inside a title is not taken for a placeholder.
// The body is left open for the caller to fill and close.
QString pageHead(const QString &title)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n%2\n</head>\n<body>\n")
        .arg(title.toHtmlEscaped(), QString::fromUtf8(styleSheet));
}

} // namespace

// Blanks must become hyphens before the filter runs, since it would drop them: "Add Row()" becomes
// "add-row()" and then "add-row". No quote or angle bracket survives, which is why groupPage puts
// slugs into attributes without escaping them.
QString slug(const QString &text)
{
    QString result;
    const QString lowered = text.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    result.reserve(lowered.size());
    // Walk by code point so letters outside the basic plane are judged whole.
    for (const char32_t codePoint : lowered.toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint) || codePoint == U'-' || codePoint == U'.')
            result.append(QString::fromUcs4(&codePoint, 1));
    }
    return result;
}

QString pageName(const QString &group)
{
    return QStringLiteral("api-") + slug(group) + QStringLiteral(".html");
}

QList<CompletionEngine::Group> documentedGroups()
{
    QList<CompletionEngine::Group> groups = CompletionEngine::groups();
    // The group is added only when the catalogue has none of that name, so it cannot appear twice;
    // prepending puts it first in the index.
    if (!CompletionEngine::group(QStringLiteral("database"))) {
        CompletionEngine::Group database{QStringLiteral("database"), {}};
        // An empty data model leaves only the database's own members.
        for (const CompletionEngine::Suggestion &row : CompletionEngine{}.databaseMembers())
            database.members.append(row);
        groups.prepend(database);
    }
    return groups;
}

QString groupPage(const CompletionEngine::Group &group)
{
    QString html = pageHead(group.name);
    html += QStringLiteral("<p><a href=\"index.html\">Manual</a></p>\n");
    html += QStringLiteral("<h1 id=\"%1\"><code>%2</code></h1>\n").arg(slug(group.name), group.name.toHtmlEscaped());
    for (const CompletionEngine::Suggestion &member : group.members) {
        // The id is the slug of the member alone, without the group. That is the anchor showGroup
        // asks for: a member "Open" of "database" is headed "database.Open" and found at "open".
        html += QStringLiteral("<h2 id=\"%1\"><a name=\"%1\"></a><code>%2.%3</code></h2>\n")
                    .arg(slug(member.text), group.name.toHtmlEscaped(), member.text.toHtmlEscaped());
        html += QStringLiteral("<p class=\"detail\">%1</p>\n").arg(member.detail.toHtmlEscaped());
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

QString indexPage(const QString &introduction)
{
    QString list = QStringLiteral("<ul>\n");
    for (const CompletionEngine::Group &group : documentedGroups()) {
        list += QStringLiteral("<li><a href=\"%1\"><code>%2</code></a></li>\n")
                    .arg(pageName(group.name), group.name.toHtmlEscaped());
    }
    list += QStringLiteral("</ul>");
    QString page = introduction;
    // The replacement works in place, hence the copy. An introduction without the marker comes
    // back unchanged, with no list.
    page.replace(QStringLiteral("<!-- script objects -->"), list);
    return page;
}

} // namespace brevastol::ManualPages
