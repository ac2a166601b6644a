#include "Progress.h"

#include <algorithm>

void TProgress::Stretch(int from, int to)
{
    m_stretched = true;
    m_from = from;
    m_to = to;
    m_min = m_max = m_bandLo = m_bandHi = 0; // the next call measures its band anew
}

void TProgress::Unstretch()
{
    m_stretched = false;
    m_min = m_max = m_bandLo = m_bandHi = 0;
}

long long TProgress::Placed(int min, int max, int position) const
{
    if (!m_stretched)
        return position;
    if (max <= min)
        return m_to; // a loop of one item is done at once
    return m_from + (long long)(position - (long long)min) * (m_to - m_from) / ((long long)max - min);
}

int TProgress::Percent(int min, int max, int position) const
{
    if (m_stretched)
        return int(Placed(min, max, position) * 100 / Whole);
    return int((long long)(position - (long long)min) * 100 / ((long long)max - min));
}

void TProgress::Report(int min, int max, int position)
{
    if (!m_stretched && max <= min)
        return;
    const int percent = Percent(min, max, position);
    // The band: the positions of the loop that give the same percentage (it only grows with the
    // position), so that the calls within it need no arithmetic.
    m_min = min;
    m_max = max;
    m_bandLo = position;
    m_bandHi = position + (position < 0x7FFFFFFF ? 1 : 0);
    if (position >= min && position <= max) {
        int lo = min, hi = position; // the first position of the band lies in [lo, hi]
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (Percent(min, max, mid) == percent)
                hi = mid;
            else
                lo = mid + 1;
        }
        m_bandLo = lo;
        long long a = position, b = (long long)max + 1; // the first position past the band lies in (a, b]
        while (b - a > 1) {
            const long long mid = a + (b - a) / 2;
            if (Percent(min, max, int(mid)) == percent)
                a = mid;
            else
                b = mid;
        }
        m_bandHi = int(std::min<long long>(b, 0x7FFFFFFF));
    }
    if (percent == m_last)
        return;
    m_last = percent;
    if (m_stretched)
        m_sink(0, Whole, int(Placed(min, max, position)));
    else
        m_sink(min, max, position);
}
