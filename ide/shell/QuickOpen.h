#pragma once

#include "Kit/LookColors.h"
#include "workspace/EditorTab.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// One row of quick open: what choosing it opens, and the texts it is found by.
struct QuickOpenItem {
    // Shown first and matched against the query.
    QString title;
    // The kind of item and its context.
    QString subtitle;
    QString symbol;
    // None: the accent colour.
    std::optional<LookColors::Hue> tint;
    EditorTab tab = EditorTab::schema();
    // Further names it is found by (a table's fields, a form's objects), in order.
    QStringList alternateTerms;
    // 0 in the candidate list; the match score once the list is filtered.
    int score = 0;

    // The tab's id, "|", the title: tells rows apart.
    QString id() const { return tab.id() + QLatin1Char('|') + title; }
    bool operator==(const QuickOpenItem &) const = default;
};

// Quick open's list and its keys, without a window: the project's schema, tables, forms,
// reports and scripts as candidates, ranked against what the developer typed, and a
// highlighted row that Return opens. The candidates are gathered again whenever the
// workspace's data model, forms, reports or scripts change.
class QuickOpen : public QObject {
    Q_OBJECT
public:
    // The most rows shown.
    static constexpr qsizetype shownLimit = 60;
    // What an alternate term gives away against a title.
    static constexpr int alternatePenalty = 40;

    explicit QuickOpen(ProjectWorkspace &workspace, QObject *parent = nullptr);

    // Every row in candidate order: the schema, the visible tables, forms, reports,
    // application scripts and form scripts with code, each group sorted by code point.
    static QList<QuickOpenItem> candidates(const ProjectWorkspace &in);
    // How well a text matches a query; 0 and below mean no match.
    static int score(const QString &text, const QString &query);
    // The candidates that match the query (trimmed of spaces and tabs), best first, with
    // their scores; the candidates unchanged for a blank query. With a limit, only the
    // first that many of that list.
    static QList<QuickOpenItem> ranked(const QList<QuickOpenItem> &candidates, const QString &query,
                                       qsizetype limit = -1);

    const QString &query() const { return m_query; }
    // Puts the highlight back on the first row.
    void setQuery(const QString &query);
    int highlighted() const { return m_highlighted; }
    void setHighlighted(int row) { m_highlighted = row; }
    // The rows shown: the first of the ranked candidates.
    QList<QuickOpenItem> matches() const;
    // By -1 or +1, kept within the shown rows; nothing when none is shown.
    void moveHighlight(int step);
    // Opens the highlighted row's tab (a table row also selects its table); false, and
    // nothing opened, when the highlight is on no shown row.
    bool openHighlighted();

signals:
    // The candidates changed with the workspace: the rows shown may be others.
    void candidatesChanged();

private:
    const QList<QuickOpenItem> &currentCandidates() const;

    ProjectWorkspace &m_workspace;
    mutable std::optional<QList<QuickOpenItem>> m_candidates;
    QString m_query;
    int m_highlighted = 0;
};

} // namespace brevastol
