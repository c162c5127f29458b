// A stored password hash text, as an application's field holds it, checked against a
// password. The first part is the password, the rest the stored text. A text that is not
// a hash text never matches and always needs rehashing; checking never fails.
//
// Checking runs as many PBKDF2 rounds as the text names: that is its cost by design, so
// texts naming more than a few thousand rounds are only parsed (needsRehashing), never
// checked, to keep every input quick.
#include "FuzzSupport.h"

#include "Data/Backups/PasswordHash.h"

#include <QStringList>

namespace {

bool cheapToCheck(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('$'));
    if (pieces.size() < 2)
        return true;
    bool ok = false;
    const qint64 rounds = pieces.at(1).toLongLong(&ok);
    return !ok || rounds <= 4096;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::Input input(data, size);
    const QString password = QString::fromUtf8(input.part());
    const QString stored = QString::fromUtf8(input.rest());
    fuzz::run([&] {
        const bool rehash = PasswordHash::needsRehashing(stored);
        if (cheapToCheck(stored)) {
            const bool matches = PasswordHash::verify(password, stored);
            // Only a sound text can match, and every sound one here has fewer rounds than new ones.
            fuzz::expect(!matches || rehash, "a matching text with few rounds asks for rehashing");
        }
        if (stored.size() < 4 && !password.isEmpty()) {
            const QString made = PasswordHash::hash(password, 1 + qint64(stored.size()));
            fuzz::expect(PasswordHash::verify(password, made), "a new hash checks its own password");
            fuzz::expect(PasswordHash::needsRehashing(made), "a hash of few rounds asks for rehashing");
        }
    });
    return 0;
}
