/*
 * Lists the locks the source reports, each with a release button, and runs the question that comes
 * before a release. refresh() rebuilds the rows only when the locks differ from those last shown.
 * A press passes its lock to confirmRelease(), which waits for the answer, hands the same lock to
 * the source and shows what came of it in the notice above the rows. It leaves the rows alone; a
 * released lock goes at a refresh() that no longer gets it from the source.
 */
#include "Server/Views/LocksPane.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Server/ServerStatusFigures.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/InsetGroup.h"
#include "Server/Views/StatusViewKit.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {
using Style = LookFont::TextStyle;
using Tone = ReportViewKit::Tone;
namespace Figures = ServerStatusFigures;
} // namespace

LocksPane::LocksPane(ServerStatusSource &source, std::shared_ptr<ApplicationDialogs> dialogs, QWidget *parent)
    : ServerStatusPane(source, parent), m_dialogs(std::move(dialogs))
{
    QVBoxLayout *column = StatusViewKit::scrollingColumn(this, 10);
    QWidget *content = column->parentWidget();
    m_notice = ReportViewKit::label(QString(), Style::callout, Tone::primary, FontWeight::regular, content);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    ReportViewKit::setTextColor(m_notice, StatusViewKit::orange(StatusViewKit::colors(this)));
    m_notice->hide();
    column->addWidget(m_notice);
    m_rows = new InsetGroup(content);
    column->addWidget(m_rows);
    column->addStretch(1);
    refresh();
}

std::optional<QString> LocksPane::notice() const
{
    // isHidden() reads the label's own state, so a notice is still reported while the whole pane
    // is off screen.
    if (m_notice->isHidden())
        return std::nullopt;
    return m_notice->text();
}

void LocksPane::refresh()
{
    ServerStatusSource *source = this->source();
    if (!source)
        return;
    const QList<ServerTransport::HeldLock> &locks = source->locks();
    // The row count matters when nothing is locked: the first call compares two empty lists and
    // must still go on to add the hint. Once the hint stands as a row, an unchanged empty list
    // ends here.
    if (locks == m_shownLocks && m_rows->rowCount() > 0)
        return;
    m_shownLocks = locks;
    m_rows->clear();
    const LookColors colors = StatusViewKit::colors(this);
    for (const ServerTransport::HeldLock &lock : locks) {
        auto *row = new QWidget(m_rows);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *symbol = new QLabel(row);
        symbol->setPixmap(QPixmap::fromImage(SymbolImage::image(
            QStringLiteral("lock.fill"), QSize(14, 14), StatusViewKit::orange(colors), devicePixelRatioF())));
        line->addWidget(symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *record = ReportViewKit::label(lock.recordText, Style::body, Tone::primary, FontWeight::regular, row);
        QLabel *detail = ReportViewKit::label(Figures::lockLine(lock), Style::caption, Tone::secondary,
                                              FontWeight::regular, row);
        // The record text is data, so it is shown as typed and not tested for markup.
        record->setTextFormat(Qt::PlainText);
        detail->setTextFormat(Qt::PlainText);
        texts->addWidget(record);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        auto *release = new QPushButton(T(QStringLiteral("Release…")), row);
        QFont small = release->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        release->setFont(small);
        // The button keeps its own copy of the lock, so the question is about the lock in the
        // pressed row even when the list has been replaced since.
        connect(release, &QPushButton::clicked, this, [this, lock] { confirmRelease(lock); });
        line->addWidget(release);
        m_rows->addRow(row);
    }
    if (locks.isEmpty()) {
        m_rows->addRow(ReportViewKit::label(T(QStringLiteral("Nobody is editing anything right now.")), Style::body,
                                            Tone::tertiary, FontWeight::regular, m_rows));
    }
}

void LocksPane::confirmRelease(const ServerTransport::HeldLock &lock)
{
    // One question at a time: a second press while one is open changes nothing.
    if (m_confirming || !m_dialogs)
        return;
    m_confirming = true;
    AlertRequest question;
    question.style = AlertRequest::Style::warning;
    question.message = QStringLiteral("Release this lock?");
    question.informativeText = Figures::releaseMessage(lock);
    // The positions count: 0 is Release and 1 is Cancel. The escape button, the destructive button
    // and the test of the answer below all use these numbers, so a new order must change all of
    // them.
    question.buttons = {T(QStringLiteral("Release")), T(QStringLiteral("Cancel"))};
    question.escapeButton = 1;
    // The holder's unsaved changes to the record are lost.
    question.destructiveButton = 0;
    // The pane may be deleted while the question is open. The guard is tested before any member is
    // touched, m_confirming included.
    const QPointer<LocksPane> self(this);
    const AlertAnswer answer = m_dialogs->runAlert(question);
    if (!self)
        return;
    // Cleared before the return below; otherwise one Cancel would block every later question.
    m_confirming = false;
    // Fetched only now, because the source too may have gone while the question was open.
    ServerStatusSource *source = this->source();
    // Cancelling leaves an earlier notice standing, as nothing new was tried.
    if (answer.button != 0 || !source)
        return;
    // The lock the operator saw, held by the holder the operator saw, or nothing.
    const ServerTransport::ReleaseOutcome outcome = source->release(lock);
    const std::optional<QString> notice = Figures::releaseNotice(lock, outcome);
    // An outcome with nothing to report empties and hides the label, which also takes away the
    // notice of an earlier attempt.
    m_notice->setText(notice.value_or(QString()));
    m_notice->setVisible(notice.has_value());
}

} // namespace brevastol

#include "moc_LocksPane.cpp"
