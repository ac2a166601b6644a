/*
 * Builds a demo market in three passes over one shared random stream. DrawListings picks, day by
 * day, which ordinary stocks are listed and in which direction. WalkBars then walks each stock's
 * prices, forcing big moves on its listing days and storing each listing's turnover. MakeRecords
 * last turns every listing into buyer and seller seat rows sized from that turnover, so it must
 * run after the walk. TradingDays supplies the weekday dates that the day indexes point into.
 */
#include "DemoMarket.h"

#include "data/Dates.h"
#include "import/DataSetFiles.h"

#include <algorithm>
#include <cmath>

namespace {

// One listing of one stock on one trading day; stock and day are indexes into the stocks and days
// vectors.
struct TListing
{
    int stock;
    int day;
    int dir;               // +1 up, -1 down
    double turnover = 0.0; // yuan, filled from the bars
};

// Which stocks are listed on which day, and in which direction they moved.
std::vector<TListing> DrawListings(TRandom &rnd, const TDemoScale &scale, const std::vector<TDemoStock> &stocks,
                                   std::vector<std::vector<int>> &listingsOf)
{
    const int dayCount = scale.Days, perDayLo = scale.PerDayLo, perDayHi = scale.PerDayHi;
    std::vector<TListing> listings;
    std::vector<int> pool;
    for (int d = 0; d < dayCount; ++d) {
        pool.clear();
        for (int s = 0; s < int(stocks.size()); ++s)
            if (!stocks[size_t(s)].index && stocks[size_t(s)].startDay <= d)
                pool.push_back(s);
        // The day's count is drawn even when the pool is empty, so the random stream advances the
        // same way; a pool smaller than the draw caps it.
        const int want = std::min(int(pool.size()), rnd.Int(perDayLo, perDayHi));
        for (int k = 0; k < want; ++k) {
            // A partial Fisher-Yates shuffle: each pick comes from the not yet chosen tail
            // pool[k..], so no stock is listed twice on one day.
            const int pick = k + int(rnd.Next() % quint64(pool.size() - size_t(k)));
            std::swap(pool[size_t(k)], pool[size_t(pick)]);
            const int s = pool[size_t(k)];
            // Listings are made in day order, so each stock's list of listing indexes is sorted by
            // day, which lets WalkBars match them with a single cursor.
            listingsOf[size_t(s)].push_back(int(listings.size()));
            listings.push_back({s, d, rnd.Chance(0.55) ? 1 : -1});
        }
    }
    return listings;
}

// Bars: a random walk per stock, with the big moves of its listing days.
bool WalkBars(TRandom &rnd, const TDemoScale &scale, const std::vector<qint32> &days, std::vector<TDemoStock> &stocks,
              std::vector<TListing> &listings, const std::vector<std::vector<int>> &listingsOf,
              const std::function<bool(const TDemoStock &, const std::vector<TDayBar> &)> &writeBars,
              std::vector<TFinanceRecord> &finance)
{
    const int dayCount = scale.Days;
    for (size_t s = 0; s < stocks.size(); ++s) {
        TDemoStock &st = stocks[s];
        double price = st.index ? rnd.Int(2000, 4000) : 3.0 + rnd.Unit() * 60.0;
        // Log-uniform between 2e8 and 1e10 (2e8 times up to 50).
        const double shares = std::exp(std::log(2e8) + rnd.Unit() * std::log(50.0)); // circulating shares
        std::vector<TDayBar> bars;
        bars.reserve(size_t(dayCount - st.startDay));
        size_t next = 0;
        const std::vector<int> &mine = listingsOf[s];
        st.shares = shares;
        // Slots before the stock's first day stay 0; with 520 days and HoldingDays of 120 the
        // vector holds the last 120 closes.
        st.recentCloses.assign(size_t(std::min(HoldingDays, dayCount)), 0);
        for (int d = st.startDay; d < dayCount; ++d) {
            double ret = rnd.Normal() * 0.02 - 0.0006; // a slight drift offsets the listings' rises
            double activity = 0.6 + rnd.Unit() * 0.8;
            int listing = -1;
            // Only this stock's next listing can fall on day d, as its listings are sorted by day
            // with at most one per day.
            if (next < mine.size() && listings[size_t(mine[next])].day == d) {
                listing = mine[next++];
                ret = listings[size_t(listing)].dir * (0.07 + rnd.Unit() * 0.03);
                activity *= 3.0 + rnd.Unit() * 3.0;
            }
            ret = std::clamp(ret, -0.1, 0.1);
            const double open = price;
            price = std::max(0.5, price * (1.0 + ret));
            const double volumeShares = shares * 0.01 * activity;
            const double turnover = volumeShares * price; // yuan
            // Prices are stored in thousandths, e.g. a close of 10.8 becomes 10800; turnover is
            // divided by 1000 and volume by 100, both capped at 2e9 so they fit a qint32.
            bars.push_back(MakeBar(days[size_t(d)], qint32(std::lround(open * 1000)), qint32(std::lround(price * 1000)),
                                   qint32(std::min(turnover / 1000.0, 2.0e9)), qint32(std::min(volumeShares / 100.0, 2.0e9))));
            if (listing >= 0)
                listings[size_t(listing)].turnover = turnover;
            // back counts days from the last one: with 520 days and 120 slots, day 519 fills slot
            // 119 and day 400 fills slot 0, while day 399 and earlier are not kept.
            if (const int back = dayCount - 1 - d; back < int(st.recentCloses.size()))
                st.recentCloses[st.recentCloses.size() - 1 - size_t(back)] = bars.back().Close;
        }
        // The walk also runs for stocks without a bar file, so their listings still get a turnover
        // and the random stream stays the same; only the write is skipped.
        if (st.hasBars && !writeBars(st, bars))
            return false;
        // About 92 percent of ordinary stocks with a market get a finance record, its market text
        // upper-cased nine times in ten; shares go in thousands.
        if (!st.index && !st.market.isEmpty() && rnd.Chance(0.92)) {
            const QString m = rnd.Chance(0.1) ? st.market : st.market.toUpper();
            finance.push_back(MakeFinance(m, st.code, float(shares / 1000.0)));
        }
    }
    return true;
}

// The seats of every listing: five buyers and five sellers, some on both sides.
void MakeRecords(TRandom &rnd, int seatCount, const std::vector<qint32> &days, const std::vector<TListing> &listings,
                 std::vector<TLhbRecord> &records)
{
    // Seats are drawn with a strong bias: a few hot seats appear every week, most rarely.
    std::vector<int> seatOrder(static_cast<size_t>(seatCount));
    for (size_t i = 0; i < seatOrder.size(); ++i)
        seatOrder[i] = int(i);
    // Fisher-Yates shuffle, so which seat indexes are the hot ones depends on the seed.
    for (size_t i = seatOrder.size(); i > 1; --i)
        std::swap(seatOrder[i - 1], seatOrder[size_t(rnd.Next() % i)]);
    const int institution = 3;
    auto drawSeat = [&]() {
        if (rnd.Chance(0.18))
            return institution;
        // Raising u to the power 2.2 crowds draws toward the front. For example, u = 0.5 gives
        // 0.218, which is position 261 of 1200, so half these draws land in the first 22 percent.
        // Unit is below 1, so the index stays below the seat count.
        return seatOrder[size_t(std::pow(rnd.Unit(), 2.2) * double(seatOrder.size()))];
    };

    records.reserve(listings.size() * 9);
    auto amount = [](double v) { return std::round(v * 100.0) / 100.0; };
    for (const TListing &l : listings) {
        // Listings given no turnover by the walk fall back to 1e8 yuan.
        const double turnover = l.turnover > 0 ? l.turnover : 1e8;
        struct TEntry { int seat; double buy, sell; };
        std::vector<TEntry> entries;
        auto find = [&](int seat) -> TEntry * {
            if (seat == institution)
                return nullptr; // several institutional rows may stand in one list
            for (TEntry &e : entries)
                if (e.seat == seat)
                    return &e;
            return nullptr;
        };
        double share = 0.02 + rnd.Unit() * 0.06;
        // Each later buyer takes 60 to 90 percent of the previous share: with turnover 1e8 and a
        // first share of 0.05 the first buy is 5,000,000, and a factor of 0.75 makes the next
        // 3,750,000.
        for (int k = 0; k < 5; ++k, share *= 0.6 + rnd.Unit() * 0.3) {
            const int seat = drawSeat();
            // A seat drawn again adds to its own row; the pointer is used before the next
            // push_back, which could move the entries.
            TEntry *e = find(seat);
            if (!e) {
                entries.push_back({seat, 0.0, 0.0});
                e = &entries.back();
            }
            e->buy += amount(turnover * share);
            if (rnd.Chance(0.05))
                e->sell += amount(turnover * share * rnd.Unit() * 0.2);
        }
        share = 0.015 + rnd.Unit() * 0.05;
        for (int k = 0; k < 5; ++k, share *= 0.6 + rnd.Unit() * 0.3) {
            // A seller is sometimes one of the buyers: the seat then stands on both sides.
            const int seat = rnd.Chance(0.08) && !entries.empty() ? entries[size_t(rnd.Int(0, int(entries.size()) - 1))].seat
                                                                 : drawSeat();
            TEntry *e = find(seat);
            if (!e) {
                entries.push_back({seat, 0.0, 0.0});
                e = &entries.back();
            }
            e->sell += amount(turnover * share);
        }
        // Each entry becomes one record, so a listing yields at most ten rows, and a seat on both
        // sides is one row.
        for (TEntry &e : entries) {
            if (rnd.Chance(0.02))
                e.sell = e.buy > 0 ? e.buy : e.sell; // equal amounts on both sides
            TLhbRecord r;
            r.cId = l.stock;
            r.yId = e.seat;
            r.Buy = e.buy;
            r.Sell = e.sell;
            r.Date = days[size_t(l.day)];
            records.push_back(r);
        }
    }
}

} // namespace

std::vector<qint32> TradingDays(const QDate &end, int count)
{
    std::vector<qint32> days;
    QDate d = end;
    // Only Monday to Friday count; holidays are not skipped. A count of 0 gives an empty vector.
    while (int(days.size()) < count) {
        if (d.dayOfWeek() <= 5)
            days.push_back(DateToInt(d));
        d = d.addDays(-1);
    }
    std::reverse(days.begin(), days.end());
    return days;
}



bool WalkMarket(TRandom &rnd, const TDemoScale &scale, const std::vector<qint32> &days, std::vector<TDemoStock> &stocks,
                int seatCount, const std::function<bool(const TDemoStock &, const std::vector<TDayBar> &)> &writeBars,
                TDemoMarket &out)
{
    std::vector<std::vector<int>> listingsOf(stocks.size());
    std::vector<TListing> listings = DrawListings(rnd, scale, stocks, listingsOf);
    // When a write fails, no records are made, and out.Finance keeps what was added so far.
    if (!WalkBars(rnd, scale, days, stocks, listings, listingsOf, writeBars, out.Finance))
        return false;
    MakeRecords(rnd, seatCount, days, listings, out.Records);
    return true;
}
