#pragma once

#include <QString>
#include <optional>

namespace brevastol {

// Where an object lies on a tab control, as its `page` text writes it: the tab
// control's name, "/", the page's name ("Tabs/Details"). The same text keys the page's
// own state in an open window. Every reader of a `page` text parses it here, so that
// whether an object shows and where it is laid out never disagree.
struct PagePath {
    QString tabsName;
    // Empty when the text names a tab control and no page ("Tabs", "Tabs/").
    QString pageName;

    // The text is split at every "/" and empty pieces are dropped: the first piece names
    // the tab control and the rest, joined by "/" again, the page ("/Tabs/p" is page p
    // of Tabs; "Tabs/a/b" is page "a/b"). Nothing when no piece is left.
    static std::optional<PagePath> parse(const QString &text);
    // The tab control's name, "/", the page's name.
    static QString key(const QString &tabsName, const QString &pageName);

    bool hasPage() const { return !pageName.isEmpty(); }
    QString key() const { return key(tabsName, pageName); }

    bool operator==(const PagePath &) const = default;
};

} // namespace brevastol
