#include "Listings.h"

#include "import/SeatNames.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace {

int FileOf(TRowOrder order)
{
    return int(order >> 32);
}

// Keys of seat names, each computed once: the same few thousand names fill every listing.
class TKeyCache
{
public:
    const QByteArray &Key(const QString &name)
    {
        auto it = m_keys.find(name);
        if (it == m_keys.end())
            it = m_keys.insert(name, SeatKey(name));
        return *it;
    }

private:
    QHash<QString, QByteArray> m_keys;
};

struct TShared
{
    QByteArray Key;
    int Side, File;
    std::optional<double> Buy, Sell;
    bool Paired;
};

// The rows of one listing, in row order, merged into its records.
TMergedListing MergeGroup(const std::vector<const TSeatRow *> &rows, TKeyCache &keys)
{
    TMergedListing l;
    l.Date = rows.front()->Date;
    l.Code = rows.front()->Code;
    l.Reason = rows.front()->Reason;
    l.OneDay = !IsMultiDayReason(l.Reason);
    // Candidates of an ordinary seat's amounts, the preferred side first: its buy from the buying side's
    // row, its sell from the selling side's, a row without a side in between.
    struct TSlots
    {
        std::optional<double> Buy[3], Sell[3];
    };
    std::vector<TSlots> candidates;
    QHash<QByteArray, int> byKey;
    std::vector<TShared> shared;
    for (const TSeatRow *r : rows) {
        const QByteArray &key = keys.Key(r->Seat);
        if (IsSharedSeat(r->Seat)) {
            const auto same = [&](const TShared &s, int side) {
                return s.Key == key && s.Side == side && s.Buy == r->Buy && s.Sell == r->Sell;
            };
            // The same row again from another file (exports that overlap) is already counted.
            if (std::any_of(shared.begin(), shared.end(),
                            [&](const TShared &s) { return same(s, r->Side) && s.File != FileOf(r->Order); }))
                continue;
            // An investor among both the buyers and the sellers: the same row on the selling side.
            if (r->Side == 1 && r->Buy && r->Sell) {
                auto pair = std::find_if(shared.begin(), shared.end(), [&](const TShared &s) { return same(s, 0) && !s.Paired; });
                if (pair != shared.end()) {
                    pair->Paired = true;
                    continue;
                }
            }
            shared.push_back({key, r->Side, FileOf(r->Order), r->Buy, r->Sell, false});
            l.Records.push_back({r->Seat, key, r->Buy.value_or(0.0), r->Sell.value_or(0.0)});
            candidates.emplace_back();
            continue;
        }
        int at = byKey.value(key, -1);
        if (at < 0) {
            at = int(l.Records.size());
            byKey.insert(key, at);
            l.Records.push_back({r->Seat, key, 0.0, 0.0});
            candidates.emplace_back();
        }
        TSlots &s = candidates[size_t(at)];
        const int buyRank = r->Side == 0 ? 0 : r->Side < 0 ? 1 : 2;
        if (r->Buy && !s.Buy[buyRank])
            s.Buy[buyRank] = r->Buy;
        if (r->Sell && !s.Sell[2 - buyRank])
            s.Sell[2 - buyRank] = r->Sell;
    }
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        const TSlots &s = candidates[size_t(*it)];
        TMergedRecord &rec = l.Records[size_t(*it)];
        for (int k = 2; k >= 0; --k) {
            if (s.Buy[k])
                rec.Buy = *s.Buy[k];
            if (s.Sell[k])
                rec.Sell = *s.Sell[k];
        }
    }
    for (const TMergedRecord &rec : l.Records)
        l.Total += rec.Buy + rec.Sell;
    return l;
}

// The listing kept among those of one stock and date: a one-day one where there is one, then the largest
// total; equal totals go to the first reason in text order, so the choice never depends on file order.
size_t Choose(const std::vector<TMergedListing> &listings, size_t begin, size_t end)
{
    size_t best = begin;
    for (size_t i = begin + 1; i < end; ++i) {
        const TMergedListing &a = listings[i], &b = listings[best];
        if (std::make_tuple(a.OneDay, a.Total) > std::make_tuple(b.OneDay, b.Total))
            best = i;
    }
    return best;
}

} // namespace

bool IsMultiDayReason(const QString &reason)
{
    return reason.contains(QStringLiteral("连续")) || reason.contains(QStringLiteral("累计"))
        || reason.contains(QStringLiteral("期间")) || reason.contains(QStringLiteral("退市整理期"));
}

std::vector<TMergedListing> MergeListings(std::vector<TSeatRow> rows, TMergeStats &stats)
{
    std::sort(rows.begin(), rows.end(), [](const TSeatRow &a, const TSeatRow &b) {
        return std::tie(a.Date, a.Code, a.Reason, a.Order) < std::tie(b.Date, b.Code, b.Reason, b.Order);
    });
    TKeyCache keys;
    std::vector<TMergedListing> all;
    std::vector<const TSeatRow *> group;
    for (size_t i = 0; i < rows.size(); ++i) {
        group.push_back(&rows[i]);
        const bool last = i + 1 == rows.size();
        if (last || std::tie(rows[i].Date, rows[i].Code, rows[i].Reason) != std::tie(rows[i + 1].Date, rows[i + 1].Code, rows[i + 1].Reason)) {
            all.push_back(MergeGroup(group, keys));
            group.clear();
        }
    }
    std::vector<TMergedListing> kept;
    for (size_t b = 0; b < all.size();) {
        size_t e = b + 1;
        while (e < all.size() && all[e].Date == all[b].Date && all[e].Code == all[b].Code)
            ++e;
        kept.push_back(std::move(all[Choose(all, b, e)]));
        stats.Dropped += int(e - b - 1);
        b = e;
    }
    stats.Kept += int(kept.size());
    return kept;
}

std::vector<TMergedListing> MergeSeatHistories(std::vector<TSeatRow> rows,
                                               const std::set<std::pair<qint32, QString>> &covered, TMergeStats &stats)
{
    TKeyCache keys;
    struct TKeyed
    {
        QByteArray Key;
        const TSeatRow *Row;
    };
    std::vector<TKeyed> keyed;
    for (const TSeatRow &r : rows) {
        if (covered.count({r.Date, r.Code}))
            ++stats.HistoryRowsDropped;
        else
            keyed.push_back({keys.Key(r.Seat), &r});
    }
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed &a, const TKeyed &b) {
        return std::tie(a.Row->Date, a.Row->Code, a.Key, a.Row->Reason, a.Row->Order)
            < std::tie(b.Row->Date, b.Row->Code, b.Key, b.Row->Reason, b.Row->Order);
    });
    // One listing per stock, date, seat and reason; then per stock, date and seat the one kept.
    std::vector<TMergedListing> perSeat;
    std::vector<QByteArray> seatOf;
    std::vector<const TSeatRow *> group;
    for (size_t i = 0; i < keyed.size(); ++i) {
        group.push_back(keyed[i].Row);
        const TSeatRow &a = *keyed[i].Row;
        if (i + 1 == keyed.size() || keyed[i + 1].Key != keyed[i].Key
            || std::tie(a.Date, a.Code, a.Reason) != std::tie(keyed[i + 1].Row->Date, keyed[i + 1].Row->Code, keyed[i + 1].Row->Reason)) {
            perSeat.push_back(MergeGroup(group, keys));
            seatOf.push_back(keyed[i].Key);
            group.clear();
        }
    }
    std::vector<TMergedListing> out;
    for (size_t b = 0; b < perSeat.size();) {
        size_t e = b + 1;
        while (e < perSeat.size() && perSeat[e].Date == perSeat[b].Date && perSeat[e].Code == perSeat[b].Code && seatOf[e] == seatOf[b])
            ++e;
        for (size_t i = b; i < e; ++i)
            if (i != Choose(perSeat, b, e))
                stats.HistoryRowsDropped += int(perSeat[i].Records.size());
        TMergedListing &chosen = perSeat[Choose(perSeat, b, e)];
        if (out.empty() || out.back().Date != chosen.Date || out.back().Code != chosen.Code) {
            out.push_back(chosen);
            ++stats.Kept;
        } else {
            out.back().Records.insert(out.back().Records.end(), chosen.Records.begin(), chosen.Records.end());
            out.back().Total += chosen.Total;
        }
        b = e;
    }
    return out;
}
