#pragma once

#include "scripteditor/CompletionEngine.h"

#include <QString>

namespace brevastol {

// The manual's pages about the script objects, written from the member catalogue that
// completion offers, so a member the editor suggests always has its entry. The pages
// are made when the program is built and stay within what QTextBrowser can show.
namespace ManualPages {

// The text form of a name in page names and anchors: lower case, blanks become hyphens,
// and only letters, digits, hyphens and full stops are kept.
QString slug(const QString &text);
// "api-‹slug›.html" for a documented script object.
QString pageName(const QString &group);
// Every group of the catalogue, and the database's own members (which completion links
// to as the group "database" without listing them among the groups).
QList<CompletionEngine::Group> documentedGroups();
QString groupPage(const CompletionEngine::Group &group);
// The start page: the hand-written introduction with the list of script objects put in
// place of its "<!-- script objects -->" line.
QString indexPage(const QString &introduction);

} // namespace ManualPages

} // namespace brevastol
