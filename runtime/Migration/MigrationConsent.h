#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace brevastol {

struct MigrationPlan;

// Asking the user before a database is changed to a new data model. The question
// itself is asked by whoever can: the player and the server put up a dialog, a
// headless caller answers in code. This holds the wording they all share.
namespace MigrationConsent {

// Asks about one plan; true means go ahead and update the data.
class Question {
public:
    virtual ~Question() = default;
    virtual bool ask(const MigrationPlan &plan, const QString &applicationName, bool includesDataUpdate) = 0;
};

// A question answered the same way every time, for callers without anyone to ask.
class FixedAnswer : public Question {
public:
    explicit FixedAnswer(bool answer) : m_answer(answer) {}
    bool ask(const MigrationPlan &, const QString &, bool) override { return m_answer; }

private:
    bool m_answer;
};

// The consent callback the migration engine takes, asking the question. The question
// must outlive the callback.
std::function<bool(const MigrationPlan &)> callback(Question &question, const QString &applicationName,
                                                    bool includesDataUpdate);

// "‹name› needs to update its data.", in the interface language.
QString messageText(const QString &applicationName);
// The sentences under it, joined by blanks; the last one only when a data update follows.
QString informativeText(bool includesDataUpdate);
// The two answers, the first one going ahead.
QStringList buttonTitles();

// "• " and each step's sentence per line; after an empty line, "⚠ " and each warning.
QString summary(const MigrationPlan &plan);
// How tall the summary's scrolling view is: 16 points a line plus 12, from 44 to 180.
int summaryHeight(const QString &summary);
// The same for a view that counts the lines it shows (a long line wrapped counts as two)
// with the line height of its own font.
int summaryHeight(int lines, int lineHeight);

} // namespace MigrationConsent

} // namespace brevastol
