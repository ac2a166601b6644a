#pragma once
// The demo's random numbers.

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Deterministic for a seed on every platform: only the raw 64-bit engine output is used.
class TRandom
{
public:
    explicit TRandom(quint64 seed) : m_engine(seed) {}
    quint64 Next() { return m_engine(); }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    int Int(int lo, int hi) { return lo + int(Next() % quint64(hi - lo + 1)); } // lo..hi
    bool Chance(double p) { return Unit() < p; }
    double Normal()
    {
        const double u1 = std::max(Unit(), 1e-300), u2 = Unit();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    template <typename T>
    const T &Pick(const std::vector<T> &v) { return v[size_t(Next() % v.size())]; }

private:
    std::mt19937_64 m_engine;
};
