/*
 * Keeps a small progress panel alive while a job holds the main thread. The first paint builds the
 * panel's widgets, and later paints refill them from the new state. Each paint then runs the event
 * queue under a filter that lets input through to the panel, which is how a click on its button
 * reaches the stored cancel action. That run can take the panel away, so the panel is held by a
 * guarded pointer and checked again before it is redrawn. After tearDown the next paint builds a
 * new panel.
 */
#include "Forms/Views/FormWindows/ProgressPanelWindow.h"

#include "Kit/LookColors.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>

namespace brevastol {

namespace {

// The bar drawn while progress can be measured: a faint track and an accent fill.
class GradientBar : public QWidget {
public:
    using QWidget::QWidget;

    void setFraction(double fraction)
    {
        // Out-of-range values are pulled in, so 1.2 becomes 1.0 and the fill cannot run past the
        // track.
        m_fraction = std::clamp(fraction, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const LookColors colors = LookColors::from(palette());
        const QRectF bounds = rect();
        // Half the height makes the ends full half circles: a bar 10 high gets a radius of 5.
        const double radius = bounds.height() / 2;
        QPainterPath track;
        track.addRoundedRect(bounds, radius, radius);
        painter.setClipRect(bounds);
        QLinearGradient trackFill(bounds.topLeft(), bounds.bottomLeft());
        QColor faint = colors.quaternaryLabel;
        faint.setAlphaF(0.28);
        trackFill.setColorAt(0, faint);
        faint.setAlphaF(0.16);
        trackFill.setColorAt(1, faint);
        painter.fillPath(track, trackFill);

        const double filled = bounds.width() * m_fraction;
        // A sliver of one pixel or less is left out: at a width of 420, a fraction of 0.002 gives
        // 0.84 and shows the bare track, while 0.5 fills 210.
        if (filled <= 1)
            return;
        QPainterPath fill;
        fill.addRoundedRect(QRectF(bounds.left(), bounds.top(), filled, bounds.height()), radius, radius);
        // The gradient spans the whole bar and not just the filled part, so the full accent colour
        // is reached only as the fill nears the right end.
        QLinearGradient accentFill(bounds.topLeft(), bounds.topRight());
        const QColor accent = colors.accent;
        // Each channel moves 18% of its way to white: 0.5 becomes 0.59, and 1.0 stays as it is.
        const QColor lighter = QColor::fromRgbF(accent.redF() + (1 - accent.redF()) * 0.18,
                                                accent.greenF() + (1 - accent.greenF()) * 0.18,
                                                accent.blueF() + (1 - accent.blueF()) * 0.18);
        accentFill.setColorAt(0, lighter);
        accentFill.setColorAt(1, accent);
        painter.fillPath(fill, accentFill);
    }

private:
    double m_fraction = 0;
};

// The caller passes only the horizontal alignment, as vertical centring is added here. The parent
// owns the label.
QLabel *label(QWidget *parent, const QRect &frame, int pixelSize, QFont::Weight weight, const QColor &color,
              Qt::Alignment alignment)
{
    auto *made = new QLabel(parent);
    made->setGeometry(frame);
    QFont font = made->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    made->setFont(font);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, color);
    made->setPalette(palette);
    made->setAlignment(alignment | Qt::AlignVCenter);
    made->setTextFormat(Qt::PlainText);
    return made;
}

// A text cut at its tail to the label's width.
void setElided(QLabel *target, const QString &text)
{
    target->setText(target->fontMetrics().elidedText(text, Qt::ElideRight, target->width()));
    // The full text becomes the tooltip only when the label had to cut it; otherwise an earlier
    // tooltip is cleared.
    target->setToolTip(target->text() == text ? QString() : text);
}

} // namespace

// The top-level window with direct pointers to its child widgets, which Qt deletes along with it.
// The pointers are filled in by build; cancel stays null when the panel has no button.
class ProgressPanelWindow::Panel : public QWidget {
public:
    explicit Panel(int height)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setFixedSize(panelWidth, height);
    }

    QLabel *title = nullptr;
    QLabel *percent = nullptr;
    QLabel *detail = nullptr;
    QLabel *remaining = nullptr;
    QProgressBar *stripe = nullptr;
    GradientBar *bar = nullptr;
    QPushButton *cancel = nullptr;
};

ProgressPanelWindow::ProgressPanelWindow() = default;

ProgressPanelWindow::Panel *ProgressPanelWindow::shown() const
{
    // The cast holds because build, the one place that sets m_panel, stores a Panel there. The
    // result is null while no panel exists.
    return static_cast<Panel *>(m_panel.data());
}

ProgressPanelWindow::~ProgressPanelWindow()
{
    tearDown();
}

// The action is looked up at the moment of the click, so it may be set or replaced while the panel
// is already up.
void ProgressPanelWindow::setCancelAction(std::function<void()> action)
{
    m_cancel = std::move(action);
}

void ProgressPanelWindow::build(bool withButton, const QString &cancelTitle)
{
    // The layout is counted from the panel's bottom edge, as its frames are given.
    const int height = withButton ? heightWithButton : heightWithoutButton;
    auto *panel = new Panel(height);
    const LookColors colors = LookColors::from(panel->palette());
    // Turns a distance from the bottom into Qt's distance from the top. The title's y of height -
    // 42 with a height of 18 gives a top of 42 - 18 = 24 in both panel sizes, while the button's
    // fixed y of 12 keeps it at the bottom edge.
    const auto fromBottom = [height](int x, int y, int w, int h) { return QRect(x, height - y - h, w, h); };

    panel->title = label(panel, fromBottom(20, height - 42, 330, 18), 13, QFont::DemiBold, colors.label, Qt::AlignLeft);
    // The desktop's sans-serif faces draw their digits all of one width, so the number
    // does not jitter as it counts.
    panel->percent = label(panel, fromBottom(354, height - 48, 86, 26), 22, QFont::Medium, colors.secondaryLabel,
                           Qt::AlignRight);
    panel->stripe = new QProgressBar(panel);
    panel->stripe->setGeometry(fromBottom(20, height - 84, 420, 12));
    panel->stripe->setTextVisible(false);
    // An empty range puts the bar into Qt's busy state, with no measured value.
    panel->stripe->setRange(0, 0);
    panel->bar = new GradientBar(panel);
    panel->bar->setGeometry(fromBottom(20, height - 86, 420, 10));
    panel->bar->hide();
    panel->detail = label(panel, fromBottom(20, height - 60, 330, 15), 11, QFont::Normal, colors.secondaryLabel,
                          Qt::AlignLeft);
    panel->remaining = label(panel, fromBottom(20, height - 104, 420, 15), 11, QFont::Normal, colors.tertiaryLabel,
                             Qt::AlignRight);
    if (withButton) {
        panel->cancel = new QPushButton(cancelTitle, panel);
        panel->cancel->setFocusPolicy(Qt::NoFocus);
        const QSize fitted = panel->cancel->sizeHint();
        // The button is as wide as its title needs and ends at x = 440, level with the right end
        // of the bar: a width of 90 puts its left edge at 350.
        panel->cancel->setGeometry(fromBottom(panelWidth - 20 - fitted.width(), 12, fitted.width(), fitted.height()));
        QObject::connect(panel->cancel, &QPushButton::clicked, panel, [this] {
            if (m_cancel)
                m_cancel();
        });
    }

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        panel->move(screen->availableGeometry().center() - panel->rect().center());
    m_panel = panel;
    panel->show();
}

void ProgressPanelWindow::paint(const ProgressPanelState &state)
{
    // Without a windowed application there is nothing to show the panel on.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Only the state that builds the panel decides whether there is a button and what it says; a
    // cancelTitle in later states has no effect on a panel already up.
    if (!m_panel)
        build(state.cancelTitle.has_value(), state.cancelTitle.value_or(QString()));
    Panel *panel = shown();
    setElided(panel->title, state.title);
    setElided(panel->detail, state.detail);
    panel->percent->setText(state.percentText);
    panel->remaining->setText(state.remainingText);
    if (state.fraction) {
        panel->stripe->hide();
        panel->bar->show();
        panel->bar->setFraction(*state.fraction);
    } else {
        panel->bar->hide();
        panel->stripe->show();
    }
    // The cancel action may call tearDown during this call, hence the fresh check of m_panel
    // below. The local panel pointer must not be used after it.
    pumpInput();
    if (m_panel)
        m_panel->repaint();
}

void ProgressPanelWindow::pumpInput()
{
    // Input for every other window is dropped while the work runs, so that nothing the
    // user did meanwhile happens later in the middle of something else.
    class Filter : public QObject {
    public:
        explicit Filter(QWidget *panel) : m_panel(panel) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
                // Returning true swallows the event. Types not listed, such as painting and
                // timers, pass through for every window.
                return !belongsToPanel(watched);
            default:
                return false;
            }
        }

    private:
        bool belongsToPanel(QObject *watched) const
        {
            if (!m_panel)
                return false;
            // Qt delivers native input to the QWindow first and from there to a widget, so both
            // kinds of receiver must be recognised or the panel's own clicks would be lost on the
            // way.
            if (auto *widget = qobject_cast<QWidget *>(watched))
                return widget->window() == m_panel;
            if (auto *window = qobject_cast<QWindow *>(watched))
                return m_panel->windowHandle() == window;
            return false;
        }
        QPointer<QWidget> m_panel;
    };
    Filter filter(m_panel);
    QCoreApplication::instance()->installEventFilter(&filter);
    // This runs timers and posted events too, so other code of the application can run in the
    // middle of a paint.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&filter);
}

void ProgressPanelWindow::tearDown()
{
    if (!m_panel)
        return;
    QWidget *panel = m_panel;
    // Forgotten before it is hidden, so whatever runs from here on sees no panel and a repeated
    // call returns early.
    m_panel.clear();
    panel->hide();
    // Not at once: the panel may be tearing down from inside its own button's click.
    panel->deleteLater();
}

} // namespace brevastol
