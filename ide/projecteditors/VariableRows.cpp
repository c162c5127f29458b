/*
 * Shows a host's declared variables as editable rows and turns edits, clicks and drags into
 * changes of the host's list. An edit goes from a row to VariableRowsLogic, which writes the list;
 * the host then calls refresh(), which matches row widgets to variables by id and has each row
 * display its stored values. Selection lives in the logic object and is painted by
 * showSelection(). A busy flag shared by refresh() and commitName() keeps a name commit from
 * starting inside either one. The logic's read and write functions must be set before the first
 * refresh, or the list reads as empty and edits go nowhere.
 */
#include "projecteditors/VariableRows.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using TextStyle = LookFont::TextStyle;

// Marks a drag as a row of these lists, so drops of other content are ignored. The data under it
// is the row's index as decimal text, for example "2" for the third row.
const QString rowMimeType = QStringLiteral("application/x-brevastol-variable-row");

// The text of a field in red while what it holds cannot be used as it is.
void setRed(QLineEdit *field, bool red)
{
    QPalette palette = field->palette();
    // Both colours come from the application's palette, because the field's own palette may still
    // hold the red of an earlier call.
    const QColor ink = red ? LookColors::from(QApplication::palette()).hue(LookColors::Hue::red)
                           : QApplication::palette().color(QPalette::Text);
    // This runs at each keystroke in a name field, so an unchanged colour leaves the palette
    // alone.
    if (palette.color(QPalette::Text) == ink)
        return;
    palette.setColor(QPalette::Text, ink);
    field->setPalette(palette);
}

// Sets a field's text unless the developer is typing in it.
void follow(QLineEdit *field, const QString &stored)
{
    // A keystroke that writes through can lead to a refresh while the field has the focus;
    // setText() would then move the cursor to the end in the middle of typing.
    if (!field->hasFocus() && field->text() != stored)
        field->setText(stored);
}

} // namespace

// One variable's row. Its name field keeps what is typed until it is committed; the other
// fields write through at each keystroke.
class VariableRowView : public QFrame {
public:
    // Builds one of two layouts for the same four fields: two stacked lines with a remove button,
    // or a single line with fixed widths so that the columns align from row to row. The row keeps
    // a reference to its VariableRows, which must outlive it and does as its ancestor widget.
    VariableRowView(VariableRows &rows, const QUuid &id, QWidget *parent) : QFrame(parent), m_rows(rows), m_id(id)
    {
        name = new QLineEdit(this);
        name->setPlaceholderText(T(QStringLiteral("name")));
        kind = new QComboBox(this);
        kind->setAccessibleName(T(QStringLiteral("Type of the variable")));
        // Each item carries its kind as an integer. display() looks the item up by that number and
        // the activated handler turns it back into a kind, so neither depends on the order of the
        // items.
        for (const VariableDeclaration::Kind each : VariableDeclaration::Kind::allCases())
            kind->addItem(VariableRowsLogic::kindLabel(each), int(VariableDeclaration::Kind::Case(each)));
        startingValue = new QLineEdit(this);
        note = new QLineEdit(this);
        note->setPlaceholderText(T(QStringLiteral("What it is for")));
        note->setToolTip(T(QStringLiteral("Shown in the completion list, after the type")));

        if (rows.isCompact()) {
            auto *line = new QHBoxLayout(this);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            auto *fields = new QVBoxLayout;
            fields->setContentsMargins(0, 2, 0, 2);
            fields->setSpacing(4);
            auto *first = new QHBoxLayout;
            first->setSpacing(6);
            first->addWidget(name, 1);
            first->addWidget(kind);
            auto *second = new QHBoxLayout;
            second->setSpacing(6);
            second->addWidget(startingValue, 1);
            second->addWidget(note, 1);
            fields->addLayout(first);
            fields->addLayout(second);
            line->addLayout(fields, 1);
            remove = ReportViewKit::symbolButton(QStringLiteral("minus.circle"),
                                                 T(QStringLiteral("Remove this variable")), this);
            remove->setIconSize(QSize(14, 14));
            ReportViewKit::setTextColor(remove, ReportViewKit::color(this, Tone::tertiary));
            line->addWidget(remove, 0, Qt::AlignTop);
            QObject::connect(remove, &QToolButton::clicked, this, [this] { m_rows.m_logic.removeVariable(m_id); });
        } else {
            auto *line = new QHBoxLayout(this);
            line->setContentsMargins(8, 3, 8, 3);
            line->setSpacing(10);
            name->setFixedWidth(180);
            kind->setFixedWidth(110);
            startingValue->setFixedWidth(160);
            line->addWidget(name);
            line->addWidget(kind);
            line->addWidget(startingValue);
            line->addWidget(note, 1);
            // The filter reports focus so that the row can select itself. Compact rows show no
            // selection and go without it. The casts give the braced list one common element type.
            for (QWidget *field : {static_cast<QWidget *>(name), static_cast<QWidget *>(kind),
                                   static_cast<QWidget *>(startingValue), static_cast<QWidget *>(note)})
                field->installEventFilter(this);
        }

        // textEdited fires for typing but not for setText(), so filling the fields from the stored
        // variable in display() does not write it back. For the name, typing only updates the
        // colour and the help; the list is untouched until a commit.
        QObject::connect(name, &QLineEdit::textEdited, this, [this] { showName(); });
        // Return emits returnPressed and then editingFinished, so commitName() runs twice. The
        // first run leaves the stored name in the field, and the second finds it unchanged.
        QObject::connect(name, &QLineEdit::returnPressed, this, [this] { m_rows.commitName(m_id); });
        QObject::connect(name, &QLineEdit::editingFinished, this, [this] { m_rows.commitName(m_id); });
        QObject::connect(kind, &QComboBox::activated, this, [this](int index) {
            m_rows.m_logic.setKind(m_id, VariableDeclaration::Kind::Case(kind->itemData(index).toInt()));
        });
        QObject::connect(startingValue, &QLineEdit::textEdited, this,
                         [this](const QString &text) { m_rows.m_logic.setDefaultText(m_id, text); });
        QObject::connect(note, &QLineEdit::textEdited, this,
                         [this](const QString &text) { m_rows.m_logic.setNote(m_id, text); });
    }

    // Shows the stored variable; what is being typed stays.
    void display(const VariableDeclaration &variable)
    {
        // The name field is compared with the name shown last, not with its own text. With "total"
        // stored and "totals" typed but not committed, a refresh caused by another edit still
        // finds "total" as the shown name and leaves "totals" alone.
        if (!m_started) {
            name->setText(variable.name);
            m_started = true;
        } else if (variable.name != m_shownName && !name->hasFocus()) {
            // Renamed from outside (an undo, a rename elsewhere).
            name->setText(variable.name);
        }
        m_shownName = variable.name;
        showName();
        {
            const QSignalBlocker blocker(kind);
            kind->setCurrentIndex(kind->findData(int(VariableDeclaration::Kind::Case(variable.kind))));
        }
        // A variable without a starting value shows an empty field, and the placeholder then tells
        // what its kind starts with.
        follow(startingValue, variable.defaultText.value_or(QString()));
        startingValue->setPlaceholderText(T(VariableRowsLogic::defaultPrompt(variable.kind)));
        // Colour and help judge the stored text, not the typed one, so they catch up when the host
        // refreshes after the write.
        setRed(startingValue, !variable.defaultIsReadable());
        startingValue->setToolTip(VariableRowsLogic::defaultHelp(variable));
        follow(note, variable.note.value_or(QString()));
    }

    void showName()
    {
        const VariableRowsLogic &logic = m_rows.m_logic;
        setRed(name, logic.nameProblem(m_id, name->text()).has_value());
        name->setToolTip(logic.nameHelp(m_id, name->text()));
    }

    // showSelection() calls this on all rows whenever the selection may have moved; only rows
    // whose state changes are repainted.
    void setSelected(bool selected)
    {
        if (m_selected == selected)
            return;
        m_selected = selected;
        update();
    }

    QLineEdit *name = nullptr;
    QComboBox *kind = nullptr;
    QLineEdit *startingValue = nullptr;
    QLineEdit *note = nullptr;
    // Null in the full form, where removal goes through the bar or the context menu.
    QToolButton *remove = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Working in a row of the full list selects it, as a click on it would.
        if (event->type() == QEvent::FocusIn)
            m_rows.select(m_id);
        // The event is passed on, so the field still receives its focus.
        return QFrame::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        // The highlight is painted before the frame's own drawing. It is translucent and inset by
        // 2 pixels on the left and right: a row 400 wide is filled from 2 to 398.
        if (m_selected) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = LookColors::from(palette()).accent;
            fill.setAlphaF(0.22);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 0, -2, 0), 6, 6);
        }
        QFrame::paintEvent(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (m_rows.isCompact())
            return QFrame::mousePressEvent(event);
        // Any button selects the row, so a right click has moved the selection before the context
        // menu opens.
        m_rows.select(m_id);
        m_pressedAt = event->position().toPoint();
        // Accepting the press makes this row receive the moves that follow; mouseMoveEvent() needs
        // them to start a drag.
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A drag starts once the horizontal and vertical distances from the press add up to the
        // platform's threshold. With a threshold of 10, a move by 6 and 3 is still a click, and
        // one by 6 and 4 starts the drag.
        if (m_rows.isCompact() || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return QFrame::mouseMoveEvent(event);
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        // The index is taken from the order of the last refresh, which is the order the drop
        // positions are counted in.
        data->setData(rowMimeType, QByteArray::number(m_rows.m_order.indexOf(m_id)));
        drag->setMimeData(data);
        drag->setPixmap(grab());
        // The press point is in the row's coordinates, and so is the grabbed picture, so the
        // picture stays under the pointer where it was taken hold of.
        drag->setHotSpot(m_pressedAt);
        // exec() returns only when the drag is over. The drop itself is handled by
        // VariableRows::dropEvent() in the meantime, so the result needs no further work here.
        drag->exec(Qt::MoveAction);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (m_rows.isCompact())
            return;
        QMenu menu(this);
        QAction *remove = menu.addAction(SymbolImage::icon(QStringLiteral("minus"), palette().color(QPalette::Text)),
                                         T(QStringLiteral("Remove")));
        // exec() returns null when the menu is dismissed, which does not match the action. The
        // local name hides the button member of the same name.
        if (menu.exec(event->globalPos()) == remove)
            m_rows.m_logic.removeVariable(m_id);
    }

private:
    VariableRows &m_rows;
    QUuid m_id;
    // Set by the first display(), which fills the name field whatever its focus; later calls are
    // more careful.
    bool m_started = false;
    bool m_selected = false;
    // The stored name as of the last display(), used to tell a rename from outside from text still
    // being typed.
    QString m_shownName;
    // Where the button went down, in the row's coordinates: the start for the drag threshold and
    // the hot spot of the drag picture.
    QPoint m_pressedAt;
};

VariableRows::VariableRows(bool isCompact, QWidget *parent) : QWidget(parent), m_isCompact(isCompact)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_empty = new QWidget(this);
    auto *emptyLines = new QVBoxLayout(m_empty);
    emptyLines->setContentsMargins(0, 8, 0, 8);
    emptyLines->setSpacing(6);
    m_emptyTitle = isCompact ? ReportViewKit::label(T(QStringLiteral("This window declares none.")), TextStyle::caption,
                                                    Tone::secondary, FontWeight::regular, m_empty)
                             : ReportViewKit::label(T(QStringLiteral("Nothing declared yet.")), TextStyle::callout,
                                                    Tone::secondary, FontWeight::regular, m_empty);
    emptyLines->addWidget(m_emptyTitle);
    QLabel *advice = ReportViewKit::label(
        T(QStringLiteral("A name that is not declared still works — declaring it buys completion, a starting value and "
                         "a checker that can spot a typo.")),
        TextStyle::caption, Tone::tertiary, FontWeight::regular, m_empty);
    advice->setWordWrap(true);
    emptyLines->addWidget(advice);
    m_empty->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    stack->addWidget(m_empty);

    auto *rowsHolder = new QWidget;
    m_rowsLayout = new QVBoxLayout(rowsHolder);
    if (isCompact) {
        m_rowsLayout->setContentsMargins(0, 2, 0, 2);
        m_rowsLayout->setSpacing(6);
        // Here the list is the rows' holder itself, while the full form uses the scroll area
        // around it. refresh() shows or hides whichever m_list points to.
        m_list = rowsHolder;
        m_list->setParent(this);
        stack->addWidget(m_list);
    } else {
        m_rowsLayout->setContentsMargins(0, 4, 0, 4);
        m_rowsLayout->setSpacing(0);
        // Keeps a short list at the top. refresh() inserts rows from index 0 on, so the stretch
        // stays behind them.
        m_rowsLayout->addStretch(1);
        m_scroll = new QScrollArea(this);
        m_scroll->setWidget(rowsHolder);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::StyledPanel);
        // The list's own ground, as an inset list has.
        rowsHolder->setAutoFillBackground(true);
        rowsHolder->setBackgroundRole(QPalette::Base);
        m_scroll->setMinimumHeight(180);
        m_list = m_scroll;
        stack->addWidget(m_list, 1);
        // Takes the list's room while there is no list, so the empty lines stay at the top.
        m_filler = new QWidget(this);
        m_filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_filler->setMinimumHeight(180 - 60);
        stack->addWidget(m_filler, 1);
        // Reordering exists in the full form only; compact rows never start a drag either.
        setAcceptDrops(true);
    }

    stack->addWidget(ReportViewKit::divider(Qt::Horizontal, this));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 5, 6, 5);
    bar->setSpacing(6);
    m_add = ReportViewKit::symbolButton(QStringLiteral("plus"), T(QStringLiteral("Declare a variable")), this);
    m_add->setIconSize(QSize(14, 14));
    bar->addWidget(m_add);
    connect(m_add, &QToolButton::clicked, this, [this] {
        m_logic.addVariable();
        // addVariable() selects the new variable after writing the list, so a refresh run by that
        // write still showed the old selection.
        showSelection();
    });
    if (!isCompact) {
        m_remove = ReportViewKit::symbolButton(QStringLiteral("minus"),
                                               T(QStringLiteral("Remove the selected variable")), this);
        m_remove->setIconSize(QSize(14, 14));
        bar->addWidget(m_remove);
        connect(m_remove, &QToolButton::clicked, this, [this] {
            m_logic.removeSelectedVariable();
            // The selection is cleared after the write, so the highlight and this button's enabled
            // state are brought up to date here.
            showSelection();
        });
    }
    bar->addStretch(1);
    stack->addLayout(bar);
    // The compact list was added without a stretch factor, so spare height goes below the bar.
    if (isCompact)
        stack->addStretch(1);
}

VariableRows::~VariableRows() = default;

// The new row is a child of the rows' holder, which owns it; m_rows holds a plain pointer.
// refresh() then places, shows and fills it.
VariableRowView *VariableRows::makeRow(const QUuid &id)
{
    auto *row = new VariableRowView(*this, id, m_rowsLayout->parentWidget());
    m_rows.insert(id, row);
    return row;
}

// Brings the widgets in line with the host's list in order: drop rows whose variable is gone, drop
// a lost selection, then place and fill the remaining rows, making those that are new.
void VariableRows::refresh()
{
    // The earlier value is put back at the end. A refresh running inside commitName() must leave
    // the flag set, since that commit is not finished.
    const bool wasBusy = std::exchange(m_busy, true);
    const VariableRowsLogic::Variables variables = m_logic.variables();
    QList<QUuid> order;
    for (const VariableDeclaration &variable : variables)
        order.append(variable.id);
    // Rows of variables that went, and only those, go with them.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!order.contains(it.key())) {
            it.value()->hide();
            // Deletion waits for the event loop because the removal may come from this row's own
            // button or menu. That handler is still running, and removeVariable() reads the row's
            // id by reference after the write.
            it.value()->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    if (m_logic.selection() && !order.contains(*m_logic.selection()))
        m_logic.setSelection(std::nullopt);
    // Filling positions from 0 upward pushes rows that await deletion behind the live ones. If B
    // moves ahead of A, B is put at 0 and A is then put at 1.
    for (qsizetype index = 0; index < variables.size(); ++index) {
        const VariableDeclaration &variable = variables.at(index);
        VariableRowView *row = m_rows.value(variable.id);
        if (!row)
            row = makeRow(variable.id);
        // Moving a widget in its layout keeps the widget, its text and its focus.
        m_rowsLayout->removeWidget(row);
        m_rowsLayout->insertWidget(int(index), row);
        row->show();
        row->display(variable);
    }
    // Replaced only once each id has a row, because dropOffset() uses the row of each id without a
    // null check.
    m_order = order;
    m_empty->setVisible(variables.isEmpty());
    m_list->setVisible(!variables.isEmpty());
    if (m_filler)
        m_filler->setVisible(variables.isEmpty());
    showSelection();
    m_busy = wasBusy;
}

void VariableRows::showSelection()
{
    // Without a selection no key matches and all highlights go. Compact rows stay plain even
    // though adding a variable selects it in the logic.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setSelected(!m_isCompact && m_logic.selection() == it.key());
    if (m_remove)
        m_remove->setEnabled(m_logic.selection().has_value());
}

void VariableRows::select(const std::optional<QUuid> &id)
{
    m_logic.setSelection(id);
    showSelection();
}

// Passes the field's text to the logic and then shows the text the logic hands back. A refused
// name is replaced by the stored one, and " total " becomes "total" after a rename. An id without
// a row does nothing.
void VariableRows::commitName(const QUuid &id)
{
    if (m_busy)
        return;
    VariableRowView *row = m_rows.value(id);
    if (!row)
        return;
    m_busy = true;
    const VariableRowsLogic::NameCommit outcome = m_logic.commitName(id, row->name->text());
    m_busy = false;
    // The row may have gone with a refresh the commit caused.
    if (VariableRowView *after = m_rows.value(id)) {
        if (after->name->text() != outcome.fieldText)
            after->name->setText(outcome.fieldText);
        // setText() does not emit textEdited, so the colour and help of a corrected name have to
        // be renewed here.
        after->showName();
    }
}

void VariableRows::dropRows(const QList<qsizetype> &offsets, qsizetype destination)
{
    m_logic.moveVariables(offsets, destination);
}

// Null when the last refresh left no row for the id, as with the other lookups below.
QLineEdit *VariableRows::nameField(const QUuid &id) const
{
    VariableRowView *row = m_rows.value(id);
    return row ? row->name : nullptr;
}

QComboBox *VariableRows::kindPicker(const QUuid &id) const
{
    VariableRowView *row = m_rows.value(id);
    return row ? row->kind : nullptr;
}

QLineEdit *VariableRows::defaultField(const QUuid &id) const
{
    VariableRowView *row = m_rows.value(id);
    return row ? row->startingValue : nullptr;
}

QLineEdit *VariableRows::noteField(const QUuid &id) const
{
    VariableRowView *row = m_rows.value(id);
    return row ? row->note : nullptr;
}

// Also null for rows of the full form, which have no button of their own.
QToolButton *VariableRows::rowRemoveButton(const QUuid &id) const
{
    VariableRowView *row = m_rows.value(id);
    return row ? row->remove : nullptr;
}

QWidget *VariableRows::row(const QUuid &id) const
{
    return m_rows.value(id);
}

// Turns a point in this widget into an insertion index by comparing it with the middle of each
// row. With rows 30 high, a point 14 below the top of the first row gives 0 and one 15 below gives
// 1. A point past the last middle gives the row count, meaning the end. Mapping through the row's
// parents takes scrolling into account.
qsizetype VariableRows::dropOffset(const QPoint &at) const
{
    for (qsizetype index = 0; index < m_order.size(); ++index) {
        const QWidget *row = m_rows.value(m_order.at(index));
        const QPoint local = row->mapFrom(this, at);
        if (local.y() < row->height() / 2)
            return index;
    }
    return m_order.size();
}

void VariableRows::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(rowMimeType))
        event->acceptProposedAction();
}

void VariableRows::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(rowMimeType))
        event->acceptProposedAction();
}

void VariableRows::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(rowMimeType))
        return;
    bool isNumber = false;
    const qsizetype from = event->mimeData()->data(rowMimeType).toLongLong(&isNumber);
    // Data that is not a number moves nothing. A number outside the list is dropped later, in
    // VariableRowsLogic::moved().
    if (!isNumber)
        return;
    event->acceptProposedAction();
    dropRows({from}, dropOffset(event->position().toPoint()));
}

} // namespace brevastol

#include "moc_VariableRows.cpp"
