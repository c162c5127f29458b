#pragma once

#include "Forms/Application/ProgressPanel.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

// The one progress dialog of a running application: a title, a detail line, a value
// against an optional maximum and an optional cancel button, shown in the window
// system's progress panel. The work runs on the caller's own call chain, so the panel is
// painted from within show and set, at most thirty times a second: showing, a new
// maximum and reaching the maximum always paint. Nothing is painted before the delay
// "showAfter" has passed, and no timer brings the panel up by itself. Cancelling only
// sets a flag that the caller reads. Values are kept and can be read whether or not the
// dialog is open. Main thread only.
class ProgressDialog {
public:
    // Seconds on a clock that never goes back.
    using Clock = std::function<double()>;

    ProgressDialog();
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog &) = delete;
    ProgressDialog &operator=(const ProgressDialog &) = delete;

    // Where the dialog shows; without a panel the values are kept and nothing is shown.
    void setPanel(std::shared_ptr<ProgressPanel> panel);
    void setClock(Clock clock);

    bool isOpen() const { return m_isOpen; }
    bool wasCancelled() const { return m_wasCancelled; }

    // Opens (or reopens, on a fresh panel) the dialog with the title. Options read:
    // "maximum" (a number; none: no measurable progress), "cancelTitle" (text; none: no
    // button), "detail" (text) and "showAfter" (seconds before anything shows; a negative
    // number counts as 0); anything of another type counts as absent.
    void show(const QString &title, const QVariantMap &options);
    // Only while open: "value" and "maximum" take numbers (anything else keeps the value
    // and clears the maximum), "text" (the title) and "detail" take texts (anything else
    // keeps them); other keys are ignored.
    void set(const QString &key, const QVariant &value);
    // "value", "maximum" (invalid when there is none), "text", "detail" and
    // "wasCancelled"; invalid for any other key.
    QVariant read(const QString &key) const;
    // Closes the dialog when it is open.
    void close();

    // "about 10 seconds left" or "about 3 minutes left" after that many seconds at that
    // fraction done; none while too little is known (under 3 seconds, under 5 %, done).
    static std::optional<QString> remainingText(double elapsed, double fraction);
    // The shortest time between two paints that are not forced.
    static constexpr double paintInterval = 1.0 / 30;

private:
    void paint(bool force);
    void tearDownPanel();
    ProgressPanelState state() const;

    std::shared_ptr<ProgressPanel> m_panel;
    Clock m_clock;
    bool m_isOpen = false;
    bool m_wasCancelled = false;
    double m_value = 0;
    std::optional<double> m_maximum;
    QString m_titleText;
    QString m_detailText;
    std::optional<QString> m_cancelTitle;
    double m_startedAt = 0;
    std::optional<double> m_lastPaint;
    double m_showAt = 0;
};

} // namespace brevastol
