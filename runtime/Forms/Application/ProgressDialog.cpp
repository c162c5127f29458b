/*
 * Keeps the title, detail, value and maximum of a running task and turns them into snapshots for a
 * panel. show resets the values and the timing, set changes one value by key, and both end in
 * paint, which decides whether the moment calls for drawing. Drawing goes through state, which
 * works out the fraction, the percentage and the time left. The panel reports back only through a
 * cancel action that sets a flag.
 */
#include "Forms/Application/ProgressDialog.h"

#include "Forms/Application/MonotonicClock.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

std::optional<double> numberOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QString> textOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

} // namespace

ProgressDialog::ProgressDialog() : m_clock(monotonicSeconds) {}

ProgressDialog::~ProgressDialog()
{
    // The panel is shared and may outlive this object, while its cancel action captures this.
    if (m_panel)
        m_panel->setCancelAction({});
}

void ProgressDialog::setPanel(std::shared_ptr<ProgressPanel> panel)
{
    if (m_panel == panel)
        return;
    if (m_panel) {
        m_panel->tearDown();
        m_panel->setCancelAction({});
    }
    m_panel = std::move(panel);
    if (m_panel)
        m_panel->setCancelAction([this] { m_wasCancelled = true; });
    // Forced past the throttle, yet paint still holds back while the "showAfter" delay runs.
    if (m_isOpen)
        paint(true);
}

void ProgressDialog::setClock(Clock clock)
{
    // The start moment and the end of the delay are readings of the clock in use at show, so a
    // clock with another zero point belongs before it.
    m_clock = std::move(clock);
}

void ProgressDialog::show(const QString &title, const QVariantMap &options)
{
    m_titleText = title;
    m_detailText.clear();
    m_value = 0;
    m_maximum = numberOf(options.value(QStringLiteral("maximum")));
    m_cancelTitle = textOf(options.value(QStringLiteral("cancelTitle")));
    m_detailText = textOf(options.value(QStringLiteral("detail"))).value_or(QString());
    m_wasCancelled = false;
    const double now = m_clock();
    m_startedAt = now;
    // With no last paint, the first paint after the delay is not throttled, even an unforced one.
    m_lastPaint.reset();
    const double delay = numberOf(options.value(QStringLiteral("showAfter"))).value_or(0);
    // Written so that a delay that is no number at all counts as none.
    m_showAt = now + (delay > 0 ? delay : 0);
    // A new show starts on a fresh panel, sized for its own button choice.
    if (m_isOpen)
        tearDownPanel();
    m_isOpen = true;
    paint(true);
}

void ProgressDialog::set(const QString &key, const QVariant &value)
{
    if (!m_isOpen)
        return;
    if (key == QLatin1String("value")) {
        if (const auto number = numberOf(value))
            m_value = *number;
        // Reaching the end is always drawn.
        paint(m_maximum && !(m_value < *m_maximum));
    } else if (key == QLatin1String("maximum")) {
        // Anything but a number clears the maximum, and state then leaves out fraction, percentage
        // and time left.
        m_maximum = numberOf(value);
        paint(true);
    } else if (key == QLatin1String("text") || key == QLatin1String("detail")) {
        if (const auto text = textOf(value))
            (key == QLatin1String("text") ? m_titleText : m_detailText) = *text;
        paint(false);
    }
}

QVariant ProgressDialog::read(const QString &key) const
{
    if (key == QLatin1String("value"))
        return m_value;
    if (key == QLatin1String("maximum"))
        return m_maximum ? QVariant(*m_maximum) : QVariant();
    if (key == QLatin1String("text"))
        return m_titleText;
    if (key == QLatin1String("detail"))
        return m_detailText;
    if (key == QLatin1String("wasCancelled"))
        return m_wasCancelled;
    return {};
}

void ProgressDialog::close()
{
    if (!m_isOpen)
        return;
    // The title, values and cancel flag stay readable until the next show resets them.
    m_isOpen = false;
    tearDownPanel();
}

std::optional<QString> ProgressDialog::remainingText(double elapsed, double fraction)
{
    // The negated comparisons also turn away NaN, which fails every comparison.
    if (!(elapsed >= 3) || !(fraction >= 0.05) || !(fraction < 1))
        return std::nullopt;
    // Assumes a steady pace: 10 seconds at 0.25 done make 40 in total, so 30 are left.
    const double remaining = elapsed / fraction - elapsed;
    if (remaining < 1)
        return std::nullopt;
    // The texts are the system's own and stay in English.
    if (remaining < 90)
        return QStringLiteral("about %1 seconds left").arg(std::max<long>(1, std::lround(remaining)));
    // From 90 seconds on it counts in minutes: 90 / 60 = 1.5 rounds to 2, and 200 seconds give 3.
    return QStringLiteral("about %1 minutes left").arg(std::max<long>(2, std::lround(remaining / 60)));
}

void ProgressDialog::paint(bool force)
{
    if (!m_isOpen)
        return;
    const double now = m_clock();
    // Nothing shows before the delay is over; a paint that is due after it brings the panel up.
    if (now < m_showAt)
        return;
    // A skipped paint loses nothing for good, since the next one draws from the current values.
    if (!force && m_lastPaint && now - *m_lastPaint < paintInterval)
        return;
    m_lastPaint = now;
    if (m_panel)
        m_panel->paint(state());
}

void ProgressDialog::tearDownPanel()
{
    if (m_panel)
        m_panel->tearDown();
}

ProgressPanelState ProgressDialog::state() const
{
    ProgressPanelState state;
    state.title = m_titleText;
    state.detail = m_detailText;
    state.cancelTitle = m_cancelTitle;
    // A zero or negative maximum is treated like none, which also keeps the division below from
    // dividing by zero.
    if (m_maximum && *m_maximum > 0) {
        double fraction = m_value / *m_maximum;
        // Written this way round so that a value that is no number reads as nothing done.
        fraction = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
        state.fraction = fraction;
        // Rounded to the nearest whole: 50 of 200 gives "25%", and 199 of 200 already reads "100%"
        // although the fraction is still below 1.
        state.percentText = QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
        state.remainingText = remainingText(m_clock() - m_startedAt, fraction).value_or(QString());
    }
    return state;
}

} // namespace brevastol
