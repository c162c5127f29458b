#include "Forms/Views/RecordField/RecordFieldDropdown.h"

#include "Kit/LookColors.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Keeps the keyboard focus where it is: in the search field the user types into.
void takeNoFocus(QWidget *widget)
{
    widget->setFocusPolicy(Qt::NoFocus);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->setFocusPolicy(Qt::NoFocus);
}

// The rounded sheet of the dropdown, with its content in a frameless scroller.
class DropdownPanel : public QWidget {
public:
    explicit DropdownPanel(QWidget *window) : QWidget(window)
    {
        setAttribute(Qt::WA_NoMousePropagation);
        m_scroller = new QScrollArea(this);
        m_scroller->setFrameShape(QFrame::NoFrame);
        m_scroller->setWidgetResizable(true);
        m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroller->viewport()->setAutoFillBackground(false);
        m_scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto *box = new QVBoxLayout(this);
        // The border stays visible around the rows.
        box->setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
        box->addWidget(m_scroller);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 70));
        setGraphicsEffect(shadow);
        takeNoFocus(this);
    }

    // The content's height at the panel's inner width, border included.
    int fittingHeight(QWidget *content, int width) const
    {
        const int inner = width - 2 * borderWidth;
        const int height = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
        return height + 2 * borderWidth;
    }

    void setContent(QWidget *content)
    {
        if (QWidget *old = m_scroller->takeWidget()) {
            // It may be the row whose click is being handled.
            old->hide();
            old->deleteLater();
        }
        content->setAutoFillBackground(false);
        m_scroller->setWidget(content);
        takeNoFocus(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double half = borderWidth / 2.0;
        const QRectF shape = QRectF(rect()).adjusted(half, half, -half, -half);
        painter.setPen(QPen(colors.separator, borderWidth));
        painter.setBrush(colors.windowBackground);
        painter.drawRoundedRect(shape, RecordFieldDropdown::cornerRadius - half, RecordFieldDropdown::cornerRadius - half);
    }

private:
    static constexpr int borderWidth = 1;
    QScrollArea *m_scroller = nullptr;
};

} // namespace

RecordFieldDropdown::~RecordFieldDropdown()
{
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
}

void RecordFieldDropdown::hide()
{
    if (m_panel)
        m_panel->hide();
}

void RecordFieldDropdown::update(QWidget *anchor, bool isOpen, int width, QWidget *content)
{
    QWidget *window = anchor && anchor->isVisible() ? anchor->window() : nullptr;
    if (!isOpen || !window) {
        delete content;
        hide();
        return;
    }
    if (!m_panel)
        m_panel = new DropdownPanel(window);
    auto *panel = static_cast<DropdownPanel *>(m_panel.data());
    if (panel->parentWidget() != window)
        panel->setParent(window);
    const int wanted = std::min(panel->fittingHeight(content, width), maximumHeight);
    panel->setContent(content);

    // Under the field, unless there is more room above it than the panel finds below.
    const QRect field(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    const int roomBelow = window->height() - (field.bottom() + 1) - gap;
    const int roomAbove = field.top() - gap;
    const bool opensAbove = wanted > roomBelow && roomAbove > roomBelow;
    const int height = std::max(0, std::min(wanted, opensAbove ? roomAbove : roomBelow));
    const int y = opensAbove ? field.top() - gap - height : field.bottom() + 1 + gap;
    // A panel wider than the room to the field's right moves left as far as it needs.
    const int x = std::max(0, std::min(field.left(), window->width() - width));
    panel->setGeometry(x, y, width, height);
    panel->raise();
    panel->show();
}

} // namespace brevastol
