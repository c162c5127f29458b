/*
 * Moves connections from a pool of strangers to the set of paired ones, or out of both, under one
 * mutex. The per-host counts mirror the strangers' pool, so each removal from it lowers the host's
 * count and drops it at zero.
 */
#include "Server/ServerAdmission.h"

namespace brevastol {

ServerAdmission::Admitted ServerAdmission::admit(std::uint64_t connection, const QString &host)
{
    std::lock_guard guard(m_lock);
    if (int(m_paired.size()) >= m_limits.paired)
        return {Verdict::full, std::nullopt};
    // Checked before anyone is displaced, so a host at its own limit cannot push out another's
    // connection.
    const auto counted = m_strangersByHost.find(host);
    if (counted != m_strangersByHost.end() && counted->second >= m_limits.strangersPerAddress)
        return {Verdict::addressFull, std::nullopt};
    Admitted admitted;
    if (int(m_strangers.size()) >= m_limits.strangers) {
        // With a full pool of 64 where 5 is pairing and 6 is not, 6 is displaced and the pool
        // stays at 64. If all are pairing, the newcomer is refused.
        auto oldest = m_strangers.begin();
        while (oldest != m_strangers.end() && oldest->second.pairing)
            ++oldest;
        if (oldest == m_strangers.end())
            return {Verdict::full, std::nullopt};
        admitted.displaced = oldest->first;
        if (--m_strangersByHost[oldest->second.host] == 0)
            m_strangersByHost.erase(oldest->second.host);
        m_strangers.erase(oldest);
    }
    m_strangers.emplace(connection, Stranger{host, false});
    ++m_strangersByHost[host];
    return admitted;
}

bool ServerAdmission::prove(std::uint64_t connection)
{
    std::lock_guard guard(m_lock);
    const auto found = m_strangers.find(connection);
    // Proving twice is harmless, but a displaced connection is in neither set and gets false.
    if (found == m_strangers.end())
        return m_paired.contains(connection);
    if (--m_strangersByHost[found->second.host] == 0)
        m_strangersByHost.erase(found->second.host);
    m_strangers.erase(found);
    // The connection has already left the strangers, so on refusal it is counted nowhere.
    if (int(m_paired.size()) >= m_limits.paired)
        return false;
    m_paired.insert(connection);
    return true;
}

void ServerAdmission::leave(std::uint64_t connection)
{
    std::lock_guard guard(m_lock);
    m_paired.erase(connection);
    const auto found = m_strangers.find(connection);
    if (found == m_strangers.end())
        return;
    if (--m_strangersByHost[found->second.host] == 0)
        m_strangersByHost.erase(found->second.host);
    m_strangers.erase(found);
}

void ServerAdmission::keepWhilePairing(std::uint64_t connection)
{
    std::lock_guard guard(m_lock);
    const auto found = m_strangers.find(connection);
    if (found != m_strangers.end())
        found->second.pairing = true;
}

int ServerAdmission::strangers() const
{
    std::lock_guard guard(m_lock);
    return int(m_strangers.size());
}

int ServerAdmission::paired() const
{
    std::lock_guard guard(m_lock);
    return int(m_paired.size());
}

} // namespace brevastol
