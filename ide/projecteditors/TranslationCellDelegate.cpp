/*
 * Paints a translation cell by hand and runs its line edit, all from the data roles of the model
 * index. The state role becomes a look, and that look decides the symbol, the ink, the dimming and
 * whether the ✓ takes room. Painting, the field's geometry and the help tags measure with the same
 * rectangles, so what is drawn, typed in and pointed at agree. Typed text goes back through the
 * model only while the field's modified flag is set, and that flag also guards the text against a
 * refresh.
 */
#include "projecteditors/TranslationCellDelegate.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "projecteditors/TranslationCell.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace brevastol {

namespace {

constexpr int symbolSize = 12;
constexpr int gap = 6;
constexpr int confirmSize = 16;

QColor inkOf(TranslationCell::Ink ink, const LookColors &colors)
{
    switch (ink) {
    case TranslationCell::Ink::tertiary: return colors.tertiaryLabel;
    case TranslationCell::Ink::accent: return colors.accent;
    case TranslationCell::Ink::orange: return colors.hue(LookColors::Hue::orange);
    case TranslationCell::Ink::secondary: return colors.secondaryLabel;
    case TranslationCell::Ink::yellow: return colors.hue(LookColors::Hue::yellow);
    }
    // Reached only by a value outside the enumerators; each named ink returns above.
    return colors.label;
}

TranslationCell::Look lookOf(const QModelIndex &index)
{
    return TranslationCell::look(TranslationCell::State(index.data(TranslationCellDelegate::stateRole).toInt()));
}

// The room for the text between the symbol and the ✓.
QRect textRect(const QRect &cell, bool withConfirm)
{
    // The 22 pixels on the left are the symbol's margin, its width and the gap. In a cell from x 0
    // with width 200 the text runs from 22 to 195, or to 173 when the ✓ starts at 179.
    QRect room = cell.adjusted(4 + symbolSize + gap, 0, -4, 0);
    if (withConfirm)
        room.setRight(TranslationCellDelegate::confirmRect(cell).left() - gap);
    return room;
}

} // namespace

TranslationCellDelegate::TranslationCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect TranslationCellDelegate::symbolRect(const QRect &cell)
{
    // QRect's center() rounds down, and the added 1 makes up for it. In a row 28 high the centre
    // is 13, so the symbol starts at 8 and leaves 8 pixels above and below.
    return {cell.left() + 4, cell.center().y() - symbolSize / 2 + 1, symbolSize, symbolSize};
}

QRect TranslationCellDelegate::confirmRect(const QRect &cell)
{
    return {cell.right() - 4 - confirmSize, cell.center().y() - confirmSize / 2 + 1, confirmSize, confirmSize};
}

void TranslationCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const LookColors colors = LookColors::from(option.palette);
    const TranslationCell::Look look = lookOf(index);
    // The view hands the same painter to one cell after another, so the hint, font and pen set
    // here must not outlast the cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    SymbolImage::paint(*painter, symbolRect(option.rect), look.symbol, inkOf(look.ink, colors));
    const QString stored = index.data(Qt::DisplayRole).toString();
    const QRect room = textRect(option.rect, look.offersConfirm);
    painter->setFont(option.font);
    if (stored.isEmpty()) {
        painter->setPen(colors.tertiaryLabel);
        painter->drawText(
            room, Qt::AlignVCenter | Qt::AlignLeft,
            option.fontMetrics.elidedText(index.data(baseTextRole).toString(), Qt::ElideRight, room.width()));
    } else {
        painter->setPen(look.isDimmed ? colors.secondaryLabel : colors.label);
        painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(stored, Qt::ElideRight, room.width()));
    }
    if (look.offersConfirm)
        SymbolImage::paint(*painter, confirmRect(option.rect), QStringLiteral("checkmark.circle"),
                           colors.hue(LookColors::Hue::yellow));
    painter->restore();
}

QSize TranslationCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 26));
    return size;
}

QWidget *TranslationCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // The base text stays readable as the placeholder while the field is empty.
    editor->setPlaceholderText(index.data(baseTextRole).toString());
    return editor;
}

void TranslationCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *field = static_cast<QLineEdit *>(editor);
    // A refresh while the developer types leaves what they typed.
    if (field->isModified())
        return;
    // setText() also clears the modified flag, so a field filled from the model counts as
    // untouched and stores nothing when it closes.
    field->setText(index.data(Qt::EditRole).toString());
    field->setPlaceholderText(index.data(baseTextRole).toString());
}

void TranslationCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *field = static_cast<QLineEdit *>(editor);
    // Nothing typed: nothing to store.
    if (!field->isModified())
        return;
    // Cleared before the model is told: if storing makes the view refresh the open field,
    // setEditorData() may then load the stored text. A second commit of the same field also stops
    // at the check above.
    field->setModified(false);
    model->setData(index, field->text(), Qt::EditRole);
}

void TranslationCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    // The field ends before the ✓, which stays visible and open to clicks while the cell is
    // edited.
    QRect room = textRect(option.rect, lookOf(index).offersConfirm);
    room.setLeft(room.left() - 2);
    editor->setGeometry(room);
}

bool TranslationCellDelegate::offersConfirm(const QModelIndex &index)
{
    // The validity check must come first. An index without a state gives an empty variant, whose
    // toInt() is 0, and lookOf() would take that for a real state.
    return index.data(stateRole).isValid() && lookOf(index).offersConfirm;
}

bool TranslationCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TranslationCell::Look look = lookOf(index);
    QString help;
    // The 12 by 12 symbol is a small target, so its help answers in an area of 18 by 24 around it.
    if (symbolRect(option.rect).adjusted(-3, -6, 3, 6).contains(event->pos()))
        help = T(look.help);
    else if (look.offersConfirm && confirmRect(option.rect).contains(event->pos()))
        help = T(TranslationCell::confirmHelp());
    if (help.isEmpty()) {
        QToolTip::hideText();
        // True even with nothing to show: the event is handled here, and a tag left from another
        // spot has just been hidden.
        return true;
    }
    QToolTip::showText(event->globalPos(), help, view);
    return true;
}

} // namespace brevastol

#include "moc_TranslationCellDelegate.cpp"
