/*
 * Draws one table's card on the schema canvas and turns mouse, hover and menu input into commands.
 * hit() maps a point to the header, a field row or the add button, using the same rectangles as
 * paint(). Header drags go through DirectManipulation to SchemaCanvasModel, while field, name and
 * table commands go to the card's TableCardModel. The card draws from its own copy of the table,
 * which setTable() replaces, along with flags such as lifted, dimmed and chosen. While a name is
 * edited, followEditing() puts a line edit over the header.
 */
#include "schemadesigner/TableCardView.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Reports/Design/DirectManipulation.h"
#include "navigator/ColorLabel.h"
#include "schemadesigner/CardShadow.h"
#include "schemadesigner/FieldBlocks.h"
#include "schemadesigner/FieldMarks.h"
#include "schemadesigner/SchemaCanvasModel.h"
#include "schemadesigner/TableCardModel.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace brevastol {

namespace {

constexpr double cornerRadius = 10;
constexpr double padding = 10;
constexpr double headerHeight = TableCardModel::headerHeight;
constexpr double rowHeight = TableCardModel::rowHeight;
// Room the shadow takes around the card: the lifted shadow's blur and its drop.
constexpr double shadowReach = 18;
// Together with shadowReach this bounds the largest shadow in paint(), with radius 18 and drop 8.
// A larger shadow there needs larger values here, or it would paint outside boundingRect() and
// leave traces when the card moves.
constexpr double shadowDrop = 8;

QString capitalised(const QString &label)
{
    // Only the first letter changes, so "red" becomes "Red"; an empty label is returned untouched.
    return label.isEmpty() ? label : label.left(1).toUpper() + label.mid(1);
}

QFont font(LookFont::TextStyle style)
{
    return LookFont::style(style).qfont();
}

QColor withAlpha(QColor color, double alpha)
{
    // Scales the colour's existing alpha instead of replacing it: an opaque colour with 0.12 ends
    // at 0.12, a half-transparent one at 0.06.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// The name field of the header: Return commits, Escape cancels, and losing the focus
// commits what was typed (once: the card has left editing by then after Return or Escape).
class NameEditor : public QLineEdit {
public:
    explicit NameEditor(TableCardModel &model) : m_model(model)
    {
        setPlaceholderText(QStringLiteral("Name"));
        setFrame(false);
        // Borderless over the tinted header, so the name stays where it was drawn.
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
        // textEdited reports only what the user types, so filling the editor with setText() does
        // not write the draft back.
        connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setDraftName(text); });
        connect(this, &QLineEdit::returnPressed, this, [this] { m_model.commitRename(); });
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            // Escape is handled here and not passed to the base class. Cancelling ends editing
            // first, so the focus loss that follows finds nothing to commit.
            m_model.cancelRenaming();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        // The base class finishes its own focus handling first, since committing makes the card
        // hide this editor and schedule its deletion.
        QLineEdit::focusOutEvent(event);
        m_model.commitRename();
    }

private:
    TableCardModel &m_model;
};

} // namespace

// The model is a child object of the card and is destroyed with it. The card also starts with its
// own copies of the table and its visible fields, so painting needs no lookup in the workspace.
TableCardView::TableCardView(SchemaCanvasModel &canvas, const Table &table, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_canvas(canvas), m_model(new TableCardModel(canvas.workspace(), table.id, this)),
      m_table(table), m_visibleFields(table.visibleFields())
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    // Named after its table, so tools that read the window (accessibility, automation) can tell the cards apart.
    setObjectName(QStringLiteral("tableCard.") + table.name);
    // The callbacks keep their own copy of the id, so they do not depend on m_table, which
    // setTable() replaces. The callback that takes a point has nothing to do here.
    const QString id = table.id;
    m_manipulation = std::make_unique<DirectManipulation>(
        QStringLiteral("schemaCanvas"), [this, id] { m_canvas.selectTable(id); }, [](QPointF) {},
        [this, id] { m_canvas.openTableData(id); }, [this, id](QSizeF translation) { m_canvas.moveCard(id, translation); },
        [this, id] { m_canvas.finishMove(id); });

    m_liftAnimation.setDuration(liftMilliseconds);
    m_liftAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_liftAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setScale(value.toDouble()); });
    m_dimAnimation.setDuration(dimMilliseconds);
    m_dimAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_dimAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_dimAmount = value.toDouble();
        // The amount runs from 0 to 1: at 0 the card is fully opaque, at 1 it has dimmedOpacity.
        // tint() reads the same amount, so the colours are repainted along with the opacity.
        setOpacity(1 - (1 - dimmedOpacity) * m_dimAmount);
        update();
    });
    connect(m_model, &TableCardModel::editingNameChanged, this, &TableCardView::followEditing);
    refreshGeometry();
}

// Defined where DirectManipulation is a complete type, as the unique_ptr that holds it needs for
// deletion.
TableCardView::~TableCardView() = default;

void TableCardView::setTable(const Table &table)
{
    // An unchanged table returns early, so passing the same table again costs no repaint.
    if (m_table == table)
        return;
    // The scene has to hear of a new size before it changes. boundingRect() depends on the number
    // of visible fields, so this call must precede the assignments below.
    prepareGeometryChange();
    m_table = table;
    setObjectName(QStringLiteral("tableCard.") + table.name);
    m_visibleFields = table.visibleFields();
    refreshGeometry();
    update();
}

void TableCardView::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    // Switching compact changes the card's height, so the scene is told before the flag is set.
    prepareGeometryChange();
    m_compact = compact;
    refreshGeometry();
    update();
}

void TableCardView::refreshGeometry()
{
    // Lifting scales the card around its centre, and the centre moves whenever the height changes.
    setTransformOriginPoint(cardRect().center());
    // The editor begins at 28, the same place as the drawn name: 10 of padding, 12 of symbol and a
    // gap of 6. The 40 at the right leaves room for the field count, and 6 above plus a height of
    // 24 centres it in the 36 of the header.
    if (m_nameProxy)
        m_nameProxy->setGeometry(QRectF(padding + 18, 6, SchemaCanvasModel::cardWidth - padding * 2 - 18 - 40, 24));
}

void TableCardView::setLifted(bool lifted)
{
    if (m_lifted == lifted)
        return;
    m_lifted = lifted;
    m_liftAnimation.stop();
    // Starts from the present scale, so a card let go halfway through its lift shrinks back from
    // there without a jump.
    m_liftAnimation.setStartValue(scale());
    // Both ends have to be of the same type for QVariantAnimation to interpolate, which is why the
    // resting scale is written 1.0 and not 1.
    m_liftAnimation.setEndValue(lifted ? liftedScale : 1.0);
    m_liftAnimation.start();
    update();
}

void TableCardView::setDimmed(bool dimmed)
{
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    m_dimAnimation.stop();
    // m_dimAmount holds the progress reached so far, so reversing the dimming continues from the
    // present look.
    m_dimAnimation.setStartValue(m_dimAmount);
    m_dimAnimation.setEndValue(dimmed ? 1.0 : 0.0);
    m_dimAnimation.start();
}

void TableCardView::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
}

void TableCardView::setHighlightedFields(const QSet<QString> &names)
{
    // The names are compared with field names in paint(); a name without a visible field marks
    // nothing.
    if (m_highlightedFields == names)
        return;
    m_highlightedFields = names;
    update();
}

QRectF TableCardView::cardRect() const
{
    return {0, 0, SchemaCanvasModel::cardWidth, TableCardModel::cardHeight(m_visibleFields.size(), m_compact)};
}

QRectF TableCardView::boundingRect() const
{
    // The shadow reaches 18 to the left, right and top, and 18 + 8 = 26 below, as it is drawn
    // lower than the card.
    return cardRect().adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach + shadowDrop);
}

// Clicks and hovering follow the rounded outline, not the bounding rectangle, so the shadow around
// the card does not catch the mouse.
QPainterPath TableCardView::shape() const
{
    QPainterPath outline;
    outline.addRoundedRect(cardRect(), cornerRadius, cornerRadius);
    return outline;
}

// Rows start below the header and its one-unit divider: row 0 at 36 + 1 = 37, row 1 at 63. A
// compact card or an index out of range gives an empty rectangle, which contains no point.
QRectF TableCardView::rowRect(qsizetype index) const
{
    if (m_compact || index < 0 || index >= m_visibleFields.size())
        return {};
    return {0, headerHeight + 1 + rowHeight * double(index), SchemaCanvasModel::cardWidth, rowHeight};
}

QRectF TableCardView::addButtonRect() const
{
    if (m_compact)
        return {};
    // An empty table still occupies one row, matching cardHeight(). With three fields the button
    // begins at 36 + 1 + 78 + 1 = 116 and ends at 146, the bottom of the card.
    const double rows = double(std::max<qsizetype>(m_visibleFields.size(), 1));
    return {0, headerHeight + 1 + rowHeight * rows + 1, SchemaCanvasModel::cardWidth, TableCardModel::addButtonHeight};
}

// Tests from top to bottom and returns an empty hit for the dividers and the "No fields yet" row.
// QRectF counts its edges as inside, so on the line shared by two rows the upper one wins. On a
// compact card the row and button rectangles are empty, which leaves only the header.
TableCardView::Hit TableCardView::hit(const QPointF &at) const
{
    if (!cardRect().contains(at))
        return {};
    if (at.y() < headerHeight)
        return {Part::header, -1};
    if (addButtonRect().contains(at))
        return {Part::addButton, -1};
    for (qsizetype i = 0; i < m_visibleFields.size(); ++i) {
        if (rowRect(i).contains(at))
            return {Part::row, i};
    }
    return {};
}

QColor TableCardView::tint() const
{
    const LookColors colors = LookColors::current();
    // The accent colour stands in when the table has no label or its label has no matching hue.
    QColor color = colors.accent;
    if (const std::optional<LookColors::Hue> hue = colorHue(m_table.colorLabel))
        color = colors.hue(*hue);
    if (m_dimAmount > 0) {
        float h, s, l, a;
        color.getHslF(&h, &s, &l, &a);
        // Dimming pulls the saturation towards dimmedSaturation times its value, in step with the
        // fading opacity; hue and lightness stay as they are.
        color = QColor::fromHslF(h, s * float(1 - (1 - dimmedSaturation) * m_dimAmount), l, a);
    }
    return color;
}

// Paints in layers: shadow, clipped background and header, rows and add button, and last the
// border. The shadow has to come before the clip is set, as it lies outside the card's outline.
void TableCardView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    const LookColors colors = widget ? LookColors::from(widget->palette()) : LookColors::current();
    const QColor accent = tint();
    const QRectF card = cardRect();
    painter->setRenderHint(QPainter::Antialiasing);

    struct Shadow {
        double opacity, radius, drop;
    };
    // Lifted wins over chosen, so a selected card being dragged shows the larger shadow.
    const Shadow shadow = m_lifted ? Shadow{0.34, 18, 8} : m_chosen ? Shadow{0.22, 10, 2} : Shadow{0.12, 5, 2};
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1;
    // A dark window needs a stronger shadow to show at all.
    const double strength = colors.isDark ? 1.6 : 1;
    // The image starts one radius up and left of the card and is then moved down by the drop, so
    // for a lifted card its top is at -18 + 8 = -10. In a dark window 0.34 becomes 0.544, and the
    // cap at 1 guards against larger products.
    painter->drawImage(QPointF(-shadow.radius, -shadow.radius + shadow.drop),
                       CardShadow::image(card.size(), cornerRadius, shadow.radius,
                                         std::min(1.0, shadow.opacity * strength), ratio));

    QPainterPath outline;
    outline.addRoundedRect(card, cornerRadius, cornerRadius);
    // The clip keeps header tint, row highlights and dividers inside the rounded corners.
    // restore() below removes it again before the border is drawn.
    painter->save();
    painter->setClipPath(outline);
    painter->fillRect(card, colors.windowBackground);

    // Header.
    const QRectF header(0, 0, card.width(), headerHeight);
    painter->fillRect(header, withAlpha(accent, 0.12));
    const QFont captionFont = font(LookFont::TextStyle::caption);
    const double symbolSide = 12;
    SymbolImage::paint(*painter, QRectF(padding, (headerHeight - symbolSide) / 2, symbolSide, symbolSide),
                       QStringLiteral("tablecells.fill"), accent);
    const QFont countFont = font(LookFont::TextStyle::caption2);
    const QString count = TableCardModel::fieldCountText(m_visibleFields.size(), m_compact);
    // The count is measured first because the name gets only the width left of it, less a gap of
    // 6.
    const double countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    painter->setFont(countFont);
    painter->setPen(colors.tertiaryLabel);
    const QRectF countRect(card.width() - padding - countWidth, 0, countWidth, headerHeight);
    painter->drawText(countRect, Qt::AlignRight | Qt::AlignVCenter, count);
    // While the name is edited the transparent line edit sits here, and a drawn name would show
    // through it.
    if (!m_model->isEditingName()) {
        const QFont nameFont = font(LookFont::TextStyle::headline);
        const double nameLeft = padding + symbolSide + 6;
        const double nameWidth = countRect.left() - 6 - nameLeft;
        painter->setFont(nameFont);
        painter->setPen(colors.label);
        painter->drawText(QRectF(nameLeft, 0, nameWidth, headerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(nameFont).elidedText(m_table.name, Qt::ElideRight, nameWidth));
    }

    if (!m_compact) {
        const QColor divider = colors.separator;
        painter->fillRect(QRectF(0, headerHeight, card.width(), 1), divider);
        const QFont rowFont = font(LookFont::TextStyle::callout);
        if (m_visibleFields.isEmpty()) {
            painter->setFont(captionFont);
            painter->setPen(colors.tertiaryLabel);
            painter->drawText(QRectF(padding, headerHeight + 1, card.width() - 2 * padding, rowHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("No fields yet"));
        }
        for (qsizetype i = 0; i < m_visibleFields.size(); ++i) {
            const Field &field = m_visibleFields.at(i);
            const QRectF row = rowRect(i);
            // The highlight lies beneath the hover and press fills, so a highlighted row under the
            // pointer shows both tints added together.
            if (m_highlightedFields.contains(field.name))
                painter->fillRect(row, withAlpha(accent, 0.22));
            // The pressed look needs the pointer to be still on the pressed row. Dragging off
            // removes it, which matches mouseReleaseEvent(), where nothing happens in that case.
            if (m_pressed.part == Part::row && m_pressed.row == i && m_hovered.part == Part::row && m_hovered.row == i)
                painter->fillRect(row, withAlpha(accent, 0.34));
            else if (m_hovered.part == Part::row && m_hovered.row == i)
                painter->fillRect(row, withAlpha(accent, 0.16));

            double x = padding;
            SymbolImage::paint(*painter, QRectF(x + 2, row.center().y() - 5, 10, 10), field.type.symbol(),
                               colors.secondaryLabel);
            // The type symbol is 10 wide in a slot of 14, and 6 more separate it from the name, so
            // names start at 10 + 14 + 6 = 30 whatever the type.
            x += 14 + 6;
            const QFont abbreviationFont = countFont;
            const QString abbreviation = TableCardModel::typeAbbreviation(field.type);
            const double abbreviationWidth = QFontMetricsF(abbreviationFont).horizontalAdvance(abbreviation);
            // From here the row is laid out from right to left: the abbreviation, then the marks,
            // and the name gets what remains.
            double right = card.width() - padding - abbreviationWidth;
            painter->setFont(abbreviationFont);
            painter->setPen(colors.tertiaryLabel);
            painter->drawText(QRectF(right, row.top(), abbreviationWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                              abbreviation);
            const QList<FieldMarks::Mark> marks = FieldMarks::marks(field);
            right -= 6;
            // Going backwards puts the last mark nearest the abbreviation, so the marks read in
            // list order from left to right. hoverMoveEvent() repeats this walk to find the mark
            // under the pointer, so the gaps must agree in both places.
            for (qsizetype m = marks.size() - 1; m >= 0; --m) {
                right -= FieldMarks::symbolSize;
                SymbolImage::paint(*painter,
                                   QRectF(right, row.center().y() - FieldMarks::symbolSize / 2, FieldMarks::symbolSize,
                                          FieldMarks::symbolSize),
                                   marks.at(m).symbol, colors.tertiaryLabel);
                right -= m > 0 ? FieldMarks::spacing : 0;
            }
            if (!marks.isEmpty())
                right -= 6;
            // Many marks or a wide abbreviation could use up the row; the width then stays at 0
            // instead of turning negative.
            const double nameWidth = std::max(0.0, right - 4 - x);
            painter->setFont(rowFont);
            painter->setPen(colors.label);
            painter->drawText(QRectF(x, row.top(), nameWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetricsF(rowFont).elidedText(field.name, Qt::ElideRight, nameWidth));
        }
        const QRectF button = addButtonRect();
        // This line fills the unit that addButtonRect() leaves between the last row and the
        // button.
        painter->fillRect(QRectF(0, button.top() - 1, card.width(), 1), divider);
        const bool buttonDown = m_pressed.part == Part::addButton && m_hovered.part == Part::addButton;
        const QColor buttonColor = buttonDown ? colors.label : colors.secondaryLabel;
        const double plusSide = 11;
        SymbolImage::paint(*painter, QRectF(padding, button.center().y() - plusSide / 2, plusSide, plusSide),
                           QStringLiteral("plus.circle.fill"), buttonColor);
        painter->setFont(captionFont);
        painter->setPen(buttonColor);
        painter->drawText(QRectF(padding + plusSide + 5, button.top(), card.width() - 2 * padding, button.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Add field"));
    }
    painter->restore();

    const double border = m_chosen ? 2 : 1;
    painter->setPen(QPen(m_chosen ? accent : withAlpha(colors.secondaryLabel, 0.35), border));
    painter->setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the outline is inset by half the border width to keep the
    // stroke within the card. For a chosen card that is 1, with the corner radius going from 10 to
    // 9.
    painter->drawRoundedRect(card.adjusted(border / 2, border / 2, -border / 2, -border / 2), cornerRadius - border / 2,
                             cornerRadius - border / 2);
}

void TableCardView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = hit(event->pos());
    // An ignored press goes on to what lies beneath the card, and the card then receives no move
    // or release for it.
    if (m_pressed.part == Part::none) {
        event->ignore();
        return;
    }
    if (m_pressed.part == Part::header)
        m_manipulation->pointerPressed(event->scenePos());
    // Hover is set along with the press, because paint() shows the pressed look only when both
    // name the same part.
    m_hovered = m_pressed;
    update();
    event->accept();
}

void TableCardView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // A press on the header belongs to the drag until the release, wherever the pointer goes, so
    // hover is not followed meanwhile.
    if (m_pressed.part == Part::header) {
        m_manipulation->pointerMoved(event->scenePos());
        return;
    }
    const Hit now = hit(event->pos());
    if (now.part != m_hovered.part || now.row != m_hovered.row) {
        m_hovered = now;
        update();
    }
}

void TableCardView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The press is taken and cleared first, so the card is back in its resting state before a
    // command runs.
    const Hit pressed = std::exchange(m_pressed, Hit{});
    update();
    if (pressed.part == Part::header) {
        m_manipulation->pointerReleased(qint64(event->timestamp()));
        return;
    }
    const Hit released = hit(event->pos());
    // Works like a button: the command runs only if the release is on the same part and row as the
    // press, so sliding off cancels it.
    if (released.part != pressed.part || released.row != pressed.row)
        return;
    // The command may take this card away (a change of the table rebuilds nothing, but a
    // deleted table's card goes), so nothing of the card is touched after it.
    if (pressed.part == Part::row && pressed.row < m_visibleFields.size())
        m_model->editField(m_visibleFields.at(pressed.row));
    else if (pressed.part == Part::addButton)
        m_model->addField();
}

void TableCardView::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const Hit now = hit(event->pos());
    if (now.part != m_hovered.part || now.row != m_hovered.row) {
        m_hovered = now;
        update();
    }
    QString tip;
    if (now.part == Part::row) {
        const Field &field = m_visibleFields.at(now.row);
        tip = QStringLiteral("Open \u201c") + field.name + QStringLiteral("\u201d");
        // Over a mark its own meaning.
        const QList<FieldMarks::Mark> marks = FieldMarks::marks(field);
        const QString abbreviation = TableCardModel::typeAbbreviation(field.type);
        // Starts at the right edge of the last mark, computed as in paint(): card width less
        // padding, abbreviation and a gap of 6.
        double right = cardRect().width() - padding
                       - QFontMetricsF(font(LookFont::TextStyle::caption2)).horizontalAdvance(abbreviation) - 6;
        for (qsizetype m = marks.size() - 1; m >= 0; --m) {
            const double left = right - FieldMarks::symbolSize;
            // The zone is widened by 1 on each side, which makes the small symbols easier to meet.
            if (event->pos().x() >= left - 1 && event->pos().x() <= right + 1)
                tip = marks.at(m).help;
            right = left - FieldMarks::spacing;
        }
    }
    // The tip is set only when it differs; away from the rows it is empty, which clears the
    // previous one.
    if (toolTip() != tip)
        setToolTip(tip);
}

void TableCardView::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = {};
    update();
}

// Builds the menu for the header and the add button. The entries call the model instead of the
// card and name it as their context object, so Qt drops the connections if the card and its model
// are deleted while the menu exists.
QMenu *TableCardView::makeTableMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    TableCardModel *model = m_model;
    QPointer<TableCardModel> guard(model);
    menu->addAction(QStringLiteral("Add Field"), model, [model] { model->addField(); });
    QMenu *several = menu->addMenu(QStringLiteral("Add Several"));
    for (const FieldBlocks::Block &block : FieldBlocks::blocks()) {
        // The block is captured by value, since the loop's reference would not be valid when the
        // entry is chosen later.
        QAction *entry = several->addAction(SymbolImage::icon(block.symbol), FieldBlocks::menuTitle(block), model,
                                            [model, block] { model->addBlock(block); });
        entry->setObjectName(block.name);
    }
    menu->addAction(QStringLiteral("Rename Table\u2026"), model, [model] { model->startRenaming(); });
    menu->addAction(QStringLiteral("Show Data"), model, [model] { model->showData(); });
    menu->addSeparator();
    QMenu *colors = menu->addMenu(QStringLiteral("Color"));
    colors->addAction(QStringLiteral("None"), model, [model] { model->setColor(std::nullopt); });
    const LookColors look = LookColors::current();
    for (const QString &label : colorLabels()) {
        // A label without a matching hue is still listed, with an invalid colour passed for its
        // icon.
        const std::optional<LookColors::Hue> hue = colorHue(label);
        colors->addAction(SymbolImage::icon(QStringLiteral("circle.fill"), hue ? look.hue(*hue) : QColor()),
                          capitalised(label), model, [model, label] { model->setColor(label); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete Table"), model, [model] { model->deleteTable(); });
    return menu;
}

QMenu *TableCardView::makeFieldMenu(const Field &field, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    TableCardModel *model = m_model;
    // The entry keeps a copy of the field, so it remains usable if setTable() replaces the card's
    // list while the menu is open. The model then goes by the field's id.
    menu->addAction(QStringLiteral("Edit Field\u2026"), model, [model, field] { model->editField(field); });
    menu->addAction(QStringLiteral("Show Data"), model, [model] { model->showData(); });
    menu->addSeparator();
    QAction *remove = menu->addAction(QStringLiteral("Remove Field"), model, [model, field] { model->removeField(field); });
    // Greyed out when this is the last visible field, by the same test that removeField() applies
    // again.
    remove->setEnabled(model->canRemoveField());
    return menu;
}

void TableCardView::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    const Hit at = hit(event->pos());
    QWidget *parent = event->widget();
    QMenu *menu = nullptr;
    if (at.part == Part::header || at.part == Part::addButton)
        menu = makeTableMenu(parent);
    else if (at.part == Part::row)
        menu = makeFieldMenu(m_visibleFields.at(at.row), parent);
    // A click on a divider or the placeholder row has no menu, and the ignored event can be
    // handled elsewhere.
    if (!menu) {
        event->ignore();
        return;
    }
    event->accept();
    // popup() returns at once and leaves the menu open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->screenPos());
}

QLineEdit *TableCardView::nameEditor() const
{
    return m_nameEditor;
}

// Runs whenever the model enters or leaves name editing, and creates or removes the editor to
// match. The final update() repaints the header, which draws the name only while no editor covers
// it.
void TableCardView::followEditing()
{
    if (m_model->isEditingName()) {
        auto *editor = new NameEditor(*m_model);
        editor->setFont(font(LookFont::TextStyle::headline));
        editor->setText(m_model->draftName());
        editor->selectAll();
        m_nameEditor = editor;
        m_nameProxy = new QGraphicsProxyWidget(this);
        m_nameProxy->setAttribute(Qt::WA_TranslucentBackground);
        // The proxy takes ownership of the editor, so deleting the proxy later deletes both.
        m_nameProxy->setWidget(editor);
        refreshGeometry();
        // The proxy needs the scene's focus and the editor the widget's focus, so that typing goes
        // into the selected name straight away.
        m_nameProxy->setFocus();
        editor->setFocus();
    } else if (m_nameProxy) {
        // Taken away after the current event: Return and focus loss arrive from inside it.
        QGraphicsProxyWidget *proxy = std::exchange(m_nameProxy, nullptr);
        m_nameEditor = nullptr;
        // Hiding can itself cause a focus loss. By now the model has left editing and both members
        // are null, so the commitRename() this triggers does nothing more.
        proxy->hide();
        proxy->deleteLater();
    }
    update();
}

} // namespace brevastol

#include "moc_TableCardView.cpp"
