#pragma once

#include "preferences/UpdateRelease.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QSettings;

namespace brevastol {

// Whether a newer Brevastol than this one is out, from the one feed document the product
// publishes. It holds the developer's switch that permits asking at all and the verdict
// of the last check. The request carries nothing of the program's own: no key, no
// identifier, no project name.
//
// The feed's address is fixed when Brevastol is built; a build without one never asks.
// Main thread only.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    using Release = UpdateRelease;

    // A release newer than this program that the developer has not skipped, or nothing.
    struct Verdict {
        std::optional<Release> available;

        static Verdict upToDate() { return {}; }
        static Verdict offering(Release release) { return {std::move(release)}; }
        bool isAvailable() const { return available.has_value(); }
        bool operator==(const Verdict &) const = default;
    };

    // How a check ended, for the check started by hand, which says so; the verdict of a
    // check that could not ask is "up to date" either way.
    struct Outcome {
        enum class Kind {
            // The feed answered with a release it could read.
            answered,
            // The switch is off: nothing was asked.
            switchedOff,
            // This build has no feed address.
            noFeed,
            // The feed could not be reached or its answer could not be read; see `reason`.
            failed,
        };
        Kind kind = Kind::answered;
        QString reason;
        bool operator==(const Outcome &) const = default;
    };

    static inline const QString enabledKey = QStringLiteral("checksForUpdates");
    static inline const QString dismissedBuildKey = QStringLiteral("dismissedUpdateBuild");
    static constexpr int timeLimitMilliseconds = 6000;

    // The feed this build asks; empty when it was built without one.
    static QUrl feedURL();
    // The build number of this program, fixed when it was built.
    static qint64 installedBuild();
    // A build number as text: an optional sign and decimal digits within 64 bits; 0 for anything else.
    static qint64 buildNumber(const QString &text);

    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    const Verdict &verdict() const { return m_verdict; }
    void setVerdict(const Verdict &verdict);
    bool isEnabled() const { return m_isEnabled; }
    // Every assignment is stored, also one that changes nothing.
    void setIsEnabled(bool enabled);
    // The build skipped last; 0 when none.
    qint64 dismissedBuild() const;

    // Asks the feed and settles the verdict, then calls `done` with how it went. Returns
    // at once; without a feed or with the switch off `done` is called before it returns.
    // Two checks may overlap: the answer that arrives last decides.
    void check(const QUrl &feed, std::function<void(const Outcome &)> done = {});
    // Records the offered build as skipped; the verdict becomes "up to date".
    void skipThisVersion();

signals:
    void verdictChanged();
    void isEnabledChanged();

private:
    void settle(const std::optional<Release> &candidate);

    std::unique_ptr<QSettings> m_defaults;
    QNetworkAccessManager *m_network = nullptr;
    Verdict m_verdict;
    bool m_isEnabled = true;
};

} // namespace brevastol
