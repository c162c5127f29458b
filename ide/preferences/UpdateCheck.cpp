/*
 * Asks the feed for the newest release and keeps a verdict on whether to offer it. A check sends
 * one request; when it finishes, the answer is parsed, settle() compares its build with the
 * installed and the skipped one, and only then does the caller's callback run, so it sees the
 * settled verdict. The switch and the skipped build live in the settings and outlast the program,
 * while the verdict lives only in memory.
 */
#include "preferences/UpdateCheck.h"

#include "workspace/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>

#ifndef BREVASTOL_UPDATE_FEED
#define BREVASTOL_UPDATE_FEED ""
#endif
#ifndef BREVASTOL_BUILD_NUMBER
// A program built without a number counts as build 0, so a release with a positive build is newer.
#define BREVASTOL_BUILD_NUMBER "0"
#endif

namespace brevastol {

QUrl UpdateCheck::feedURL()
{
    const QUrl url(QStringLiteral(BREVASTOL_UPDATE_FEED), QUrl::StrictMode);
    // The build refuses anything else; a stray value still never leads to a plain request.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return {};
    return url;
}

qint64 UpdateCheck::installedBuild()
{
    return buildNumber(QStringLiteral(BREVASTOL_BUILD_NUMBER));
}

qint64 UpdateCheck::buildNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern turns away what toLongLong would let pass, such as surrounding spaces. "+42"
    // gives 42 and "4.2" gives 0; "9223372036854775808" matches but does not fit 64 bits, so it
    // gives 0 too.
    if (!pattern.match(text).hasMatch())
        return 0;
    bool ok = false;
    // toLongLong takes a leading "-" but not "+".
    const qint64 number = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toLongLong(&ok, 10);
    return ok ? number : 0;
}

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent), m_defaults(UserDefaults::standard()), m_network(new QNetworkAccessManager(this))
{
    // Off only when it says so; anything else stored counts as the default, on.
    m_isEnabled = m_defaults->value(enabledKey).toString() != QStringLiteral("false");
    // A redirect from https to plain http is refused and ends the request with an error.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// Defined here because destroying the unique_ptr needs the full QSettings type, which the header
// only declares.
UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::setVerdict(const Verdict &verdict)
{
    // Compares the whole release, so the same build with a changed headline still counts as a new
    // verdict.
    if (verdict == m_verdict)
        return;
    m_verdict = verdict;
    emit verdictChanged();
}

void UpdateCheck::setIsEnabled(bool enabled)
{
    // Compared before the assignment below overwrites the old value.
    const bool changes = enabled != m_isEnabled;
    m_isEnabled = enabled;
    m_defaults->setValue(enabledKey, enabled);
    if (changes)
        emit isEnabledChanged();
}

qint64 UpdateCheck::dismissedBuild() const
{
    bool ok = false;
    const qint64 build = m_defaults->value(dismissedBuildKey).toLongLong(&ok);
    return ok ? build : 0;
}

void UpdateCheck::check(const QUrl &feed, std::function<void(const Outcome &)> done)
{
    const auto finish = [done](Outcome outcome) {
        if (done)
            done(outcome);
    };
    // The two early exits skip settle(), so the verdict stays as it was.
    if (!m_isEnabled) {
        finish({Outcome::Kind::switchedOff, {}});
        return;
    }
    if (feed.isEmpty() || !feed.isValid()) {
        finish({Outcome::Kind::noFeed, {}});
        return;
    }
    QNetworkRequest request(feed);
    // Always from the network, as a cached answer could hide a newer release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(timeLimitMilliseconds);
    QNetworkReply *reply = m_network->get(request);
    // With this object as context, the handler is dropped when the check is destroyed, and `done`
    // is then not called.
    connect(reply, &QNetworkReply::finished, this, [this, reply, finish] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Outcome outcome{Outcome::Kind::answered, {}};
        std::optional<Release> candidate;
        // Status 0 means that no HTTP answer came. The status is tested before the error, so a 404
        // is reported by its number.
        if (status != 0 && status != 200) {
            outcome = {Outcome::Kind::failed, QStringLiteral("The feed answered with the status %1.").arg(status)};
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            // What the transfer limit ends with.
            outcome = {Outcome::Kind::failed, QStringLiteral("The feed did not answer within %1 seconds.")
                                                  .arg(timeLimitMilliseconds / 1000)};
        } else if (reply->error() != QNetworkReply::NoError) {
            outcome = {Outcome::Kind::failed, reply->errorString()};
        } else {
            candidate = Release::parse(reply->readAll());
            if (!candidate)
                outcome = {Outcome::Kind::failed, QStringLiteral("Its answer holds no release that can be read.")};
        }
        // On each failure the candidate is still empty, which settles to "up to date".
        settle(candidate);
        finish(outcome);
    });
}

void UpdateCheck::settle(const std::optional<Release> &candidate)
{
    // A failed check also withdraws an earlier offer. With build 120 installed and 125 skipped,
    // 120 gives "up to date", 125 changes nothing and 126 is offered.
    if (!candidate || installedBuild() >= candidate->build) {
        setVerdict(Verdict::upToDate());
        return;
    }
    // A skipped build leaves whatever stands.
    if (dismissedBuild() >= candidate->build)
        return;
    setVerdict(Verdict::offering(*candidate));
}

void UpdateCheck::skipThisVersion()
{
    // Stored before the verdict is cleared, since clearing it drops the build number.
    if (m_verdict.available)
        m_defaults->setValue(dismissedBuildKey, m_verdict.available->build);
    setVerdict(Verdict::upToDate());
}

} // namespace brevastol

#include "moc_UpdateCheck.cpp"
