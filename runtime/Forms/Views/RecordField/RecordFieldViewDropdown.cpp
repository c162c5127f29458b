// The rows of a related-record field's dropdown: the matches, the note when nothing
// matches, and the rows that clear the choice, open the whole list and create a record.

#include "FormModel/Look/LookFont.h"
#include "FormModel/Lists/RecordPicker.h"
#include "Kit/LookColors.h"
#include "Forms/RecordField/RecordFieldController.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/ElidedText.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/RecordField/RecordFieldView.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// A row that answers a click anywhere in it, its texts included.
class ClickableRow : public QWidget {
public:
    explicit ClickableRow(std::function<void()> action) : m_action(std::move(action))
    {
        setFocusPolicy(Qt::NoFocus);
    }

    void addText(QWidget *text)
    {
        // The mouse passes through the text to the row, so a click on the label arrives here with
        // a position in the row's own coordinates.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setFocusPolicy(Qt::NoFocus);
    }

protected:
    // An ignored press would travel on to the parent widget. Accepting it makes this row the one
    // that gets the release, wherever the pointer has moved by then.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Dragging off the row before letting go cancels the click. An empty action is tested for
        // because calling an empty std::function throws.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

// One match: its label and, when it has one, its detail below in the caption font;
// drawn on the accent colour while highlighted.
class ResultRow : public ClickableRow {
public:
    // Colours and highlight are fixed here. Moving the highlight does not alter a row; the
    // dropdown's content is built anew with another row highlighted.
    ResultRow(const LookColors &colors, const QString &label, const QString &detail, bool isHighlighted,
              std::function<void()> action)
        : ClickableRow(std::move(action)), m_isHighlighted(isHighlighted), m_accent(colors.accent)
    {
        auto *lines = new QVBoxLayout(this);
        lines->setContentsMargins(10, 4, 10, 4);
        lines->setSpacing(1);
        auto *title = new ElidedText(label);
        title->setColor(isHighlighted ? colors.onAccent : colors.label);
        addText(title);
        lines->addWidget(title);
        if (!detail.isEmpty()) {
            auto *second = new ElidedText(detail);
            second->setFont(LookFont::style(LookFont::TextStyle::caption).qfont());
            // On the accent colour the secondary label colour is not used; the title's colour at
            // 85 percent opacity keeps the detail fainter than the title.
            QColor faint = colors.onAccent;
            faint.setAlphaF(0.85f);
            second->setColor(isHighlighted ? faint : colors.secondaryLabel);
            addText(second);
            lines->addWidget(second);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Painting nothing lets the panel's own background show through.
        if (!m_isHighlighted)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), m_accent);
    }

private:
    bool m_isHighlighted = false;
    QColor m_accent;
};

// A row of the dropdown's own: a symbol and a title in the secondary colour.
class SpecialRow : public ClickableRow {
public:
    SpecialRow(const QColor &secondary, const QString &title, const QString &symbol, std::function<void()> action)
        : ClickableRow(std::move(action))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 10, 4);
        row->setSpacing(6);
        QLabel *picture = TransferViewStyle::symbolLabel(symbol, secondary, 14, this);
        addText(picture);
        // The note on further matches is long: it wraps rather than losing its end.
        auto *text = new QLabel(title);
        text->setWordWrap(true);
        TransferViewStyle::setTextColor(text, secondary);
        addText(text);
        // The symbol stays centred on the first line.
        picture->setFixedHeight(std::max(picture->height(), text->fontMetrics().height()));
        // The picture is now at least one text line high: 14 beside a line of 17 becomes 17.
        // Aligned to the top of the row, it stays by the first line even when the title wraps to
        // three.
        picture->setAlignment(Qt::AlignCenter);
        row->addWidget(picture, 0, Qt::AlignTop);
        row->addWidget(text, 1);
    }
};

} // namespace

void RecordFieldView::afterClick(std::function<void(RecordFieldController &, const Table &)> action,
                                 const Table &table)
{
    // The row that was clicked goes when the dropdown changes; the action waits until
    // its click is over.
    RecordFieldController *field = m_controller.get();
    // The controller is the timer's context, so the call is dropped if the controller goes first.
    // The action and the table are held by value, since the row whose closure supplied them may be
    // deleted before this runs.
    QTimer::singleShot(0, field, [field, action = std::move(action), table] { action(*field, table); });
}

// Called from the anchor's flush, and only for an open dropdown. It returns a widget without a
// parent, which the dropdown takes over or deletes, so each call must make a new one.
QWidget *RecordFieldView::dropdown(const Table &table)
{
    const RecordFieldController &state = *m_controller;
    const ObjectSettings &settings = view().object().settings;
    auto *content = new QWidget;
    // The content has no parent to inherit a font from yet, so it is given the search field's.
    if (m_search)
        content->setFont(m_search->font());
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 4, 0, 4);
    stack->setSpacing(0);

    // Clearing is offered only when there is a value to clear; an unset permission counts as a
    // refusal.
    if (settings.allowsEmpty.value_or(false) && !state.value().isEmpty()) {
        // The closures come in two layers: the outer one runs during the click and only queues,
        // while the inner one gets the controller as an argument and so does not depend on the row
        // or this view.
        stack->addWidget(specialRow(QStringLiteral("No selection"), QStringLiteral("xmark.circle"), [this, table] {
            afterClick([](RecordFieldController &field, const Table &target) { field.clearChoice(target); }, table);
        }));
        stack->addWidget(new EditorDivider(Qt::Horizontal));
    }
    const QList<RecordPointer> &results = state.results();
    // The highlight is an index into the results, so a value outside them, such as -1, highlights
    // no row.
    for (int row = 0; row < results.size(); ++row)
        stack->addWidget(resultRow(results.at(row), table, row == state.highlighted()));
    // The note replaces only the matches; the rows for clearing and creating can still stand
    // around it.
    if (results.isEmpty()) {
        auto *none = new QWidget;
        auto *padding = new QHBoxLayout(none);
        padding->setContentsMargins(10, 6, 10, 6);
        auto *text = new ElidedText(T(QStringLiteral("No matches")));
        text->setColor(LookColors::from(palette()).secondaryLabel);
        padding->addWidget(text);
        stack->addWidget(none);
    }
    // Compares the number of all matches with the number of rows listed. Without a text from it,
    // neither the divider nor the row is added.
    if (const std::optional<QString> more = RecordPicker::overflowText(state.totalMatches(), results.size())) {
        stack->addWidget(new EditorDivider(Qt::Horizontal));
        stack->addWidget(specialRow(*more, QStringLiteral("ellipsis.circle"), [this, table] {
            afterClick([](RecordFieldController &field, const Table &) { field.setSheetShown(true); }, table);
        }));
    }
    // Permission alone is not enough: the row also needs a form in which to create the record.
    if (settings.allowsCreating.value_or(false) && settings.createFormName) {
        stack->addWidget(new EditorDivider(Qt::Horizontal));
        stack->addWidget(specialRow(QStringLiteral("New…"), QStringLiteral("plus.circle"), [this, table] {
            afterClick([](RecordFieldController &field, const Table &target) { field.createRecord(target); }, table);
        }));
    }
    return content;
}

QWidget *RecordFieldView::resultRow(const RecordPointer &record, const Table &table, bool isHighlighted)
{
    // Both texts are worked out when the row is built; later changes to the record show only after
    // the next rebuild.
    const QString label = m_controller->labelText(*record, m_controller->labelPath(table));
    const QString detail = m_controller->detailText(*record);
    return new ResultRow(LookColors::from(palette()), label, detail, isHighlighted, [this, record, table] {
        // The record is captured, not its row number, so the click chooses what was shown even if
        // the results have changed before the queued action runs.
        afterClick([record](RecordFieldController &field, const Table &target) { field.choose(record, target); },
                   table);
    });
}

QWidget *RecordFieldView::specialRow(const QString &title, const QString &symbol, std::function<void()> action)
{
    return new SpecialRow(LookColors::from(palette()).secondaryLabel, title, symbol, std::move(action));
}

} // namespace brevastol
