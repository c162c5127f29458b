/*
 * Paints list cells, edits text cells in a line edit and runs the menu of file cells. The model's
 * roles decide the path: cells with IsFileCellRole go to paintFileCell, the others to the standard
 * painting. ellipsisRect is shared by painting and mouse handling, so the button is hit exactly
 * where it is drawn. A release on it opens showFileMenu, which passes the choice to the
 * controller. For text, setEditorData and setModelData work together through a property on the
 * editor that holds the last committed text.
 */
#include "Forms/Views/Lists/ListCellDelegate.h"

#include "Forms/Lists/ListController.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/SymbolImage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCache>
#include <QCryptographicHash>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace brevastol {

namespace {

constexpr int ellipsisWidth = 18;
constexpr int ellipsisHeight = 16;
const char *const committedProperty = "brevastolCommitted";

// Pictures of image files, kept by their bytes: decoding on every paint of a scrolling
// list would be wasted work.
QPixmap thumbnail(const StoredFile &file)
{
    // Each picture is inserted at the default cost of 1, so the cache holds up to 64 pictures
    // whatever their size, and drops the least recently used ones.
    static QCache<QByteArray, QPixmap> cache(64);
    // Keyed by content: equal files in different rows share one picture, and replaced bytes lead
    // to a new entry.
    const QByteArray key = QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha1);
    if (QPixmap *found = cache.object(key))
        return *found;
    QPixmap picture;
    // A null pixmap tells paintFileCell to draw the type icon instead.
    if (!file.isImage() || !picture.loadFromData(file.bytes))
        return {};
    // The cache takes ownership of the pointer, so it gets its own copy. QPixmap shares its data,
    // which keeps that cheap.
    cache.insert(key, new QPixmap(picture));
    return picture;
}

// The desktop's icon for the file's type, else a plain document.
QIcon typeIcon(const StoredFile &file)
{
    if (!file.type.isEmpty()) {
        // The type is used as a file extension: "pdf" becomes "file.pdf". Matching goes by
        // extension alone because no such file exists on disk.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + file.type,
                                                              QMimeDatabase::MatchExtension);
        const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        if (!themed.isNull())
            return themed;
    }
    return SymbolImage::icon(QStringLiteral("doc"));
}

} // namespace

ListCellDelegate::ListCellDelegate(ListController &controller, QObject *parent)
    : QStyledItemDelegate(parent), m_controller(&controller)
{
}

bool ListCellDelegate::showsEllipsis(const QModelIndex &index) const
{
    // The controller is held in a QPointer and reads as null once it is destroyed. The column
    // check covers an index that no longer fits the current columns.
    if (!m_controller || index.column() >= m_controller->columns().size())
        return false;
    // A stored file is enough for a button. An empty cell gets one if its column allows changes,
    // which is asked without a record.
    if (index.data(ListController::FileRole).isValid())
        return true;
    return m_controller->fileCell(m_controller->columns().at(index.column()), nullptr).mayChange;
}

QRect ListCellDelegate::ellipsisRect(const QRect &cell, const QModelIndex &index) const
{
    if (!index.data(ListController::IsFileCellRole).toBool() || !showsEllipsis(index))
        return {};
    // QRect::right is left + width - 1. A cell from 0 with width 100 has right 99, so the button
    // starts at 80, ends at 97 and leaves two pixels free.
    return QRect(cell.right() - ellipsisWidth - 1, cell.top() + (cell.height() - ellipsisHeight) / 2, ellipsisWidth,
                 ellipsisHeight);
}

void ListCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(ListController::IsFileCellRole).toBool()) {
        paintFileCell(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    cell.font = LookFont::system(12).qfont();
    // The list selects whole rows: the current cell gets no frame of its own.
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
}

void ListCellDelegate::paintFileCell(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The background and selection as every cell has them, without its text.
    QStyleOptionViewItem base = option;
    // Fills in the model's text and icon, which are then cleared so that the style draws just the
    // background and selection. The file's own picture and name follow on top.
    initStyleOption(&base, index);
    base.state &= ~QStyle::State_HasFocus;
    base.text.clear();
    base.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    const QRect cell = option.rect;
    const QVariant stored = index.data(ListController::FileRole);
    const std::optional<StoredFile> file =
        stored.isValid() ? std::optional<StoredFile>(stored.value<StoredFile>()) : std::nullopt;
    const bool selected = option.state & QStyle::State_Selected;
    const LookColors colors = LookColors::from(option.palette);

    // A cell 22 high gives a picture of 20 by 20, with one pixel free above and below.
    const int side = std::max(cell.height() - 2, 0);
    const QRect picture(cell.left() + 4, cell.top() + 1, side, side);
    if (file) {
        const QPixmap image = thumbnail(*file);
        if (!image.isNull()) {
            // Scaled to device pixels and drawn at logical size to stay sharp: at a ratio of 2, a
            // side of 20 is scaled to 40 pixels and drawn into 20. The aspect ratio is kept, so a
            // narrower result is centred in the square.
            const QPixmap scaled = image.scaled(picture.size() * painter->device()->devicePixelRatio(),
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QRect target(QPoint(0, 0), scaled.size() / painter->device()->devicePixelRatio());
            target.moveCenter(picture.center());
            painter->drawPixmap(target, scaled);
        } else {
            typeIcon(*file).paint(painter, picture);
        }
    }

    const QRect button = ellipsisRect(cell, index);
    const int buttonWidth = button.isEmpty() ? 0 : ellipsisWidth;
    const int labelLeft = picture.right() + 1 + 5;
    // For a cell from 0, 200 wide and 22 high, the picture ends at 23 and the label starts at 29.
    // With a button its width is 200 - 29 - 18 - 6 = 147, without one 165. Very narrow cells give
    // 0.
    const QRect label(labelLeft, cell.top() + 1, std::max(0, cell.right() + 1 - labelLeft - buttonWidth - 6),
                      std::max(cell.height() - 2, 0));
    QFont font = LookFont::system(12).qfont();
    // The painter is shared with the cells painted next, so font and pen are put back afterwards.
    painter->save();
    painter->setFont(font);
    // A cell without a file shows its text in the weaker colour, unless the row is selected.
    QColor text = file ? colors.label : colors.secondaryLabel;
    if (selected)
        text = option.palette.color(QPalette::HighlightedText);
    painter->setPen(text);
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(name, Qt::ElideMiddle, label.width()));
    painter->restore();
    if (!button.isEmpty())
        SymbolImage::icon(QStringLiteral("ellipsis.circle"), selected ? text : colors.secondaryLabel)
            .paint(painter, button.adjusted(1, 0, -1, 0));
}

bool ListCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.data(ListController::IsFileCellRole).toBool()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect button = ellipsisRect(option.rect, index);
        // ellipsisRect is empty for a cell without a button and contains no point, so such a
        // release falls through to the base class. Returning true marks the event as handled.
        if (mouse->button() == Qt::LeftButton && button.contains(mouse->position().toPoint())) {
            const QWidget *widget = option.widget;
            const QPoint below = widget ? widget->mapToGlobal(button.bottomLeft()) : mouse->globalPosition().toPoint();
            showFileMenu(index, below);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void ListCellDelegate::showFileMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    if (!m_controller || index.column() >= m_controller->columns().size())
        return;
    // Column and record are copied before the menu opens. exec runs its own event loop, in which
    // rows or columns may change, and the choice must still apply to the cell that was clicked.
    const ListColumn column = m_controller->columns().at(index.column());
    const RecordPointer record = m_controller->rows().record(index.row());
    const QList<ListController::FileMenuItem> items =
        ListController::fileMenu(m_controller->fileCell(column, record));
    if (items.isEmpty())
        return;
    QMenu menu;
    for (const ListController::FileMenuItem &item : items) {
        if (item.separatorBefore)
            menu.addSeparator();
        QAction *entry = menu.addAction(item.title);
        entry->setData(int(item.action));
    }
    QAction *chosen = menu.exec(globalPosition);
    // Null when the menu was dismissed. The controller is tested again because it may have gone
    // while the menu was open.
    if (!chosen || !m_controller)
        return;
    m_controller->performFileAction(ListController::FileMenuItem::Action(chosen->data().toInt()), column, record);
}

QWidget *ListCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(LookFont::system(12).qfont());
    editor->setTextMargins(2, 0, 2, 0);
    return editor;
}

void ListCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    const QString plain = index.data(Qt::EditRole).toString();
    line->setText(plain);
    // The starting text counts as committed, so leaving the editor without a change writes
    // nothing.
    line->setProperty(committedProperty, plain);
    line->selectAll();
}

// Example: the editor opens with "12" and the user types "15". Return marks and writes "15"; when
// focus leaves, "15" equals the mark and nothing is written.
void ListCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !model)
        return;
    const QString text = line->text();
    // Return commits, and the editor's leaving commits again: only a text that differs
    // from the last one committed reaches the record. The mark is set before the write,
    // so a write that leads to the editor closing cannot commit a second time.
    if (text == line->property(committedProperty).toString())
        return;
    line->setProperty(committedProperty, text);
    model->setData(index, text, Qt::EditRole);
}

void ListCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

} // namespace brevastol

#include "moc_ListCellDelegate.cpp"
