/*
 * Builds and runs the project's to-do tab: a header with a summary line, a list of findings and a
 * card holding a model's advice. Becoming visible, the check button or a flip of the
 * unsaved-changes flag leads to runReview(), which replaces m_findings; askForAdvice() turns those
 * findings into a prompt and stores the reply. Both end in refresh(), which derives texts, button
 * state, the shown page and the card's visibility from the member state. Colours take a separate
 * path, applyPalette(), run once at construction and again on palette changes. All widgets must
 * exist before either of the two runs, as neither checks the widget members for null.
 */
#include "assistant/ProjectReviewView.h"

#include "assistant/ReviewTabRows.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Project/BrevastolProject.h"
#include "Support/RuntimeText.h"
#include "preferences/AISettings.h"
#include "shell/ApplicationController.h"
#include "workspace/ProjectWorkspace.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Weight = ProjectReview::Weight;
using TextStyle = LookFont::TextStyle;
using ReportViewKit::Tone;

// Draws the header's tile in logical units on a pixmap sized for the screen: at a ratio of 2 it
// has 80×80 pixels while the painter still works in 0 to 40. The ratio has to be set before the
// painter opens, or the drawing would fill just a quarter of the pixmap.
QPixmap iconTile(const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QColor accent = ReportViewKit::color(widget, Tone::accent);
    QPixmap tile(QSize(40, 40) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent;
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, 40, 40), 9, 9);
    // Centred in the tile: 9 before, 22 for the symbol, 9 after make 40.
    SymbolImage::paint(painter, QRectF(9, 9, 22, 22), QStringLiteral("checklist"), accent, FontWeight::medium);
    return tile;
}

// The advice card's tinted rounded ground, drawn from the palette it has at the moment.
class AdviceCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = ReportViewKit::color(this, Tone::accent);
        fill.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 11, 11);
    }
};

// The last case breaks out to the return below the switch, so the function yields a text whatever
// value comes in. summary() calls it with counts above zero.
QString summaryPart(Weight weight, qsizetype count)
{
    switch (weight) {
    case Weight::fault:
        return T(QStringLiteral("%@ faults"), count);
    case Weight::placeholder:
        return T(QStringLiteral("%@ still to replace"), count);
    case Weight::unfinished:
        break;
    }
    return T(QStringLiteral("%@ not finished yet"), count);
}

} // namespace

// Keeps references to the workspace and the settings, so both must outlive the view. The tab
// starts with no findings and m_hasLooked false; the first review waits for showEvent().
ProjectReviewView::ProjectReviewView(ProjectWorkspace &workspace, AISettings &ai, QWidget *parent)
    : EditorPage(parent), m_workspace(workspace), m_ai(ai)
{
    setObjectName(QStringLiteral("projectReview"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    m_divider = ReportViewKit::divider(Qt::Horizontal, this);
    column->addWidget(m_divider);

    m_body = new QStackedWidget(this);
    m_empty = new EmptyStateView(m_body);
    m_empty->setContent(
        QStringLiteral("checkmark.seal"), T(QStringLiteral("Nothing left to do")),
        T(QStringLiteral("Every script name resolves, every window can be reached, no placeholder is left in the "
                         "settings, and every language is translated. What is *right* is still your judgement — this "
                         "only checks what a machine can check.")));
    m_body->addWidget(m_empty);

    m_listPage = new QWidget(m_body);
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(makeCard());
    // The view owns the row model, while the delegate below belongs to the list. The list does not
    // take ownership of either when they are set on it.
    m_rows = new ReviewTabRows(this);
    m_list = new QListView(m_listPage);
    m_list->setObjectName(QStringLiteral("reviewList"));
    m_list->setModel(m_rows);
    m_delegate = new ReviewTabDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clicks still arrive through the clicked signal, so a row can lead somewhere without staying
    // marked.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    // The tab's own ground shows through. Only this one colour is the list's own: a style
    // sheet would fix all of them, and the rows would stay light when the desktop turns dark.
    m_list->viewport()->setAutoFillBackground(false);
    QPalette clear = m_list->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(clear);
    // A heading gives no finding, so a click on it does nothing.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (const ProjectReview::Finding *finding = m_rows->finding(index))
            jump(*finding);
    });
    listColumn->addWidget(m_list, 1);
    m_body->addWidget(m_listPage);
    m_body->setCurrentWidget(m_listPage);
    column->addWidget(m_body, 1);

    // Queued: the flag flips in the middle of a write, and the review writes the design into
    // the project first.
    connect(
        &m_workspace, &ProjectWorkspace::hasUnsavedChangesChanged, this,
        [this] {
            // A tab that has not been on screen does no review work. Once it has run, a flip of
            // the flag runs it again even while the tab is hidden.
            if (m_hasLooked)
                runReview();
        },
        Qt::QueuedConnection);
    // These two reach into the header, the divider, the card and the list made above, so they stay
    // last.
    applyPalette();
    refresh();
}

// The factory makes the page without a parent, so whoever asks for the editor has to take it over.
void ProjectReviewView::registerIn(EditorRegistry &registry)
{
    registry.setEditor(EditorRegistry::Editor::review, [](const EditorRegistry::Context &context, const EditorTab &) {
        return new ProjectReviewView(context.workspace, context.controller.ai());
    });
}

// Nothing in the tab value changes what is shown here; the content is brought up to date by
// showEvent() instead.
void ProjectReviewView::showTab(const EditorTab &) {}

// Fills m_tile, m_summary and the two buttons. The tile's picture comes later from applyPalette(),
// the summary and the advice button's text from refresh().
QWidget *ProjectReviewView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_tile = new QLabel(header);
    m_tile->setFixedSize(40, 40);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(ReportViewKit::label(T(QStringLiteral("To do")), TextStyle::title3, Tone::primary,
                                          FontWeight::semibold, header));
    m_summary = tonedLabel(QString(), TextStyle::callout, Tone::secondary, FontWeight::regular, header);
    m_summary->setObjectName(QStringLiteral("reviewSummary"));
    lines->addWidget(m_summary);
    // The lines take the free width, so a summary that grows after the first layout is never cut.
    row->addLayout(lines, 1);
    row->addSpacing(12);

    // Made with an empty text because refresh() switches it between the asking and the thinking
    // wording.
    m_adviceButton = new QPushButton(SymbolImage::icon(QStringLiteral("sparkles")), QString(), header);
    m_adviceButton->setToolTip(T(QStringLiteral(
        "Sends this list — and nothing else — to the model set up in Settings, and asks which to do first.")));
    connect(m_adviceButton, &QPushButton::clicked, this, &ProjectReviewView::askForAdvice);
    row->addWidget(m_adviceButton, 0, Qt::AlignVCenter);
    m_checkAgain = new QPushButton(SymbolImage::icon(QStringLiteral("arrow.clockwise")), T(QStringLiteral("Check Again")),
                                   header);
    connect(m_checkAgain, &QPushButton::clicked, this, &ProjectReviewView::runReview);
    row->addWidget(m_checkAgain, 0, Qt::AlignVCenter);
    return header;
}

// Needs m_listPage as parent, so it is called after that page is made. The returned outer widget
// is what m_card points to; showing or hiding it takes the margins along, and the list moves up
// into the space.
QWidget *ProjectReviewView::makeCard()
{
    // Inset from the list's edges; the tinted rectangle is drawn by a style sheet.
    auto *outer = new QWidget(m_listPage);
    auto *outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(16, 14, 16, 0);
    m_card = outer;

    // The inner widget paints the tint within its own bounds, so the outer margins stay untinted.
    auto *card = new AdviceCard(outer);
    card->setObjectName(QStringLiteral("adviceCard"));
    outerRow->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    m_cardSymbol = new QLabel(card);
    row->addWidget(m_cardSymbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_adviceText = ReportViewKit::label(QString(), TextStyle::callout, Tone::primary, FontWeight::regular, card);
    m_adviceText->setObjectName(QStringLiteral("adviceText"));
    // The text comes from a model: as plain text, any markup in it appears as characters instead
    // of being interpreted.
    m_adviceText->setTextFormat(Qt::PlainText);
    m_adviceText->setWordWrap(true);
    m_adviceText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    texts->addWidget(m_adviceText);
    QLabel *note = tonedLabel(
        T(QStringLiteral("The assistant's opinion, not a rule — it saw this list and nothing else of your project.")),
        TextStyle::caption, Tone::tertiary, FontWeight::regular, card);
    note->setWordWrap(true);
    texts->addWidget(note);
    row->addLayout(texts, 1);
    QToolButton *close = ReportViewKit::symbolButton(QStringLiteral("xmark"), T(QStringLiteral("Close")), card);
    close->setObjectName(QStringLiteral("dismissAdvice"));
    connect(close, &QToolButton::clicked, this, &ProjectReviewView::dismissAdvice);
    row->addWidget(close, 0, Qt::AlignTop);
    // Hidden until refresh() finds an answer in m_advice.
    outer->hide();
    return outer;
}

// Makes the label in the primary tone and records the wanted one in m_toned. The colour arrives
// with the next applyPalette(), so a label made after construction would look primary until the
// palette changes or that method is called.
QLabel *ProjectReviewView::tonedLabel(const QString &text, LookFont::TextStyle style, Tone tone, FontWeight weight,
                                      QWidget *parent)
{
    QLabel *label = ReportViewKit::label(text, style, Tone::primary, weight, parent);
    m_toned.emplace_back(label, tone);
    return label;
}

void ProjectReviewView::applyPalette()
{
    // The entries are guarded pointers: a label deleted in the meantime reads as null and is
    // skipped.
    for (const auto &[label, tone] : m_toned) {
        if (label)
            ReportViewKit::setTextColor(label, ReportViewKit::color(this, tone));
    }
    // palette() gives a read-only view, so the colour is changed in a copy and set back.
    QPalette line = m_divider->palette();
    line.setColor(QPalette::WindowText, LookColors::from(palette()).separator);
    m_divider->setPalette(line);
    // Both pictures have the accent colour drawn into their pixels, so a new palette needs new
    // pictures.
    m_tile->setPixmap(iconTile(this));
    m_cardSymbol->setPixmap(QPixmap::fromImage(SymbolImage::image(
        QStringLiteral("sparkles"), QSize(16, 16), ReportViewKit::color(this, Tone::accent), devicePixelRatioF())));
}

// applyPalette() sets colours on child widgets and not on this one, so it does not call itself
// again through this event.
void ProjectReviewView::changeEvent(QEvent *event)
{
    EditorPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

void ProjectReviewView::paintEvent(QPaintEvent *)
{
    // Painted rather than set as the window colour, so that the palette below keeps
    // following the desktop.
    QPainter painter(this);
    painter.fillRect(rect(), LookColors::from(palette()).controlBackground);
}

// Runs on each show, so coming back to the tab refreshes findings that went stale while another
// tab was in front.
void ProjectReviewView::showEvent(QShowEvent *event)
{
    EditorPage::showEvent(event);
    runReview();
}

// Collects row counts and texts, hands them to the review together with the project, and replaces
// the findings in one go. An answer already in m_advice is left alone, so the card stays up and
// may speak of a list that has since changed.
void ProjectReviewView::runReview()
{
    ProjectReview::RowCounts counts;
    const QMap<QString, qint64> rowCounts = m_workspace.rowCounts();
    for (auto it = rowCounts.cbegin(); it != rowCounts.cend(); ++it)
        counts.insert(it.key(), it.value());
    const QList<TranslatableTexts::Text> texts = m_workspace.collectTranslatableTexts();
    // The project object holds the design only as of the last write; this runs on the current one.
    m_findings = m_workspace.withProject(
        [&](BrevastolProject &project) { return ProjectReview::findings(project, texts, counts); });
    // Set before refresh(): from here on an empty list means nothing was found, not that nobody
    // has looked.
    m_hasLooked = true;
    refresh();
}

// Starts one request at a time and clears the previous answer, which hides the card while the
// model thinks. The prompt is built from the findings as they are now; a review that runs during
// the wait does not change it.
void ProjectReviewView::askForAdvice()
{
    // The button is disabled in the same two cases, but the method is public and can be called
    // without it.
    if (m_isThinking || m_findings.isEmpty())
        return;
    m_isThinking = true;
    m_advice.reset();
    const QString prompt = ProjectReview::advicePrompt(m_findings, m_workspace.project().settings.name);
    refresh();
    // The reply is what clears m_isThinking, so until it arrives the button stays disabled and
    // further calls return at once.
    ProjectReview::advice(prompt, m_ai, this, [this](const ProjectReview::AdviceReply &reply) {
        m_isThinking = false;
        if (reply.answer)
            m_advice = *reply.answer;
        // Refreshing first means the header has left its thinking state by the time a failure
        // opens its alert.
        refresh();
        if (!reply.answer)
            setProblem(reply.failure);
    });
}

void ProjectReviewView::jump(const ProjectReview::Finding &finding)
{
    if (finding.place)
        m_workspace.jumpToScript(finding.place->scriptFile, finding.place->line);
    else if (finding.tab)
        m_workspace.openTab(*finding.tab);
}

void ProjectReviewView::dismissAdvice()
{
    // The answer itself is dropped. Hiding just the card would not last, as the next refresh()
    // derives its visibility from m_advice again.
    m_advice.reset();
    refresh();
}

// Before the first review the list is empty too; without m_hasLooked the tab would claim that
// nothing is left to do.
bool ProjectReviewView::showsEmptyState() const { return m_hasLooked && m_findings.isEmpty(); }

// Joins one part per weight that has findings. Two faults, no placeholder and one unfinished item
// give, untranslated, "2 faults · 1 not finished yet": the weight with a count of zero is left
// out.
QString ProjectReviewView::summary() const
{
    if (!m_hasLooked)
        return T(QStringLiteral("Looking…"));
    if (m_findings.isEmpty())
        return T(QStringLiteral("Nothing left that this can see."));
    QStringList parts;
    for (const Weight weight : ProjectReview::allWeights()) {
        const auto count = std::count_if(m_findings.cbegin(), m_findings.cend(),
                                         [weight](const ProjectReview::Finding &finding) { return finding.weight == weight; });
        if (count > 0)
            parts.append(summaryPart(weight, count));
    }
    return parts.join(QStringLiteral(" · "));
}

// The single place where the widgets follow the state. Call it after changing m_findings,
// m_hasLooked, m_isThinking or m_advice, or the screen keeps the old picture.
void ProjectReviewView::refresh()
{
    m_summary->setText(summary());
    m_adviceButton->setText(m_isThinking ? T(QStringLiteral("Thinking…")) : T(QStringLiteral("Ask the assistant")));
    m_adviceButton->setEnabled(!m_isThinking && !m_findings.isEmpty());
    // Setting findings resets the model and makes the list lay out its rows anew, so a review that
    // found the same things skips it.
    if (m_rows->findings() != m_findings)
        m_rows->setFindings(m_findings);
    m_body->setCurrentWidget(showsEmptyState() ? static_cast<QWidget *>(m_empty) : m_listPage);
    m_adviceText->setText(m_advice.value_or(QString()));
    m_card->setVisible(m_advice.has_value());
}

// The problem is stored before the early return, so problem() reports it even when the empty state
// is up and no alert opens. Passing none clears it.
void ProjectReviewView::setProblem(const std::optional<QString> &problem)
{
    m_problem = problem;
    if (!problem || showsEmptyState())
        return;
    // Not exec(): the tab stays usable and a test never waits on a modal loop.
    auto *alert = new QMessageBox(QMessageBox::Warning, T(QStringLiteral("That did not work")),
                                  T(QStringLiteral("That did not work")), QMessageBox::Ok, this);
    alert->setInformativeText(*problem);
    alert->button(QMessageBox::Ok)->setText(T(QStringLiteral("OK")));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the alert ends the problem as well. The box deletes itself on close, and m_alert, a
    // guarded pointer, then turns null by itself.
    connect(alert, &QMessageBox::finished, this, [this] { m_problem.reset(); });
    m_alert = alert;
    alert->open();
}

} // namespace brevastol

#include "moc_ProjectReviewView.cpp"
