#include "SeatStudy.h"

#include "data/BarSeries.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "views/OrderStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// A sum with the rounding error of each addition carried along (Neumaier), so that it does not depend on
// the order of the terms in practice: the trades are visited stock by stock, not in file order.
class TSum
{
public:
    void Add(double x)
    {
        const double t = m_sum + x;
        m_carry += std::fabs(m_sum) >= std::fabs(x) ? (m_sum - t) + x : (x - t) + m_sum;
        m_sum = t;
    }
    double Value() const { return m_sum + m_carry; }

private:
    double m_sum = 0;
    double m_carry = 0;
};

// One side's trades and what followed them.
struct TSideTrades
{
    double Sign = 1; // -1 for sells: their returns count with the sign turned
    // The scan's result, in file order.
    std::vector<int> CIds;
    std::vector<qint32> Dates;
    // Filled stock by stock (file order within a stock): the close of the trade's bar, the bars after it
    // that the file holds (at most StudyPathBars; 0 without a positive close), and the close k bars
    // after trade p at [(k - 1) * n + p].
    std::vector<qint32> C0;
    std::vector<quint8> Held;
    std::vector<qint32> Closes;
    // The sums and counts of bar k at [k - 1]; the excursion sums of the table's horizons.
    TSum Sums[StudyPathBars];
    int Rises[StudyPathBars] = {};
    int Successes = 0;
    TSum BestSums[StudyHorizons.size()];
    TSum WorstSums[StudyHorizons.size()];

    size_t Count() const { return CIds.size(); }
    const qint32 *CloseRow(int k) const { return &Closes[size_t(k - 1) * Count()]; }
    double Return(int k, size_t p) const { return Return(C0[p], CloseRow(k)[p]); }
    // The return from close c0 to close c, in percent, with the side's sign.
    double Return(qint32 c0, qint32 c) const { return Sign * (double(qint64(c) - c0) * 100.0 / double(c0)); }
};

// The row of the table for bar k, or -1.
int HorizonRow(int k)
{
    for (size_t h = 0; h < StudyHorizons.size(); ++h)
        if (StudyHorizons[h] == k)
            return int(h);
    return -1;
}

// The share of progress each phase takes, out of 1000: the scan, then the bar reads, then the figures.
constexpr int ScanShare = 100;
constexpr int BarShare = 800;

// Stores the closes of the bars after the trade at p (bar i0 + k of the series) and adds their returns to
// the sums of its side.
void AddTrade(TSideTrades &s, size_t p, const TBarSeries &bars, qint64 i0, int successBars, double successPercent)
{
    const qint32 c0 = s.C0[p];
    double best = -std::numeric_limits<double>::infinity();
    double worst = std::numeric_limits<double>::infinity();
    qint32 *row = s.Closes.data() + p;
    for (int k = 1; k <= s.Held[p]; ++k, row += s.Count()) {
        const qint32 c = bars.Bar(i0 + k).Close;
        *row = c;
        const double r = s.Return(c0, c);
        best = std::max(best, r);
        worst = std::min(worst, r);
        s.Sums[k - 1].Add(r);
        s.Rises[k - 1] += r > 0;
        if (k == successBars && r >= successPercent)
            ++s.Successes;
        if (const int h = HorizonRow(k); h >= 0) {
            s.BestSums[h].Add(best);
            s.WorstSums[h].Add(worst);
        }
    }
}

// Reads each stock's bar file once and follows, stock by stock, its trades on both sides.
void FollowTrades(const TStock &stock, TSideTrades (&sides)[2], const TStudyOptions &options, TProgress &progress)
{
    const int nCode = stock.CodeCount();
    const int successBars = std::clamp(options.SuccessBars, 1, StudyPathBars);
    // Group the trades by stock, keeping the file order within a stock (a counting sort).
    std::vector<int> start(size_t(nCode) + 1, 0);
    for (const TSideTrades &s : sides)
        for (int c : s.CIds)
            ++start[size_t(c) + 1];
    for (int c = 0; c < nCode; ++c)
        start[size_t(c) + 1] += start[size_t(c)];
    struct TEntry
    {
        int Side;
        qint32 Date;
    };
    std::vector<TEntry> byStock(size_t(start.back()));
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int side = 0; side < 2; ++side) {
        TSideTrades &s = sides[side];
        for (size_t t = 0; t < s.Count(); ++t)
            byStock[size_t(next[size_t(s.CIds[t])]++)] = {side, s.Dates[t]};
        s.C0.reserve(s.Count());
        s.Held.reserve(s.Count());
        s.Closes.resize(s.Count() * StudyPathBars);
    }

    TBarSeries bars;
    for (int c = 0; c < nCode; ++c) {
        if (start[size_t(c)] == start[size_t(c) + 1])
            continue;
        bars.Load(stock, c);
        const qint64 n = bars.Count();
        for (int e = start[size_t(c)]; e < start[size_t(c) + 1]; ++e) {
            TSideTrades &s = sides[byStock[size_t(e)].Side];
            const size_t p = s.C0.size();
            const qint64 i0 = bars.IndexOf(byStock[size_t(e)].Date, 0);
            const qint32 c0 = i0 < 0 ? 0 : bars.Bar(i0).Close;
            const int held = c0 > 0 ? int(std::min<qint64>(StudyPathBars, n - 1 - i0)) : 0;
            s.C0.push_back(c0);
            s.Held.push_back(quint8(held));
            if (held > 0)
                AddTrade(s, p, bars, i0, successBars, options.SuccessPercent);
        }
        progress(0, 1000, ScanShare + int(qint64(BarShare) * c / qMax(1, nCode)));
    }
}

// The figures of one side: the sums turned into means, and the order statistics of each bar's returns.
void Figures(const TSideTrades &s, const TStudyOptions &options, TStudySide &out, TProgress &progress)
{
    const size_t n = s.Count();
    out.Trades = int(n);
    const int successBars = std::clamp(options.SuccessBars, 1, StudyPathBars);
    std::vector<double> returns;
    returns.reserve(n);
    for (int k = 1; k <= StudyPathBars; ++k) {
        returns.clear();
        for (size_t p = 0; p < n; ++p)
            if (s.Held[p] >= k)
                returns.push_back(s.Return(k, p));
        const int count = int(returns.size());
        TPathPoint &point = out.Path[size_t(k - 1)];
        point.Bars = k;
        point.Sample = count;
        TQuartiles q;
        if (count > 0) {
            q = Quartiles(returns);
            point.Mean = s.Sums[k - 1].Value() / count;
            point.P25 = q.P25;
            point.P75 = q.P75;
        }
        if (const int h = HorizonRow(k); h >= 0) {
            THorizonFigures &f = out.Horizons[size_t(h)];
            f.Bars = k;
            f.Sample = count;
            if (count > 0) {
                f.Mean = point.Mean;
                f.Median = q.Median;
                f.RiseShare = double(qint64(s.Rises[k - 1]) * 100) / count;
                f.Favourable = s.BestSums[h].Value() / count;
                f.Adverse = s.WorstSums[h].Value() / count;
            }
        }
        if (k == successBars) {
            out.SuccessSample = count;
            out.Successes = s.Successes;
            out.SuccessRate = count > 0 ? double(qint64(s.Successes) * 100) / count : 0.0;
        }
        progress(0, 1000, ScanShare + BarShare + (s.Sign > 0 ? 0 : 50) + 50 * k / StudyPathBars);
    }
}

} // namespace

TSeatStudy SeatStudy(const TStock &stock, const TViewParams &params, int yId, const TStudyOptions &options,
                     TProgress progress)
{
    TSeatStudy study;
    if (yId < 0 || yId >= stock.YybCount())
        return study;
    TSideTrades sides[2]; // buys, sells
    sides[1].Sign = -1;
    const TDayWindow window(params.EndDate, 0, params.Days);
    const TLhbRecord *recs = stock.LhbRecords();
    const int nLhb = stock.LhbCount();
    for (int i = 0; i < nLhb; ++i) {
        const TLhbRecord &r = recs[i];
        if (r.yId == yId && stock.ValidRecord(r) && window.Contains(r.Date)) {
            TSideTrades *side = r.Buy > r.Sell ? &sides[0] : r.Sell > r.Buy ? &sides[1] : nullptr;
            if (side) {
                side->CIds.push_back(r.cId);
                side->Dates.push_back(r.Date);
            }
        }
        progress(0, 1000, int(qint64(ScanShare) * i / qMax(1, nLhb)));
    }
    FollowTrades(stock, sides, options, progress);
    Figures(sides[0], options, study.Buys, progress);
    Figures(sides[1], options, study.Sells, progress);
    return study;
}

QString StudyFigure(double v)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", v);
    QString s = QString::fromLatin1(text);
    if (s == u"-0.00")
        s = QStringLiteral("0.00");
    return s;
}

void StudyGrid(const TStudySide &side, TStringGrid &grid)
{
    grid.SetColCount(7);
    grid.SetRowText(0, QStringLiteral("持有周期,样本数,平均涨幅,中位涨幅,上涨概率,最大有利波动,最大不利波动"));
    int row = 1;
    for (const THorizonFigures &f : side.Horizons) {
        grid.SetCell(0, row, QString::number(f.Bars));
        grid.SetCell(1, row, QString::number(f.Sample));
        const double figures[] = {f.Mean, f.Median, f.RiseShare, f.Favourable, f.Adverse};
        for (int c = 0; c < 5; ++c)
            grid.SetCell(2 + c, row, f.Sample > 0 ? StudyFigure(figures[c]) : QStringLiteral("-"));
        ++row;
    }
    grid.SetRowCount(row);
}

void ShowGrid22(const TStock &stock, const TViewParams &params, int yId, TStringGrid &gridBuys,
                TStringGrid &gridSells, TProgress progress)
{
    if (yId < 0 || yId >= stock.YybCount())
        return;
    const TSeatStudy study = SeatStudy(stock, params, yId, {}, std::move(progress));
    StudyGrid(study.Buys, gridBuys);
    StudyGrid(study.Sells, gridSells);
}
