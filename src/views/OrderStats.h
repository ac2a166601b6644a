#pragma once
// Order statistics of a sample without sorting it whole: the values at given ranks, the median and
// interpolated percentiles.

#include <vector>

// The values at the given ranks of the sample in ascending order (0 is the smallest), one per rank, in
// the order the ranks are given. The sample is reordered; every rank must be below its size, and the
// values must be numbers (no NaN).
std::vector<double> ValuesAtRanks(std::vector<double> &values, const std::vector<std::size_t> &ranks);

// The median of a non-empty sample: its middle value, or the mean of its two middle values, (a + b) / 2.
double Median(std::vector<double> &values);

// Percentiles (q from 0 to 1) interpolated linearly between the closest ranks: the value at rank
// q * (n - 1), as spreadsheets' PERCENTILE gives it. The sample must not be empty.
std::vector<double> Percentiles(std::vector<double> &values, const std::vector<double> &qs);

// The median and the 25th and 75th percentiles of a non-empty sample, as the functions above give them.
struct TQuartiles
{
    double P25 = 0;
    double Median = 0;
    double P75 = 0;
};
TQuartiles Quartiles(std::vector<double> &values);
