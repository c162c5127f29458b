/*
 * Shows recent requests as a list under a heading with a summary line, or a placeholder when there
 * are none. The constructor builds the widgets once; each refresh then takes a fresh snapshot from
 * the source, derives the rows and the summary from it and picks the page to show. Nothing is kept
 * between refreshes except what the widgets display, and the text accessors read it back from
 * them.
 */
#include "Server/Views/ActivityPane.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Server/ServerStatusFigures.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/RequestRowsView.h"
#include "Server/Views/StatusViewKit.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevastol {

namespace {
using Style = LookFont::TextStyle;
namespace Figures = ServerStatusFigures;
} // namespace

ActivityPane::ActivityPane(ServerStatusSource &source, QWidget *parent) : ServerStatusPane(source, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(16, 10, 16, 10);
    head->setSpacing(8);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(QPixmap::fromImage(
        SymbolImage::image(QStringLiteral("waveform.path.ecg"), QSize(16, 16), StatusViewKit::tint(), devicePixelRatioF())));
    head->addWidget(symbol);
    head->addWidget(ReportViewKit::label(T(QStringLiteral("Live — the last two minutes")), Style::headline,
                                         ReportViewKit::Tone::primary, FontWeight::bold, this));
    head->addStretch(1);
    m_summary = ReportViewKit::label(QString(), Style::caption, ReportViewKit::Tone::secondary, FontWeight::regular, this);
    head->addWidget(m_summary);
    column->addLayout(head);
    column->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    // The order of adding fixes the page numbers used below: 0 is the placeholder, 1 the scrolled
    // rows.
    m_stack = new QStackedWidget(this);
    m_placeholder = ReportViewKit::label(T(QStringLiteral("Nothing in the last two minutes.")), Style::callout,
                                         ReportViewKit::Tone::secondary, FontWeight::regular, this);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_placeholder);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new RequestRowsView(RequestRowsView::Kind::activity);
    // The scroll area takes ownership of the rows, which were created without a parent.
    scroll->setWidget(m_rows);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);
    // Comes last because it fills the summary, the rows and the stack made above.
    refresh();
}

void ActivityPane::refresh()
{
    ServerStatusSource *source = this->source();
    // Without a source the pane keeps what it last showed.
    if (!source)
        return;
    // One moment serves both the choice of rows and the rows view, so the two agree.
    const QDateTime now = source->now();
    const QList<Figures::ActivityRow> rows = Figures::activityRows(source->snapshot(), now);
    m_summary->setText(Figures::activitySummary(rows));
    QList<RequestRowsView::Row> shown;
    shown.reserve(rows.size());
    for (const Figures::ActivityRow &row : rows)
        shown.append({row.at, row.name, row.command, row.bytes, row.milliseconds});
    m_rows->setRows(shown, now);
    m_stack->setCurrentIndex(rows.isEmpty() ? 0 : 1);
}

QString ActivityPane::summary() const
{
    return m_summary->text();
}

QString ActivityPane::placeholder() const
{
    return m_placeholder->text();
}

bool ActivityPane::showsPlaceholder() const
{
    // Asks for the chosen page rather than visibility, so the answer holds while the pane itself
    // is hidden.
    return m_stack->currentIndex() == 0;
}

} // namespace brevastol

#include "moc_ActivityPane.cpp"
