/*
 * Implements the dice by passing each draw through advance(), which makes the number of draws part
 * of the result: one draw more or fewer in a method changes every later value of the same seed.
 */
#include "Transfer/SampleData/SampleVocabulary.h"

#include <algorithm>

namespace brevastol::SampleVocabulary {

quint64 Dice::advance()
{
    quint64 x = m_state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    m_state = x;
    return x;
}

double Dice::unit(quint64 state)
{
    return double(state % 1'000'000) / 1'000'000.0;
}

qint64 Dice::integer(qint64 lower, qint64 upper)
{
    const double u = unit(advance());
    // For 1 to 6 and u = 0.5 this is 1 + 3 = 4; u stays below 1, so upper + 1 is not reached.
    return lower + qint64(u * double(upper - lower + 1));
}

qint64 Dice::skewed(qint64 upTo)
{
    const double first = unit(advance());
    const double second = unit(advance());
    return 1 + qint64(first * second * double(std::max<qint64>(upTo - 1, 1)));
}

bool Dice::chance(double p)
{
    return unit(advance()) < p;
}

} // namespace brevastol::SampleVocabulary
