/*
 * Shows inspected values as a flat list of painted rows and lets simple ones be typed over in
 * place. New values, a toggled row and the start or end of an edit go first to m_state and then
 * through rebuild, which flattens the state into m_rows, refills the model and puts the edit field
 * back. Painting, hit testing and the placing of the field share the measures from parts, so a
 * click lands on what is drawn. The model's row numbers are indexes into m_rows, and the two must
 * be changed together.
 */
#include "scripteditor/VariableTree.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Kind = ScriptDebugger::Variable::Kind;
// paint and parts both add up these widths and must stay in step. A top-level row is indented by
// 12, so its name starts at 12 + 10 + 6 + 14 + 6 = 48.
constexpr int disclosureWidth = 10;
constexpr int symbolCell = 14;
constexpr int gap = 6;
constexpr int nameMinimum = 100;
constexpr int pencilSize = 10;

QString symbolOf(Kind kind)
{
    switch (kind) {
    case Kind::record: return QStringLiteral("tablecells");
    case Kind::collection: return QStringLiteral("list.bullet");
    case Kind::object: return QStringLiteral("curlybraces");
    case Kind::text: return QStringLiteral("textformat.abc");
    case Kind::number: return QStringLiteral("number");
    case Kind::boolean: return QStringLiteral("switch.2");
    case Kind::empty: return QStringLiteral("minus");
    case Kind::function: return QStringLiteral("function");
    case Kind::unknown: return QStringLiteral("questionmark");
    }
    return QStringLiteral("questionmark");
}

QColor colourOf(Kind kind, const LookColors &colors)
{
    switch (kind) {
    case Kind::record: return colors.hue(LookColors::Hue::blue);
    case Kind::collection: return colors.hue(LookColors::Hue::purple);
    case Kind::object: return colors.hue(LookColors::Hue::indigo);
    case Kind::text: return colors.hue(LookColors::Hue::teal);
    case Kind::number: return colors.hue(LookColors::Hue::orange);
    case Kind::boolean: return colors.hue(LookColors::Hue::green);
    case Kind::function: return colors.hue(LookColors::Hue::pink);
    case Kind::empty:
    case Kind::unknown: return colors.secondaryLabel;
    }
    return colors.secondaryLabel;
}

QFont monospaced() { return LookFont::monospaced(12).qfont(); }
QFont caption() { return LookFont::style(LookFont::TextStyle::caption).qfont(); }

QLabel *quietLabel(const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A text that holds markup is shown as it stands instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(VariableTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The text height plus 3 is worked out again in parts and in rebuild; change all three
        // together, or the button and the fixed height no longer fit the rows.
        return QSize(200, QFontMetrics(monospaced()).height() + 3);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // rebuild replaces m_rows before it resizes the model, so a row number from the model is
        // checked before it is used as an index.
        const qsizetype at = index.row();
        if (at < 0 || at >= m_tree->rows().size())
            return;
        const VariableTreeState::Row &row = m_tree->rows()[at];
        const LookColors colors = LookColors::from(option.palette);
        const QRect area = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        int x = area.left() + VariableTreeState::indent(row);
        // An empty branch carries the variable of the row above it, so it has to return before the
        // name and value are drawn a second time.
        if (row.isEmptyBranch) {
            painter->setFont(caption());
            painter->setPen(colors.tertiaryLabel);
            painter->drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                              QStringLiteral("nothing inside"));
            painter->restore();
            return;
        }
        const ScriptDebugger::Variable &variable = row.variable;
        const int middle = area.center().y();
        if (variable.isExpandable) {
            const bool open = m_tree->state().open().contains(variable.path);
            SymbolImage::paint(*painter, QRectF(x + 0.5, middle - 4.5, 9, 9),
                               open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                               colors.secondaryLabel, FontWeight::semibold);
        }
        x += disclosureWidth + gap;
        SymbolImage::paint(*painter, QRectF(x + 2, middle - 5, 10, 10), symbolOf(variable.kind),
                           colourOf(variable.kind, colors));
        x += symbolCell + gap;
        const VariableTree::Parts parts = m_tree->parts(at);
        painter->setFont(monospaced());
        painter->setPen(variable.isProvided ? colors.accent : colors.label);
        painter->drawText(QRect(x, area.top(), parts.nameEnd - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          variable.name);
        x = area.left() + parts.valueStart;
        // The edit field lies over the value while the row is edited, so value, pencil and note
        // are left out. With no edit open, editing() is empty and equals no path, not even an
        // empty one.
        const bool editing = m_tree->state().editing() == variable.path && m_tree->state().change;
        if (!editing) {
            const QString value = VariableTreeState::shownValue(variable);
            painter->setPen(variable.hasChanged ? colors.hue(LookColors::Hue::orange) : colors.secondaryLabel);
            const QFontMetrics metrics(monospaced());
            const QString shown = metrics.elidedText(value, Qt::ElideRight, std::max(0, area.right() - x - 12));
            painter->drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                              shown);
            if (!parts.editButton.isNull())
                SymbolImage::paint(*painter, QRectF(parts.editButton.translated(area.topLeft()).adjusted(4, 2, -4, -2)),
                                   QStringLiteral("pencil"), colors.tertiaryLabel);
            x += metrics.horizontalAdvance(shown) + gap + (parts.editButton.isNull() ? 0 : parts.editButton.width() + gap);
        }
        if (variable.note && !variable.note->isEmpty() && !editing) {
            painter->setFont(caption());
            painter->setPen(colors.tertiaryLabel);
            const QString note = QFontMetrics(caption()).elidedText(*variable.note, Qt::ElideRight,
                                                                    std::max(0, area.right() - x - 12));
            painter->drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                              note);
        }
        painter->restore();
    }

private:
    VariableTree *m_tree;
};

// Return commits, Escape cancels.
class EditField : public QLineEdit {
public:
    EditField(VariableTree *tree, QWidget *parent) : QLineEdit(parent), m_tree(tree) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            m_tree->cancelEdit();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // commitEdit ends in a rebuild that lets go of this field. Its deletion waits for the
            // event loop, so the return still works, but nothing more should be done with the
            // field here.
            m_tree->commitEdit();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    VariableTree *m_tree;
};

} // namespace

// Builds two pages, the empty text and the list with the refusal under it. The closing rebuild
// picks the page, so the widgets it touches have to exist by then.
VariableTree::VariableTree(QWidget *parent) : QWidget(parent)
{
    const LookColors colors = LookColors::from(palette());
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto *emptyPage = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setContentsMargins(12, 12, 12, 12);
    m_empty = quietLabel(LookFont::style(LookFont::TextStyle::callout).qfont(), colors.tertiaryLabel, emptyPage);
    m_empty->setWordWrap(true);
    emptyLayout->addWidget(m_empty);
    emptyLayout->addStretch(1);
    m_stack->addWidget(emptyPage);

    m_list = new QWidget(this);
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 4, 0, 4);
    listLayout->setSpacing(0);
    m_model = new QStandardItemModel(this);
    m_view = new QTreeView(m_list);
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setItemDelegate(new RowDelegate(this));
    // A scroll area's mouse, menu and tooltip events arrive at its viewport, not at the view, so
    // the filter sits there.
    m_view->viewport()->installEventFilter(this);
    m_view->setAutoFillBackground(false);
    m_view->viewport()->setAutoFillBackground(false);
    listLayout->addWidget(m_view, 1);
    m_refusal = quietLabel(caption(), colors.hue(LookColors::Hue::orange), m_list);
    m_refusal->setContentsMargins(12, 0, 12, 6);
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    listLayout->addWidget(m_refusal);
    m_stack->addWidget(m_list);
    rebuild();
}

// The generation is set before the rebuild, since a new one drops the fetched children that rows
// would otherwise still show beside the new values.
void VariableTree::setVariables(QList<Variable> variables, qint64 generation)
{
    m_variables = std::move(variables);
    m_state.setGeneration(generation);
    rebuild();
}

void VariableTree::setEmptyText(const QString &text)
{
    m_empty->setText(text);
}

void VariableTree::setFitsRows(bool fits)
{
    m_fitsRows = fits;
    m_view->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    rebuild();
}

// Measures one row: the name gets at least 100, more when its text is wider, and the value starts
// 6 after it. A short name at depth 1 starts at 28 + 36 = 64, ends at 164 and puts the value at
// 170. A row out of range gives zeros and a null button, which callers read as no button.
VariableTree::Parts VariableTree::parts(qsizetype at) const
{
    Parts parts;
    if (at < 0 || at >= m_rows.size())
        return parts;
    const VariableTreeState::Row &row = m_rows[at];
    const QFontMetrics metrics(monospaced());
    const int nameStart = VariableTreeState::indent(row) + disclosureWidth + gap + symbolCell + gap;
    parts.nameEnd = nameStart + std::max(nameMinimum, metrics.horizontalAdvance(row.variable.name));
    parts.valueStart = parts.nameEnd + gap;
    if (!row.isEmptyBranch && VariableTreeState::offersEdit(row.variable, bool(m_state.change))) {
        const QString value = VariableTreeState::shownValue(row.variable);
        const int height = metrics.height() + 3;
        const int width = m_view->viewport()->width();
        // The button follows the value but stays within the viewport. At a width of 400 the
        // value's end is capped at 400 - 12 - 10 - 8 - 6 = 364, so the button spans 18 from 370
        // and leaves 12 free. When even the value's start lies past that cap, the start is used.
        const int valueEnd = std::min(parts.valueStart + metrics.horizontalAdvance(value),
                                      std::max(parts.valueStart, width - 12 - pencilSize - 8 - gap));
        parts.editButton = QRect(valueEnd + gap, (height - 14) / 2, pencilSize + 8, 14);
    }
    return parts;
}

// Makes the widgets match the state again after a change that can alter the rows. The rows come
// first because the model, the field and the height are all derived from them.
void VariableTree::rebuild()
{
    m_rows = m_state.rows(m_variables);
    m_stack->setCurrentWidget(m_variables.isEmpty() ? static_cast<QWidget *>(m_empty->parentWidget()) : m_list);
    if (m_field) {
        // This can run inside the field's own key handler, so the holder is deleted later, not at
        // once. The typed text is not lost: it lives in m_state and fills the next field.
        m_field->parentWidget()->deleteLater();
        m_field = nullptr;
    }
    // Going through 0 discards the old items, so no text or index widget of an earlier row stays
    // on a row that now shows something else.
    m_model->setRowCount(0);
    m_model->setRowCount(int(m_rows.size()));
    m_model->setColumnCount(1);
    // The delegate paints the rows; the model still carries their words, for assistive
    // technology and for whatever reads the view's rows.
    for (qsizetype at = 0; at < m_rows.size(); ++at) {
        const auto &row = m_rows[at];
        if (row.isEmptyBranch)
            continue;
        const QModelIndex index = m_model->index(int(at), 0);
        m_model->setData(index, row.variable.name, Qt::DisplayRole);
        m_model->setData(index, row.variable.name + QLatin1Char(' ') + row.variable.value, Qt::AccessibleTextRole);
    }
    for (qsizetype at = 0; at < m_rows.size(); ++at) {
        // The empty branch has the same path as its opened parent and must not get the field.
        if (m_rows[at].isEmptyBranch || !m_state.change || m_state.editing() != m_rows[at].variable.path)
            continue;
        auto *holder = new QWidget;
        auto *layout = new QHBoxLayout(holder);
        // The holder fills the whole row, and its left margin moves the field to where the value
        // was painted, 154 for a top-level row with a short name.
        layout->setContentsMargins(parts(at).valueStart, 0, 12, 0);
        auto *field = new EditField(this, holder);
        field->setFont(monospaced());
        field->setMaximumWidth(220);
        field->setText(m_state.typed());
        // textEdited fires for typing but not for setText, so filling the field does not write
        // back. Keeping m_state up to date lets an edit survive a rebuild.
        connect(field, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.setTyped(text); });
        layout->addWidget(field);
        layout->addStretch(1);
        m_view->setIndexWidget(m_model->index(int(at), 0), holder);
        m_field = field;
        field->setFocus();
        break;
    }
    // The height follows the number of rows, which changes as rows open and close. With a row
    // height of 18, five rows give 5 * 18 + 8 + 2 = 100.
    if (m_fitsRows)
        m_view->setFixedHeight(int(m_rows.size()) * (QFontMetrics(monospaced()).height() + 3) + 8 + 2);
    m_refusal->setText(m_state.refused().value_or(QString()));
    m_refusal->setVisible(m_state.refused().has_value());
    m_view->viewport()->update();
}

void VariableTree::toggleRow(qsizetype row)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].isEmptyBranch)
        return;
    m_state.toggle(m_rows[row].variable);
    rebuild();
}

void VariableTree::beginEditingRow(qsizetype row)
{
    if (row < 0 || row >= m_rows.size() || !VariableTreeState::offersEdit(m_rows[row].variable, bool(m_state.change)))
        return;
    m_state.beginEditing(m_rows[row].variable);
    rebuild();
}

// Looks the row up by its path, because row numbers shift when others open or close. The field's
// text is read once more, which also covers text set by code. A refusal leaves the edit open in
// m_state, so the rebuild brings the field back with the typed text and shows the reason.
void VariableTree::commitEdit()
{
    for (const VariableTreeState::Row &row : std::as_const(m_rows)) {
        if (!row.isEmptyBranch && m_state.editing() == row.variable.path) {
            if (m_field)
                m_state.setTyped(m_field->text());
            m_state.commit(row.variable);
            break;
        }
    }
    rebuild();
}

void VariableTree::cancelEdit()
{
    m_state.cancelEditing();
    rebuild();
}

std::optional<qsizetype> VariableTree::rowAt(const QPoint &point) const
{
    const QModelIndex index = m_view->indexAt(point);
    if (!index.isValid() || index.row() >= m_rows.size())
        return std::nullopt;
    return index.row();
}

bool VariableTree::isOverEditButton(const QPoint &point) const
{
    const std::optional<qsizetype> row = rowAt(point);
    if (!row)
        return false;
    const QRect editButton = parts(*row).editButton;
    // parts works in row coordinates and point in those of the viewport: with the row's top at 36,
    // a point at y 45 is tested at y 9.
    return !editButton.isNull()
        && editButton.contains(point - m_view->visualRect(m_model->index(int(*row), 0)).topLeft());
}

void VariableTree::copyValue(qsizetype row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].isEmptyBranch)
        return;
    // Takes the stored text, not shownValue, so line breaks are kept.
    QGuiApplication::clipboard()->setText(m_rows[row].variable.value);
}

bool VariableTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (isOverEditButton(help->pos()))
            QToolTip::showText(help->globalPos(), editButtonTip, m_view->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    // The values are painted, not labels: their text is taken from the row's menu.
    if (watched == m_view->viewport() && event->type() == QEvent::ContextMenu) {
        auto *request = static_cast<QContextMenuEvent *>(event);
        const std::optional<qsizetype> row = rowAt(request->pos());
        if (!row || m_rows[*row].isEmptyBranch)
            return false;
        QMenu menu;
        menu.addAction(QStringLiteral("Copy Value"), this, [this, at = *row] { copyValue(at); });
        menu.exec(request->globalPos());
        return true;
    }
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (!index.isValid() || mouse->button() != Qt::LeftButton)
            return false;
        const QRect rect = m_view->visualRect(index);
        const QPoint inRow = mouse->position().toPoint() - rect.topLeft();
        const Parts where = parts(index.row());
        // The button is tested before the name part. A click on the value itself matches neither
        // and goes on to the view.
        if (!where.editButton.isNull() && where.editButton.contains(inRow)) {
            beginEditingRow(index.row());
            return true;
        }
        if (inRow.x() < where.nameEnd) {
            toggleRow(index.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brevastol

#include "moc_VariableTree.cpp"
