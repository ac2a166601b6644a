#include "OrderStats.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples up to this size are simply sorted.
constexpr std::size_t SortedUpTo = 2048;
constexpr int BucketCount = 4096;

// The smallest and the largest value of a non-empty sample, over four lanes that do not wait on each other.
std::pair<double, double> MinMax(const std::vector<double> &values)
{
    double lo[4], hi[4];
    std::fill(std::begin(lo), std::end(lo), values.front());
    std::fill(std::begin(hi), std::end(hi), values.front());
    const std::size_t n = values.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int l = 0; l < 4; ++l) {
            lo[l] = std::min(lo[l], values[i + size_t(l)]);
            hi[l] = std::max(hi[l], values[i + size_t(l)]);
        }
    for (; i < n; ++i) {
        lo[0] = std::min(lo[0], values[i]);
        hi[0] = std::max(hi[0], values[i]);
    }
    return {*std::min_element(std::begin(lo), std::end(lo)), *std::max_element(std::begin(hi), std::end(hi))};
}

} // namespace

std::vector<double> ValuesAtRanks(std::vector<double> &values, const std::vector<std::size_t> &ranks)
{
    std::vector<double> out(ranks.size(), 0.0);
    const std::size_t n = values.size();
    if (ranks.empty() || n == 0)
        return out;
    const auto [min, max] = MinMax(values);
    const double scale = BucketCount / (max - min);
    if (n <= SortedUpTo || !(max > min) || !std::isfinite(scale)) {
        if (!(max > min)) {
            std::fill(out.begin(), out.end(), min);
            return out;
        }
        std::sort(values.begin(), values.end());
        for (std::size_t i = 0; i < ranks.size(); ++i)
            out[i] = values[ranks[i]];
        return out;
    }
    // Spread the values over buckets of equal width by value: the bucket of a value never decreases as
    // the value grows, so a rank falls in the bucket where the running count passes it, and only the
    // few buckets that hold a wanted rank are ordered.
    const auto bucketOf = [min, scale](double x) { return std::min(BucketCount - 1, int((x - min) * scale)); };
    std::vector<std::size_t> below(BucketCount + 1, 0);
    for (double x : values)
        ++below[size_t(bucketOf(x)) + 1];
    for (int b = 0; b < BucketCount; ++b)
        below[size_t(b) + 1] += below[size_t(b)];

    std::vector<int> bucketOfRank(ranks.size());
    std::vector<int> slot(BucketCount, -1);
    std::vector<std::vector<double>> held;
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        const int b = int(std::upper_bound(below.begin(), below.end(), ranks[i]) - below.begin()) - 1;
        bucketOfRank[i] = b;
        if (slot[size_t(b)] < 0) {
            slot[size_t(b)] = int(held.size());
            held.emplace_back();
            held.back().reserve(below[size_t(b) + 1] - below[size_t(b)]);
        }
    }
    for (double x : values)
        if (const int s = slot[size_t(bucketOf(x))]; s >= 0)
            held[size_t(s)].push_back(x);
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        const int b = bucketOfRank[i];
        std::vector<double> &h = held[size_t(slot[size_t(b)])];
        const auto nth = h.begin() + std::ptrdiff_t(ranks[i] - below[size_t(b)]);
        std::nth_element(h.begin(), nth, h.end());
        out[i] = *nth;
    }
    return out;
}

namespace {

// The two ranks a percentile lies between, and the weight of the upper one.
struct TBetween
{
    std::size_t Lo, Hi;
    double Frac;
};

TBetween Between(std::size_t n, double q)
{
    const double at = std::clamp(q, 0.0, 1.0) * double(n - 1);
    const std::size_t lo = std::size_t(at);
    return {lo, std::min(lo + 1, n - 1), at - std::floor(at)};
}

double Interpolate(double a, double b, double frac)
{
    return frac > 0 ? a + frac * (b - a) : a;
}

TBetween Middle(std::size_t n)
{
    return {n % 2 == 1 ? n / 2 : n / 2 - 1, n / 2, 0.5};
}

} // namespace

double Median(std::vector<double> &values)
{
    const TBetween m = Middle(values.size());
    const std::vector<double> v = ValuesAtRanks(values, {m.Lo, m.Hi});
    return (v[0] + v[1]) / 2;
}

std::vector<double> Percentiles(std::vector<double> &values, const std::vector<double> &qs)
{
    std::vector<TBetween> at;
    std::vector<std::size_t> ranks;
    for (double q : qs) {
        at.push_back(Between(values.size(), q));
        ranks.push_back(at.back().Lo);
        ranks.push_back(at.back().Hi);
    }
    const std::vector<double> v = ValuesAtRanks(values, ranks);
    std::vector<double> out;
    for (std::size_t i = 0; i < at.size(); ++i)
        out.push_back(Interpolate(v[2 * i], v[2 * i + 1], at[i].Frac));
    return out;
}

TQuartiles Quartiles(std::vector<double> &values)
{
    const std::size_t n = values.size();
    const TBetween p25 = Between(n, 0.25), m = Middle(n), p75 = Between(n, 0.75);
    const std::vector<double> v = ValuesAtRanks(values, {p25.Lo, p25.Hi, m.Lo, m.Hi, p75.Lo, p75.Hi});
    return {Interpolate(v[0], v[1], p25.Frac), (v[2] + v[3]) / 2, Interpolate(v[4], v[5], p75.Frac)};
}
