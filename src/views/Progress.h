#pragma once
// Progress of a long loop, passed to whoever listens (the window's gauge) only when the whole
// percentage changes, so a loop of millions of items costs a hundred calls at most, and nothing when
// nobody listens. A computation of several steps (a scan, then the follow-up tests, then the rows) can
// give each step a stretch of one whole run, so that the gauge moves from start to end once.

#include <functional>

class TProgress
{
public:
    using Sink = std::function<void(int min, int max, int position)>;

    TProgress() = default;
    explicit TProgress(Sink sink) : m_sink(std::move(sink)) {}

    void operator()(int min, int max, int position)
    {
        // Most calls fall in the band of positions of the percentage last seen, and end here.
        if (!m_sink || (min == m_min && max == m_max && position >= m_bandLo && position < m_bandHi))
            return;
        Report(min, max, position);
    }

    // From now on a loop's (min, max, position) is passed on as (0, Whole, its place between from and
    // to): a step of a run of Whole parts. The loop's end is the stretch's end.
    void Stretch(int from, int to);
    // Loops are passed on as they are again.
    void Unstretch();
    static constexpr int Whole = 1000;

private:
    void Report(int min, int max, int position);
    // The position passed on for a loop's position (stretched or not), and its whole percentage.
    long long Placed(int min, int max, int position) const;
    int Percent(int min, int max, int position) const;

    Sink m_sink;
    int m_last = -1; // the percentage last passed on
    bool m_stretched = false;
    int m_from = 0, m_to = 0;
    // The loop range last seen and the positions in it whose percentage is that of the last call.
    int m_min = 0, m_max = 0, m_bandLo = 0, m_bandHi = 0;
};
