/*
 * Asks the login manager over the system bus for an idle inhibitor and wraps the file descriptor
 * it returns in a shared token. The inhibitor ends when the last copy of the token is dropped,
 * because the token's deleter closes the descriptor. Failures still give a non-null token, holding
 * -1.
 */
#include "Server/KeepAwake.h"

#include "Support/Logbook.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

namespace brevastol {

namespace {

class LoginManagerKeepAwake final : public KeepAwake {
public:
    Token hold(const QString &reason) override
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return std::make_shared<int>(-1);
        QDBusMessage inhibit = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        inhibit << QStringLiteral("idle") << QStringLiteral("Brevastol server") << reason << QStringLiteral("block");
        // The main thread waits for this: it must not wait long for a bus that does not answer.
        const QDBusMessage reply = bus.call(inhibit, QDBus::Block, 2000);
        // A timeout also arrives as an error message, so it ends here like a refusal.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            Logbook::shared().debug(QStringLiteral("The computer cannot be kept awake: ") + reply.errorMessage(),
                                    QStringLiteral("server"));
            return std::make_shared<int>(-1);
        }
        const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
        // The inhibitor lasts as long as its descriptor is open.
        const int held = descriptor.isValid() ? ::dup(descriptor.fileDescriptor()) : -1;
        return std::shared_ptr<int>(new int(held), [](int *descriptor) {
            if (*descriptor >= 0)
                ::close(*descriptor);
            delete descriptor;
        });
    }
};

} // namespace

std::shared_ptr<KeepAwake> KeepAwake::system()
{
    return std::make_shared<LoginManagerKeepAwake>();
}

} // namespace brevastol
