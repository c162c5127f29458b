/*
 * Keeps the values of the progress dialog and paints them on a panel that can be exchanged. Both
 * show and set store what they are given and end in paint, which hands the panel a complete new
 * state. No timer is involved, so a delayed dialog appears with the first paint after its delay.
 */
#include "Forms/ProgressDialog.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

std::optional<double> numberOf(const QVariant &value)
{
    // The type itself must be numeric: true or the text "5" gives no number.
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

ProgressDialog::~ProgressDialog()
{
    // The cancel action holds a pointer to this dialog, and the shared panel may outlive it.
    if (m_panel)
        m_panel->setCancelAction({});
}

void ProgressDialog::setPanel(std::shared_ptr<ProgressPanel> panel)
{
    if (m_panel == panel)
        return;
    // The old panel is taken down and loses its cancel action before the new one takes over, so it
    // can no longer set the flag.
    if (m_panel) {
        m_panel->tearDown();
        m_panel->setCancelAction({});
    }
    m_panel = std::move(panel);
    if (m_panel)
        m_panel->setCancelAction([this] { m_wasCancelled = true; });
    // An open dialog moves to the new panel at once, if its delay has passed.
    if (m_isOpen)
        paint();
}

void ProgressDialog::show(const QString &title, const QVariantMap &options)
{
    m_titleText = title;
    m_detailText.clear();
    m_value = 0;
    m_maximum = numberOf(options.value(QStringLiteral("maximum")));
    m_cancelTitle = textOf(options.value(QStringLiteral("cancelTitle")));
    m_detailText = textOf(options.value(QStringLiteral("detail"))).value_or(QString());
    m_showAfterSeconds = std::max(0.0, numberOf(options.value(QStringLiteral("showAfter"))).value_or(0.0));
    // Restarted before painting, because paint measures the delay from here.
    m_openedAt.start();
    m_wasCancelled = false;
    // A new show starts on a fresh panel, sized for its own button choice.
    if (m_isOpen)
        tearDownPanel();
    m_isOpen = true;
    paint();
}

void ProgressDialog::set(const QString &key, const QVariant &value)
{
    if (!m_isOpen)
        return;
    if (key == QLatin1String("value")) {
        if (const auto number = numberOf(value))
            m_value = *number;
    } else if (key == QLatin1String("maximum")) {
        m_maximum = numberOf(value);
    } else if (key == QLatin1String("text")) {
        if (const auto text = textOf(value))
            m_titleText = *text;
    } else if (key == QLatin1String("detail")) {
        if (const auto text = textOf(value))
            m_detailText = *text;
    } else {
        return;
    }
    paint();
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
    // Only the open state ends; the values and the cancel flag can still be read.
    m_isOpen = false;
    tearDownPanel();
}

void ProgressDialog::paint()
{
    // The timer counts milliseconds: a delay of 0.5 lets painting begin at 500.
    if (m_isOpen && m_panel && m_openedAt.elapsed() >= m_showAfterSeconds * 1000)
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
    // No maximum, or one of zero or less, leaves the fraction unset. A value of 3 out of 8 gives
    // 0.375 and "38%"; 12 out of 10 is held at "100%".
    if (m_maximum && *m_maximum > 0) {
        double fraction = m_value / *m_maximum;
        // Written this way round so that a value that is no number reads as nothing done.
        fraction = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
        state.fraction = fraction;
        state.percentText = QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
    }
    return state;
}

} // namespace brevastol
