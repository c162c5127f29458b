/*
 * Splits a pairing code into two halves for display; of an odd length, "12345" becomes "12 345".
 */
#include "Server/ServerStatusSource.h"

namespace brevastol {

QString ServerStatusSource::PairingRequest::formattedCode() const
{
    const qsizetype half = code.size() / 2;
    return code.left(half) + QLatin1Char(' ') + code.mid(half);
}

} // namespace brevastol

#include "moc_ServerStatusSource.cpp"
