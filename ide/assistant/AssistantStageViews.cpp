/*
 * Builds the widget for each stage of the assistant and fills it from the assistant's current
 * data. The description and question forms are connected both ways: input goes to the assistant at
 * once, and its change signals bring values set elsewhere back into the fields. The progress view
 * and the plan summary have no connections; they are snapshots that the caller replaces when the
 * data changes. All three views that can show a plan share the same counts row and table preview.
 * Each widget belongs to the parent passed in, so deleting a view also ends its connections.
 */
#include "assistant/AssistantStageViews.h"

#include "Kit/Views/BusyIndicator.h"
#include "Kit/Views/SoftSegments.h"
#include "Kit/Views/SymbolImage.h"
#include "assistant/AssistantStages.h"
#include "assistant/AssistantViewKit.h"
#include "assistant/ProjectAssistant.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol::AssistantStageViews {

namespace {

using AssistantViewKit::Panel;
using AssistantViewKit::Tone;
using TextStyle = LookFont::TextStyle;

// Sizes are in pixels. The card measures are shared by the question cards, the table preview and
// the complaints box, so a change to one of them shows in all three.
constexpr int editorMinimumHeight = 190;
constexpr int editorFontSize = 14;
constexpr int editorPadding = 6;
constexpr int cardPadding = 14;
constexpr double editorRadius = 8;
constexpr double cardRadius = 10;

// The one text here that goes to starred, with its ** marks in place; the example and the closing
// note go through wrapped.
const QString explanation = QStringLiteral(
    "A few sentences, in your own language — the tables and fields come back named the way you wrote it. The more "
    "you say about **what gets printed** and **what people look up**, the better the windows and reports fit.");
const QString exampleTitle = QStringLiteral("An example that works well");
// Only shown in a label and never copied into the editor.
const QString exampleText = QStringLiteral(
    "Eine Werkstatt: Kunden mit ihren Fahrzeugen, Aufträge mit Positionen und Stundensätzen, daraus Rechnungen. "
    "Gedruckt werden der Auftragszettel für die Werkstatt und die Rechnung für den Kunden; nachgeschlagen wird "
    "meistens über das Kennzeichen.");
const QString closingNote = QStringLiteral(
    "Everything here is a starting point — rename it, throw half of it away, add what it missed. That is the part no "
    "model does for you.");

// Installs the layout on the widget, which must not have one yet, since Qt refuses a second. The
// margins are set even when the padding is 0, because a new layout would otherwise take the
// style's own.
QVBoxLayout *column(QWidget *widget, int spacing, int padding = 0)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    return layout;
}

QLabel *italic(QLabel *label)
{
    // Works on a copy of the label's font, so size and weight stay as they were and only the slant
    // changes. The same label comes back, which lets calls be nested.
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

// The plan's summary as the question form and the plan summary open with it.
QLabel *summaryLine(const QString &summary, QWidget *parent)
{
    QLabel *label = italic(AssistantViewKit::wrapped(summary, TextStyle::title3, Tone::primary, FontWeight::regular, parent));
    label->setObjectName(QStringLiteral("planSummaryText"));
    return label;
}

QLabel *bulleted(const QString &item, Tone tone, QWidget *parent)
{
    // The bullet is part of the text, so a wrapped second line starts under the bullet and not
    // under the first word.
    return AssistantViewKit::wrapped(QStringLiteral("• ") + item, TextStyle::callout, tone, FontWeight::regular, parent);
}

// Callers check for an empty list first; without complaints the box would hold just its title.
QWidget *complaintsBox(const QStringList &complaints, QWidget *parent)
{
    auto *box = new Panel(Panel::Fill::warning, cardRadius, parent);
    box->setObjectName(QStringLiteral("complaintsBox"));
    QVBoxLayout *lines = column(box, 4, cardPadding);
    auto *title = new AssistantViewKit::SymbolLabel(TextStyle::callout, FontWeight::semibold, box);
    title->setContent(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Left out of the plan"),
                      AssistantViewKit::orange(box));
    lines->addWidget(title);
    for (const QString &complaint : complaints)
        lines->addWidget(bulleted(complaint, Tone::secondary, box));
    return box;
}

// The plan so far, as the progress view and the question form show it.
void addPlanSoFar(QVBoxLayout *layout, const Plan &plan, QWidget *parent)
{
    // Aligned left, the counts keep their natural width, while the preview below stretches across
    // the column.
    layout->addWidget(countsRow(plan, parent), 0, Qt::AlignLeft);
    layout->addWidget(tablesPreview(plan, parent));
}

} // namespace

// The assistant is captured by reference, so it has to live as long as its connections. Each
// connection names the receiving object as its context, and Qt drops it when either end is
// destroyed.
QWidget *descriptionForm(ProjectAssistant &assistant, QWidget *parent)
{
    auto *form = new QWidget(parent);
    form->setObjectName(QStringLiteral("descriptionForm"));
    QVBoxLayout *layout = column(form, 10);
    layout->addWidget(ReportViewKit::subheading(QStringLiteral("WHAT DOES THE BUSINESS DO?"), form));

    auto *frame = new Panel(Panel::Fill::paper, editorRadius, form);
    // One pixel of padding keeps the editor off the edge that the frame draws.
    QVBoxLayout *inside = column(frame, 0, 1);
    auto *editor = new QPlainTextEdit(frame);
    editor->setObjectName(QStringLiteral("descriptionEditor"));
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFont(LookFont::system(editorFontSize).qfont());
    editor->document()->setDocumentMargin(editorPadding);
    editor->setMinimumHeight(editorMinimumHeight);
    // Tab moves on to the next control instead of putting a tab character into the description.
    editor->setTabChangesFocus(true);
    // The frame draws the paper and its rounded edge; the editor only the text.
    editor->viewport()->setAutoFillBackground(false);
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Filled before the connections are made, so building the form does not write the description
    // back to the assistant.
    editor->setPlainText(assistant.description());
    inside->addWidget(editor);
    layout->addWidget(frame);
    QObject::connect(editor, &QPlainTextEdit::textChanged, &assistant,
                     [editor, &assistant] { assistant.setDescription(editor->toPlainText()); });
    // Typing a letter sets the description, whose change signal can come straight back here. The
    // texts are equal by then and nothing happens; without the comparison, setPlainText would
    // throw the caret to the start and clear the undo history on each key. Only a description
    // changed elsewhere is written into the editor.
    QObject::connect(&assistant, &ProjectAssistant::descriptionChanged, editor, [editor, &assistant] {
        if (editor->toPlainText() != assistant.description())
            editor->setPlainText(assistant.description());
    });

    layout->addWidget(AssistantViewKit::starred(explanation, TextStyle::callout, Tone::secondary, form));

    QPushButton *disclosure = AssistantViewKit::link(exampleTitle, QStringLiteral("chevron.right"),
                                                     ReportViewKit::color(form, Tone::primary), form);
    disclosure->setObjectName(QStringLiteral("exampleDisclosure"));
    layout->addWidget(disclosure, 0, Qt::AlignLeft);
    QLabel *example = italic(AssistantViewKit::wrapped(exampleText, TextStyle::callout, Tone::secondary,
                                                       FontWeight::regular, form));
    example->setObjectName(QStringLiteral("exampleText"));
    example->setContentsMargins(0, 6, 0, 0);
    example->setTextInteractionFlags(Qt::TextSelectableByMouse);
    example->hide();
    layout->addWidget(example);
    // Collapsed at first; each click opens or closes it.
    QObject::connect(disclosure, &QPushButton::clicked, example, [disclosure, example] {
        // isHidden tells the label's own state, whereas isVisible is also false while a parent is
        // hidden. On the first click it is true, so the example is shown; asked again below, it is
        // false and the arrow points down. The icon therefore has to be chosen after the switch.
        example->setVisible(example->isHidden());
        // Taken from the button as it is now, so the new icon has the color of its text.
        const QColor color = disclosure->palette().color(QPalette::ButtonText);
        disclosure->setIcon(SymbolImage::icon(example->isHidden() ? QStringLiteral("chevron.right")
                                                                  : QStringLiteral("chevron.down"),
                                              color));
    });

    AssistantViewKit::SymbolLabel *privacy = AssistantViewKit::privacyLabel(assistant.settings(), form);
    privacy->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(privacy);
    return form;
}

// The line comes in from the stage and is not read from the assistant. A later line or a changed
// plan needs a new view, as nothing here listens for changes.
QWidget *progressView(const ProjectAssistant &assistant, const QString &line, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("progressView"));
    QVBoxLayout *layout = column(view, 14);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new BusyIndicator(16, view), 0, Qt::AlignVCenter);
    QLabel *text = AssistantViewKit::wrapped(line, TextStyle::title3, Tone::primary, FontWeight::regular, view);
    text->setObjectName(QStringLiteral("progressLine"));
    row->addWidget(text, 1, Qt::AlignVCenter);
    layout->addLayout(row);
    // Before the plan has its first table, only the indicator and the line are shown, without a
    // row of counts or an empty box.
    if (assistant.plan() && !assistant.plan()->tables.isEmpty())
        addPlanSoFar(layout, *assistant.plan(), view);
    return view;
}

QWidget *questionForm(ProjectAssistant &assistant, QWidget *parent)
{
    auto *form = new QWidget(parent);
    form->setObjectName(QStringLiteral("questionForm"));
    QVBoxLayout *layout = column(form, 20);
    // The plan comes first as the background to the questions. Without a plan, the questions and
    // the notes still appear.
    if (const std::optional<Plan> &plan = assistant.plan()) {
        // An empty summary is skipped, as its label would still cost the form one more spacing of
        // 20.
        if (!plan->summary.isEmpty())
            layout->addWidget(summaryLine(plan->summary, form));
        addPlanSoFar(layout, *plan, form);
    }
    layout->addWidget(ReportViewKit::subheading(QStringLiteral("A FEW THINGS IT CANNOT GUESS"), form));

    for (const ProjectAssistant::Question &question : assistant.questions()) {
        auto *card = new Panel(Panel::Fill::faint, cardRadius, form);
        card->setObjectName(QStringLiteral("questionCard"));
        // Every card has the same object name, so the identifier is what tells one card from
        // another.
        card->setProperty("questionId", question.id);
        QVBoxLayout *lines = column(card, 8, cardPadding);
        lines->addWidget(AssistantViewKit::wrapped(question.text, TextStyle::headline, Tone::primary,
                                                   FontWeight::regular, card));
        // Gives the answer stored for this question or, without one, its fallback. With options A
        // and B, fallback B and no answer, the picker starts on B, yet the form stores nothing
        // until an option is picked. The question is captured by value because the lambda runs
        // again long after the loop has ended.
        const auto chosen = [&assistant, question] { return assistant.answers().value(question.id, question.fallback); };
        auto *picker = new SoftSegments(question.options, question.options, chosen(), card);
        picker->setAccessibleName(question.text);
        lines->addWidget(picker, 0, Qt::AlignLeft);
        // What the picker reports is stored as the answer unchanged, so the answers hold the text
        // of the option and not its position.
        QObject::connect(picker, &SoftSegments::valueChosen, &assistant,
                         [&assistant, id = question.id](const QString &option) { assistant.setAnswer(id, option); });
        // The signal does not say which answer changed, so each picker looks up its own again. The
        // picker is the context, which ends the connection along with the card.
        QObject::connect(&assistant, &ProjectAssistant::answersChanged, picker,
                         [picker, chosen] { picker->setValue(chosen()); });
        layout->addWidget(card);
    }

    auto *notes = new QLineEdit(form);
    notes->setObjectName(QStringLiteral("extraNotes"));
    notes->setAccessibleName(QStringLiteral("Anything else?"));
    notes->setPlaceholderText(QStringLiteral("Optional — one more sentence"));
    // Set before the connections, as in the description form, so that filling the field does not
    // count as an edit.
    notes->setText(assistant.extraNotes());
    auto *notesRow = new QHBoxLayout;
    notesRow->setSpacing(10);
    notesRow->addWidget(ReportViewKit::label(QStringLiteral("Anything else?"), TextStyle::body, Tone::primary,
                                             FontWeight::regular, form));
    notesRow->addWidget(notes, 1);
    layout->addLayout(notesRow);
    QObject::connect(notes, &QLineEdit::textChanged, &assistant,
                     [&assistant](const QString &text) { assistant.setExtraNotes(text); });
    // The same guard as for the description: setText moves the cursor to the end, which would
    // disturb typing in the middle of the line.
    QObject::connect(&assistant, &ProjectAssistant::extraNotesChanged, notes, [notes, &assistant] {
        if (notes->text() != assistant.extraNotes())
            notes->setText(assistant.extraNotes());
    });
    return form;
}

QWidget *planSummary(const ProjectAssistant &assistant, QWidget *parent)
{
    auto *summary = new QWidget(parent);
    summary->setObjectName(QStringLiteral("planSummary"));
    QVBoxLayout *layout = column(summary, 18);
    // Without a plan, only the complaints, if any, and the closing note remain.
    if (const std::optional<Plan> &plan = assistant.plan()) {
        layout->addWidget(summaryLine(plan->summary, summary));
        addPlanSoFar(layout, *plan, summary);
        // Each of the three lists is left out when it is empty, so no heading stands without
        // entries.
        if (!plan->windows.isEmpty()) {
            QStringList items;
            for (const PlannedWindow &window : plan->windows)
                items.append(AssistantStages::windowItem(window));
            layout->addWidget(listSection(QStringLiteral("WINDOWS"), items, summary));
        }
        if (!plan->reports.isEmpty()) {
            QStringList items;
            for (const PlannedReport &report : plan->reports)
                items.append(AssistantStages::reportItem(report));
            layout->addWidget(listSection(QStringLiteral("REPORTS"), items, summary));
        }
        if (!plan->scripts.isEmpty()) {
            QStringList items;
            for (const PlannedScript &script : plan->scripts)
                items.append(script.path);
            // Scripts are listed by their path alone, while windows and reports get a line
            // composed by AssistantStages.
            layout->addWidget(listSection(QStringLiteral("SCRIPTS"), items, summary));
        }
    }
    // What was left out comes after what is in the plan. The box is built once; new complaints
    // reach the screen when the caller builds the summary again.
    if (!assistant.complaints().isEmpty())
        layout->addWidget(complaintsBox(assistant.complaints(), summary));
    QLabel *note = AssistantViewKit::wrapped(closingNote, TextStyle::callout, Tone::secondary, FontWeight::regular, summary);
    note->setObjectName(QStringLiteral("closingNote"));
    layout->addWidget(note);
    return summary;
}

QWidget *countsRow(const Plan &plan, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("countsRow"));
    auto *cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(24);
    // Which counts appear, and in what order, is decided by AssistantStages. Each cell is only a
    // layout, so its two labels belong to the row itself.
    for (const AssistantStages::Count &count : AssistantStages::counts(plan)) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(1);
        QLabel *number = ReportViewKit::label(QString::number(count.number), TextStyle::title2, Tone::primary,
                                              FontWeight::semibold, row);
        number->setAlignment(Qt::AlignHCenter);
        cell->addWidget(number, 0, Qt::AlignHCenter);
        QLabel *label = ReportViewKit::label(count.label, TextStyle::caption, Tone::secondary, FontWeight::regular, row);
        // Both labels are centered in the cell, so a number such as 7 stands over the middle of a
        // wider caption.
        cell->addWidget(label, 0, Qt::AlignHCenter);
        cells->addLayout(cell);
    }
    return row;
}

QWidget *tablesPreview(const Plan &plan, QWidget *parent)
{
    auto *preview = new Panel(Panel::Fill::faint, cardRadius, parent);
    preview->setObjectName(QStringLiteral("tablesPreview"));
    QVBoxLayout *entries = column(preview, 7, cardPadding);
    for (const PlannedTable &table : plan.tables) {
        auto *entry = new QVBoxLayout;
        // Two pixels within an entry against seven between entries keep a table's name close to
        // its own fields.
        entry->setSpacing(2);
        entry->addWidget(AssistantViewKit::wrapped(table.name, TextStyle::callout, Tone::primary, FontWeight::semibold,
                                                   preview));
        entry->addWidget(AssistantViewKit::wrapped(AssistantStages::fieldLine(table), TextStyle::caption,
                                                   Tone::secondary, FontWeight::regular, preview));
        entries->addLayout(entry);
    }
    // An empty plan still shows its (empty) box at the height of its padding.
    if (plan.tables.isEmpty())
        preview->setMinimumHeight(2 * cardPadding);
    return preview;
}

QWidget *listSection(const QString &title, const QStringList &items, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("listSection"));
    QVBoxLayout *lines = column(section, 5);
    lines->addWidget(ReportViewKit::subheading(title, section));
    // One wrapped label for each item, in the order given, so a long entry grows downwards without
    // widening the section.
    for (const QString &item : items)
        lines->addWidget(bulleted(item, Tone::primary, section));
    return section;
}

} // namespace brevastol::AssistantStageViews
