/*
 * Fills a modal dialog with one row per offered candidate, a few fixed notes and a footer that
 * follows the ticks. The choice itself lives in m_logic: the constructor preselects, sets each
 * check box from the logic, and from then on a toggle writes back to the logic, repaints its row
 * and runs refresh(). The create button hands the chosen candidates to the workspace and accepts
 * the dialog; Not Now rejects it and leaves the workspace alone. The footer widgets have to exist
 * before refresh() first runs, since it writes to them directly.
 */
#include "movein/RelationshipOfferSheet.h"

#include "Kit/Views/EditorDivider.h"
#include "movein/SheetParts.h"
#include "workspace/ProjectWorkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Style = LookFont::TextStyle;

constexpr int sheetWidth = 660;
constexpr int sheetHeight = 560;

// A candidate's row: tinted with the accent while it is ticked.
class CandidateRow : public QWidget {
public:
    // The row only reads the box. The sheet puts that box into the row's own layout, which makes
    // it the row's child, so the pointer stays valid as long as the row can paint.
    explicit CandidateRow(const QCheckBox *check) : m_check(check) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const LookColors colors = LookColors::from(palette());
        QColor fill = m_check->isChecked() ? colors.accent : colors.quaternaryLabel;
        // Scales the colour's own alpha instead of replacing it: an opaque accent ends at 0.08,
        // while a label colour that is already at 0.2 ends at 0.05.
        fill.setAlphaF(fill.alphaF() * (m_check->isChecked() ? 0.08 : 0.25));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, fill);
    }

private:
    const QCheckBox *m_check;
};

// The host only lends its palette for the colours. The returned box has no parent until the
// caller's layout adopts it.
QWidget *details(const RelationshipFinder::Candidate &candidate, const QWidget *host)
{
    auto *box = new QWidget;
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);

    auto *tables = new QHBoxLayout;
    tables->setSpacing(6);
    // An invalid QColor makes text() keep the label's default colour, so both table names read as
    // ordinary text.
    QLabel *from = SheetParts::text(candidate.fromTable, Style::body, QColor(), FontWeight::medium);
    tables->addWidget(from);
    tables->addWidget(SheetParts::symbol(QStringLiteral("arrow.right"),
                                         QFontMetrics(LookFont::style(Style::caption).qfont()).height(),
                                         SheetParts::tertiary(host)),
                      0, Qt::AlignVCenter);
    tables->addWidget(SheetParts::text(candidate.toTable, Style::body, QColor(), FontWeight::medium));
    tables->addStretch(1);
    lines->addLayout(tables);

    QLabel *evidence = SheetParts::text(RelationshipOfferLogic::evidenceLine(candidate), Style::callout,
                                        SheetParts::secondary(host));
    evidence->setWordWrap(true);
    lines->addWidget(evidence);

    QLabel *example = SheetParts::text(RelationshipOfferLogic::exampleLine(candidate), Style::caption,
                                       LookColors::from(host->palette()).accent);
    // Replaces the caption font set by text() with a monospaced one of the same size, so the
    // example reads as an expression.
    example->setFont(LookFont::monospaced(LookFont::style(Style::caption).size).qfont());
    lines->addWidget(example);

    lines->addWidget(SheetParts::text(RelationshipOfferLogic::statisticsLine(candidate), Style::caption,
                                      SheetParts::tertiary(host)));
    return box;
}

} // namespace

// The workspace is held by reference and must outlive the sheet. The offer is moved into m_logic,
// so the body reads it back through m_logic.offer() and not from the emptied parameter.
RelationshipOfferSheet::RelationshipOfferSheet(ProjectWorkspace &workspace, RelationshipOffer offer, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_logic(std::move(offer))
{
    setWindowTitle(QStringLiteral("Relationships"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    // Has to come before the rows are built, because each box takes its first state from
    // isAccepted().
    m_logic.preselect();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SheetParts::header(
        RelationshipOfferLogic::title(m_logic.offer()),
        QStringLiteral("Exports come one table at a time, so the links between them are lost on the way. These are the "
                       "ones Brevastol can see in the data itself.")));
    layout->addWidget(new EditorDivider(Qt::Horizontal));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    auto *items = new QVBoxLayout(list);
    items->setContentsMargins(20, 20, 20, 20);
    items->setSpacing(10);
    for (const RelationshipFinder::Candidate &candidate : m_logic.offer().candidates) {
        auto *check = new QCheckBox;
        // The box has no text of its own, so the candidate's id is what tells it apart for
        // assistive tools.
        check->setAccessibleName(candidate.id());
        // Set before toggled is connected. Otherwise a preselected box would run refresh() while
        // m_count and m_create are still null.
        check->setChecked(m_logic.isAccepted(candidate));
        auto *row = new CandidateRow(check);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 12, 12, 12);
        rowLayout->setSpacing(10);
        rowLayout->addWidget(check, 0, Qt::AlignTop);
        rowLayout->addWidget(details(candidate, this), 1);
        items->addWidget(row);
        m_checks.append(check);
        m_rows.append(row);
        // The candidate is captured by value, so the handler does not depend on the loop's
        // reference. The row needs its own update(), since its tint depends on a box whose
        // toggling repaints only the box.
        connect(check, &QCheckBox::toggled, this, [this, candidate, row](bool on) {
            m_logic.setAccepted(candidate, on);
            row->update();
            refresh();
        });
    }

    auto *notes = new QVBoxLayout;
    notes->setContentsMargins(0, 6, 0, 0);
    notes->setSpacing(6);
    // Each note carries its format because only the first holds markup; as plain text its bold
    // tags would be shown literally.
    const struct {
        const char *symbol;
        const char *text;
        Qt::TextFormat format;
    } noted[] = {
        {"checkmark.shield",
         "A link is only offered when <b>every</b> value has a match. One value without one and the whole proposal is "
         "dropped — a link that quietly loses records is worse than no link.",
         Qt::RichText},
        {"tray.full",
         "The original column is kept. That customer number is printed on paper and quoted on the phone; it is still "
         "worth searching for.",
         Qt::PlainText},
        {"hand.raised",
         "Deleting is set to Prevent. Nobody has looked at this data yet, so taking invoices with a customer is not a "
         "decision to make on day one.",
         Qt::PlainText},
    };
    for (const auto &note : noted)
        notes->addWidget(SheetParts::symbolLabel(QString::fromUtf8(note.symbol), QString::fromUtf8(note.text),
                                                 Style::caption, SheetParts::secondary(this), note.format));
    items->addLayout(notes);
    items->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    layout->addWidget(new EditorDivider(Qt::Horizontal));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(8);
    m_count = SheetParts::text(QString(), Style::callout, SheetParts::secondary(this));
    m_notNow = SheetParts::button(QStringLiteral("Not Now"));
    // Starts without a title, which refresh() supplies. Measuring the plural form keeps the width
    // steady when the title changes to the shorter singular.
    m_create = SheetParts::button(QString(), true, QStringLiteral("Create Relationships"));
    footer->addWidget(m_count);
    footer->addStretch(1);
    footer->addWidget(m_notNow);
    footer->addWidget(m_create);
    layout->addLayout(footer);

    connect(m_notNow, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &RelationshipOfferSheet::createRelationships);
    refresh();
}

// Public, so it can be called without the button; the check below repeats the condition that
// disables the button. With nothing ticked the sheet stays open.
void RelationshipOfferSheet::createRelationships()
{
    if (!m_logic.canCreate())
        return;
    // Override cursors are stacked, so this one needs exactly one restore, done before the sheet
    // closes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_logic.create(m_workspace);
    QApplication::restoreOverrideCursor();
    // The workspace has shown any failure in its own error display.
    accept();
}

// With three of five candidates ticked the footer reads "3 of 5 selected" and "Create
// Relationships". Unticking two gives "1 of 5 selected" and the singular title; unticking the last
// disables the button.
void RelationshipOfferSheet::refresh()
{
    m_count->setText(m_logic.countText());
    m_create->setText(m_logic.createTitle());
    m_create->setEnabled(m_logic.canCreate());
}

} // namespace brevastol

#include "moc_RelationshipOfferSheet.cpp"
