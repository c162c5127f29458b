#pragma once

#include <QList>
#include <QtGlobal>

namespace brevastol {

// The dice of the sample-data generator: one xorshift state that every random choice of a
// fill or a preview advances, so that the same seed gives the same sample data.
namespace SampleVocabulary {

class Dice {
public:
    // A seed of 0 would leave xorshift at 0 for good; it starts from this instead.
    static constexpr quint64 zeroSeedReplacement = 0x9E3779B97F4A7C15ULL;

    explicit Dice(quint64 seed) : m_state(seed == 0 ? zeroSeedReplacement : seed) {}

    quint64 state() const { return m_state; }
    // One step of xorshift (13, 7, 17); answers the new state.
    quint64 advance();
    // The unit of a state: its remainder by a million, as a fraction in [0, 1).
    static double unit(quint64 state);

    // A whole number from lower to upper, both included; one draw. upper ≥ lower.
    qint64 integer(qint64 lower, qint64 upper);
    // 1 to max(n − 1, 1), small numbers far more likely; two draws.
    qint64 skewed(qint64 upTo);
    // True with probability p; one draw.
    bool chance(double p);

    // One entry of a list that is not empty; one draw.
    template <typename T>
    const T &pick(const QList<T> &list)
    {
        return list.at(qsizetype(integer(0, list.size() - 1)));
    }

private:
    quint64 m_state;
};

} // namespace SampleVocabulary

} // namespace brevastol
