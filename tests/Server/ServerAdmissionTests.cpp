/*
 * Checks how connections are let in and which one gives way when places run out. A connection
 * enters as a stranger under an id chosen by the caller and an address; after that it proves
 * itself, is kept while pairing, or leaves. The three constructor numbers are the limits for
 * paired devices, for strangers altogether and for strangers at one address.
 */
#include "Server/ServerAdmission.h"

#include <gtest/gtest.h>

using namespace brevastol;
using Verdict = ServerAdmission::Verdict;

TEST(ServerAdmission, StrangersHaveAPoolOfTheirOwnAndAFewPerAddress)
{
    ServerAdmission admission({2, 3, 2});
    EXPECT_EQ(admission.admit(1, QStringLiteral("10.0.0.1")).verdict, Verdict::admitted);
    EXPECT_EQ(admission.admit(2, QStringLiteral("10.0.0.1")).verdict, Verdict::admitted);
    // Refused by the address limit of 2 although the pool holds only 2 of 3. A refusal takes no
    // place, so connection 4 still fits.
    EXPECT_EQ(admission.admit(3, QStringLiteral("10.0.0.1")).verdict, Verdict::addressFull);
    EXPECT_EQ(admission.admit(4, QStringLiteral("10.0.0.2")).verdict, Verdict::admitted);
    // The pool is full: the one that waited longest makes room.
    const ServerAdmission::Admitted fifth = admission.admit(5, QStringLiteral("10.0.0.3"));
    EXPECT_EQ(fifth.verdict, Verdict::admitted);
    EXPECT_EQ(fifth.displaced, std::optional<std::uint64_t>(1));
    EXPECT_EQ(admission.strangers(), 3);
    // Its address has room again.
    EXPECT_EQ(admission.admit(6, QStringLiteral("10.0.0.1")).displaced, std::optional<std::uint64_t>(2));
}

TEST(ServerAdmission, ProvedConnectionsCountAgainstTheLimitOfPairedDevicesOnly)
{
    ServerAdmission admission({2, 2, 2});
    for (std::uint64_t id = 1; id <= 2; ++id) {
        ASSERT_EQ(admission.admit(id, QStringLiteral("10.0.0.1")).verdict, Verdict::admitted);
        EXPECT_TRUE(admission.prove(id));
        EXPECT_TRUE(admission.prove(id)) << "proving twice changes nothing";
    }
    EXPECT_EQ(admission.paired(), 2);
    EXPECT_EQ(admission.strangers(), 0);
    // Full of paired devices: nobody else comes in, stranger or not.
    EXPECT_EQ(admission.admit(3, QStringLiteral("10.0.0.9")).verdict, Verdict::full);
    admission.leave(1);
    admission.leave(1);
    EXPECT_EQ(admission.paired(), 1);
    // One paired place is free, yet two strangers may enter: a place is taken by prove(), not by
    // admit().
    ASSERT_EQ(admission.admit(4, QStringLiteral("10.0.0.9")).verdict, Verdict::admitted);
    ASSERT_EQ(admission.admit(5, QStringLiteral("10.0.0.8")).verdict, Verdict::admitted);
    EXPECT_TRUE(admission.prove(4));
    // One that proves when the last place went meanwhile is refused, and leaves no trace.
    EXPECT_FALSE(admission.prove(5));
    EXPECT_EQ(admission.strangers(), 0);
    EXPECT_EQ(admission.paired(), 2);
}

TEST(ServerAdmission, APairingThatWaitsForTheOperatorIsNeverDisplaced)
{
    ServerAdmission admission({10, 2, 2});
    ASSERT_EQ(admission.admit(1, QStringLiteral("10.0.0.1")).verdict, Verdict::admitted);
    ASSERT_EQ(admission.admit(2, QStringLiteral("10.0.0.2")).verdict, Verdict::admitted);
    admission.keepWhilePairing(1);
    EXPECT_EQ(admission.admit(3, QStringLiteral("10.0.0.3")).displaced, std::optional<std::uint64_t>(2));
    admission.keepWhilePairing(3);
    // Both strangers are waiting pairings, so neither can make room, and the verdict is full with
    // no device paired.
    EXPECT_EQ(admission.admit(4, QStringLiteral("10.0.0.4")).verdict, Verdict::full);
}
