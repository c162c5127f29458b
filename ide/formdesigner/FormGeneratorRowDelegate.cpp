/*
 * Paints and handles one row of the items list: a heading gets a bold caption and a remove button
 * at its right, a field gets its detail text there. What to show is read from the model by role,
 * while edits go straight to the state under the row's id. Painting, clicks and tooltips share one
 * button rectangle, so the three agree only as long as they all ask for it.
 */
#include "formdesigner/FormGeneratorRowDelegate.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "formdesigner/FormGeneratorItemsModel.h"
#include "formdesigner/FormGeneratorState.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUuid>

namespace brevastol {

FormGeneratorRowDelegate::FormGeneratorRowDelegate(FormGeneratorState &state, QObject *parent)
    : QStyledItemDelegate(parent), m_state(state)
{
}

// For a row 300 wide and 30 high at the origin, right() is 299 and center().y() is 14, so the
// button covers x 275 to 290 and y 6 to 21.
QRect FormGeneratorRowDelegate::removeButtonRect(const QRect &row)
{
    return QRect(row.right() - 24, row.center().y() - 8, 16, 16);
}

void FormGeneratorRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const bool heading = index.data(FormGeneratorItemsModel::isHeadingRole).toBool();
    const LookColors colors = LookColors::from(option.palette);
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    const QString detail = index.data(FormGeneratorItemsModel::detailRole).toString();
    // The detail and the remove button take the right of the row; the caption keeps clear.
    int reserved = 8;
    QFont detailFont = option.font;
    detailFont.setPointSizeF(detailFont.pointSizeF() * 0.85);
    if (heading) {
        reserved = 32;
        shown.font.setBold(true);
    } else if (!detail.isEmpty()) {
        // The detail ends 10 short of the row's right edge, so 16 leaves a gap of 6 after the
        // caption. A detail 50 wide reserves 66.
        reserved = QFontMetrics(detailFont).horizontalAdvance(detail) + 16;
    }
    QStyleOptionViewItem left = shown;
    left.rect.setRight(option.rect.right() - reserved);
    // The row's background spans the whole width, under the caption and the detail alike.
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &shown, painter, option.widget);
    // The item control paints its own panel over the narrower rectangle; with the brush cleared, a
    // translucent row background is not laid down twice.
    left.backgroundBrush = Qt::NoBrush;
    style->drawControl(QStyle::CE_ItemViewItem, &left, painter, option.widget);
    painter->save();
    if (heading) {
        SymbolImage::paint(*painter, removeButtonRect(option.rect), QStringLiteral("xmark.circle.fill"),
                           colors.tertiaryLabel);
    } else if (!detail.isEmpty()) {
        painter->setFont(detailFont);
        QColor tone = colors.tertiaryLabel;
        // An unticked field's detail fades with it: an alpha of 1.0 becomes 0.45.
        if (index.data(Qt::CheckStateRole).toInt() != Qt::Checked)
            tone.setAlphaF(tone.alphaF() * 0.45f);
        painter->setPen(tone);
        painter->drawText(option.rect.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, detail);
    }
    painter->restore();
}

QSize FormGeneratorRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // These are minimums: a hint of 22 grows to 30 for a heading or 26 for a field, and a taller
    // one stays.
    size.setHeight(std::max(size.height(), index.data(FormGeneratorItemsModel::isHeadingRole).toBool() ? 30 : 26));
    return size;
}

QWidget *FormGeneratorRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QUuid id = index.data(FormGeneratorItemsModel::idRole).toUuid();
        FormGeneratorState &state = m_state;
        // The id is captured rather than the index, which could point at another row after a move.
        // With the editor as context, the connection ends when the editor is destroyed.
        connect(line, &QLineEdit::textEdited, line, [&state, id](const QString &text) { state.setCaption(id, text); });
    }
    return editor;
}

bool FormGeneratorRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.data(FormGeneratorItemsModel::isHeadingRole).toBool()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && removeButtonRect(option.rect).contains(mouse->position().toPoint())) {
            // Removing the heading can leave the index stale, so the method returns at once
            // instead of handing it to the base class.
            m_state.removeHeading(index.data(FormGeneratorItemsModel::idRole).toUuid());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool FormGeneratorRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.data(FormGeneratorItemsModel::isHeadingRole).toBool() &&
        removeButtonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), removeHelp(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QString FormGeneratorRowDelegate::removeHelp()
{
    return T(QStringLiteral("Remove the heading — its fields stay"));
}

void FormGeneratorRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    QRect rect = editor->geometry();
    // Stops the editor where paint ends a heading's caption, 32 from the right, so the remove
    // button stays uncovered while typing.
    rect.setRight(option.rect.right() - 32);
    editor->setGeometry(rect);
}

} // namespace brevastol

#include "moc_FormGeneratorRowDelegate.cpp"
