/*
 * Draws a vertical list of clickable script rows and runs a row's callback when it is clicked. The
 * list hands each row's data to the button at the same position, and the button copies it into
 * child labels that let the mouse through, so the button alone handles the click. The badge's pill
 * and the focus or press tint are painted by the button itself, beneath those labels. Colours and
 * pixmaps are worked out from the current palette and font, so a change of either fills the labels
 * again from the stored row.
 */
#include "inspector/ScriptRowList.h"

#include "Kit/Views/SymbolImage.h"
#include "inspector/InspectorLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Mouse events pass through to the button, so a click on the text counts as a click on the row.
// Plain text keeps a heading or detail that contains "<" from being read as rich text.
QLabel *passive(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void colour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    // Inside a button a label draws in the button's text role.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    label->setPalette(palette);
}

// The pixmap is made for the widget's device pixel ratio at the time of the call and does not
// follow later palette changes by itself, which is why showRow builds it again.
QPixmap symbol(const QWidget &widget, const QString &name, int size, const QColor &colour)
{
    return QPixmap::fromImage(
        SymbolImage::image(name, QSize(size, size), colour, widget.devicePixelRatioF(), FontWeight::regular));
}

} // namespace

ScriptRowButton::ScriptRowButton(QWidget *parent) : QAbstractButton(parent)
{
    // Focus comes by the Tab key and not by a click, so clicking a row does not leave the focus
    // tint behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(7);
    m_status = passive(new QLabel(this));
    row->addWidget(m_status, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(5);
    m_symbol = passive(new QLabel(this));
    m_heading = passive(new QLabel(this));
    m_badge = passive(new QLabel(this));
    // These margins belong to the label's geometry, which paintEvent uses for the pill, so they
    // are the space between the text and the pill's edge.
    m_badge->setContentsMargins(4, 1, 4, 1);
    headingRow->addWidget(m_symbol);
    headingRow->addWidget(m_heading);
    headingRow->addWidget(m_badge);
    headingRow->addStretch(1);
    lines->addLayout(headingRow);
    m_detail = passive(new QLabel(this));
    m_detail->setWordWrap(true);
    lines->addWidget(m_detail);
    row->addLayout(lines, 1);
    m_chevron = passive(new QLabel(this));
    row->addWidget(m_chevron, 0, Qt::AlignTop);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_row.open)
            m_row.open();
    });
    // Needs all the labels above to exist. Until setRow is called it shows the default row:
    // outline braces, no badge and no text.
    showRow();
}

void ScriptRowButton::setRow(Row row)
{
    m_row = std::move(row);
    showRow();
}

QSize ScriptRowButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize ScriptRowButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void ScriptRowButton::showRow()
{
    const QColor tertiary = InspectorLook::tertiary(*this);
    const int iconSize = QFontMetrics(InspectorLook::font(*this, 14)).height();
    m_status->setPixmap(m_row.hasCode
                            ? symbol(*this, QStringLiteral("curlybraces.square.fill"), iconSize, InspectorLook::accent(*this))
                            : symbol(*this, QStringLiteral("curlybraces.square"), iconSize, tertiary));
    // A hidden label takes no room in the layout, so the heading moves left when there is no
    // symbol. The same holds for the badge.
    m_symbol->setVisible(!m_row.headingSymbol.isEmpty());
    if (!m_row.headingSymbol.isEmpty())
        m_symbol->setPixmap(symbol(*this, m_row.headingSymbol, iconSize - 2, palette().color(QPalette::WindowText)));
    m_heading->setFont(InspectorLook::monospacedFont(*this, 12));
    m_heading->setText(m_row.heading);
    m_badge->setFont(InspectorLook::font(*this, 10));
    m_badge->setText(m_row.badge);
    m_badge->setVisible(!m_row.badge.isEmpty());
    m_detail->setFont(InspectorLook::font(*this, 10.5));
    colour(m_detail, InspectorLook::secondary(*this));
    m_detail->setText(m_row.detail);
    m_chevron->setPixmap(symbol(*this, QStringLiteral("chevron.right"), 9, tertiary));
    setAccessibleName(m_row.heading);
    updateGeometry();
}

void ScriptRowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Child widgets paint after their parent, so the pill lies behind the badge text. A radius of
    // half the height makes the ends fully round.
    if (m_badge->isVisible()) {
        const QRectF badge = QRectF(m_badge->geometry());
        painter.setPen(Qt::NoPen);
        painter.setBrush(InspectorLook::quaternaryFill(*this, 1));
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    }
    if (hasFocus() || isDown()) {
        QColor fill = InspectorLook::accent(*this);
        // A pressed row is tinted more strongly than one that only has the focus, and pressed wins
        // when both hold.
        fill.setAlphaF(isDown() ? 0.18f : 0.10f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
}

void ScriptRowButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        showRow();
}

ScriptRowList::ScriptRowList(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
}

void ScriptRowList::setRows(QList<ScriptRowButton::Row> rows)
{
    // Going from three rows to three keeps the buttons and with them the keyboard focus; going
    // from three to four replaces all of them, and pointers taken from buttons() before that must
    // not be used any more.
    if (rows.size() != m_buttons.size()) {
        for (ScriptRowButton *button : std::as_const(m_buttons)) {
            button->hide();
            // Deletion waits for the event loop, because a row's own click may have led here and
            // its button must outlive that signal. Hiding it takes it off the screen at once.
            button->deleteLater();
        }
        m_buttons.clear();
        for (qsizetype index = 0; index < rows.size(); ++index) {
            auto *button = new ScriptRowButton(this);
            m_layout->addWidget(button);
            m_buttons.append(button);
        }
    }
    for (qsizetype index = 0; index < rows.size(); ++index)
        m_buttons.at(index)->setRow(std::move(rows[index]));
}

} // namespace brevastol

#include "moc_ScriptRowList.cpp"
