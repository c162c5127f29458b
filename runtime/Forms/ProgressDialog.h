#pragma once

#include "Forms/ProgressPanel.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace brevastol {

// The one progress dialog of a running application: a title, a detail line, a value
// against an optional maximum and an optional cancel button, shown in the window
// system's progress panel. The work runs on the caller's own call chain, so the panel is
// painted from within show and set. Cancelling only sets a flag that the caller reads.
// Values are kept and can be read whether or not the dialog is open. Main thread only.
class ProgressDialog {
public:
    ProgressDialog() = default;
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog &) = delete;
    ProgressDialog &operator=(const ProgressDialog &) = delete;

    // Where the dialog shows; without a panel the values are kept and nothing is shown.
    void setPanel(std::shared_ptr<ProgressPanel> panel);

    bool isOpen() const { return m_isOpen; }
    bool wasCancelled() const { return m_wasCancelled; }

    // Opens (or reopens, on a fresh panel) the dialog with the title. Options read:
    // "maximum" (a number; none: no measurable progress), "cancelTitle" (text; none: no
    // button), "detail" (text) and "showAfter" (seconds before the panel first shows, so
    // that short work shows none; negative counts as 0); anything of another type counts
    // as absent.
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

private:
    void paint();
    void tearDownPanel();
    ProgressPanelState state() const;

    std::shared_ptr<ProgressPanel> m_panel;
    bool m_isOpen = false;
    bool m_wasCancelled = false;
    double m_value = 0;
    std::optional<double> m_maximum;
    QString m_titleText;
    QString m_detailText;
    std::optional<QString> m_cancelTitle;
    double m_showAfterSeconds = 0;
    QElapsedTimer m_openedAt;
};

} // namespace brevastol
