#pragma once

#include <QString>
#include <QStringList>

namespace brevastol {

// The about text of a built application: paragraphs of inline Markdown, as the project's
// settings hold it, turned into the HTML the about window shows. Only inline syntax is
// read (emphasis, strong, strike-through, code, links and autolinks, backslash escapes);
// a heading's "#" or a list's "-" stay as written. Every character of the text is
// escaped, so the text can never bring markup of its own, and a link becomes a link only
// when it leads to an http, https or mailto address: any other link shows its text alone.
namespace AboutText {

// One HTML fragment per paragraph. Paragraphs are separated by a blank line (carriage
// returns before line feeds are dropped); each is trimmed, empty ones are left out, and a
// single line break inside one stays a line break. Never fails.
QStringList paragraphs(const QString &text);

// One piece of inline Markdown as escaped HTML.
QString inlineHtml(const QString &markdown);

// Whether the about window may follow a link to that address.
bool isFollowable(const QString &address);

} // namespace AboutText

} // namespace brevastol
