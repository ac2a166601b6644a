/*
 * Loads the code, seat, listing and finance tables of a data set and merges imported data into
 * them. LoadTables reads each table whole or fails before anything is changed; ApplyListings,
 * ApplyNames and ApplyShares then edit TDataTables in place and add their counts to TTableStats.
 * Listing records refer to stocks and seats by index in t.Codes and t.Seats, so existing entries
 * keep their places and new ones are appended.
 */
#include "DataTables.h"

#include "app/Json.h"
#include "app/MV_Pub.h"
#include "data/ImageFile.h"
#include "data/Stock.h"
#include "import/DataSetFiles.h"
#include "import/SeatNames.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace {

// A missing file is an empty table, not an error; an image whose size is not a whole number of
// records is refused.
template <typename T>
bool LoadTable(const QString &path, const QString &key, std::vector<T> &out, QString &error)
{
    out.clear();
    if (!QFileInfo::exists(path))
        return true;
    TMemoryStream image;
    if (!InflateDataFile(path, key, image) || image.Size() % qint64(sizeof(T)) != 0) {
        error = QStringLiteral("%1 cannot be read whole (damaged, or written with another key); nothing was changed")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
    out = RecordsOf<T>(image.Data);
    return true;
}

QString CodeOf(const TCodeRecord &r)
{
    return GbkField(r.Code, 6);
}

} // namespace

bool LoadTables(const QString &root, const TMVJson &json, const QString &key, TDataTables &t, QString &error)
{
    const QDir dir(root);
    auto path = [&](const char *config) { return dir.filePath(NativePath(json.S(QString::fromLatin1(config)))); };
    if (!LoadTable(path("data.code"), key, t.Codes, error) || !LoadTable(path("data.yyb"), key, t.Seats, error)
        || !LoadTable(path("data.lhb"), key, t.Records, error))
        return false;
    t.Finance.clear();
    const QString finance = path("data.finance");
    QByteArray bytes;
    if (QFileInfo::exists(finance)) {
        // A non-empty file shorter than the header, or a body that is not whole records, is
        // refused; the record count comes from the body's size, not from the header.
        if (!ReadWholeFile(finance, bytes) || (bytes.size() > 0 && bytes.size() < FinanceHeaderSize)
            || (bytes.size() - FinanceHeaderSize) % qsizetype(sizeof(TFinanceRecord)) != 0) {
            error = QStringLiteral("%1 cannot be read whole; nothing was changed").arg(QDir::toNativeSeparators(finance));
            return false;
        }
        t.Finance = RecordsOf<TFinanceRecord>(bytes.mid(FinanceHeaderSize));
    }
    return true;
}

// Each listing's records are appended after the existing ones; a day listing first replaces every
// record on its date, a history listing only those with its date, stock and seat.
void ApplyListings(TDataTables &t, const std::vector<TMergedListing> &days, const std::vector<TMergedListing> &histories,
                   TTableStats &stats)
{
    QHash<QString, int> codeIndex;
    // For a duplicated code or seat key the first entry is the one used.
    for (int i = 0; i < int(t.Codes.size()); ++i)
        if (!codeIndex.contains(CodeOf(t.Codes[size_t(i)])))
            codeIndex.insert(CodeOf(t.Codes[size_t(i)]), i);
    QHash<QByteArray, int> seatIndex;
    for (int i = 0; i < int(t.Seats.size()); ++i) {
        const QByteArray key = SeatKey(GbkField(t.Seats[size_t(i)].Name, 64));
        if (!seatIndex.contains(key))
            seatIndex.insert(key, i);
    }
    // Every imported listing in date and code order; new stocks and seats get their indexes in that order, so
    // importing days one by one numbers them as importing them at once does.
    std::vector<std::pair<const TMergedListing *, bool>> listings;
    for (const TMergedListing &l : days)
        listings.push_back({&l, false});
    for (const TMergedListing &l : histories)
        listings.push_back({&l, true});
    std::sort(listings.begin(), listings.end(), [](const auto &a, const auto &b) {
        return std::tie(a.first->Date, a.first->Code) < std::tie(b.first->Date, b.first->Code);
    });
    std::set<qint32> replacedDays;
    std::set<std::tuple<qint32, int, int>> replacedSeats;
    std::vector<TLhbRecord> added;
    for (const auto &[l, history] : listings) {
        // An unknown code is appended with an empty name, which ApplyNames may fill later.
        int cId = codeIndex.value(l->Code, -1);
        if (cId < 0) {
            cId = int(t.Codes.size());
            t.Codes.push_back(MakeCode(l->Code, QString()));
            codeIndex.insert(l->Code, cId);
            ++stats.NewStocks;
        }
        if (!history)
            replacedDays.insert(l->Date);
        for (const TMergedRecord &r : l->Records) {
            int yId = seatIndex.value(r.Key, -1);
            if (yId < 0) {
                yId = int(t.Seats.size());
                t.Seats.push_back(MakeYyb(r.Seat));
                seatIndex.insert(r.Key, yId);
                ++stats.NewSeats;
            }
            if (history)
                replacedSeats.insert({l->Date, cId, yId});
            added.push_back(TLhbRecord{cId, yId, r.Buy, r.Sell, l->Date});
        }
    }
    // Example: with records on date D for stock 5 at seats 2 and 3, a history listing of D for
    // stock 5 naming seat 2 removes only the first, while a day listing of D removes both.
    const auto replaced = [&](const TLhbRecord &r) {
        return replacedDays.count(r.Date) || replacedSeats.count({r.Date, r.cId, r.yId});
    };
    const size_t before = t.Records.size();
    t.Records.erase(std::remove_if(t.Records.begin(), t.Records.end(), replaced), t.Records.end());
    stats.Replaced += qint64(before - t.Records.size());
    stats.Records += qint64(added.size());
    t.Records.insert(t.Records.end(), added.begin(), added.end());
    // The stable sort by date keeps the remaining old records ahead of the added ones within a
    // date, and the added ones in listing order.
    std::stable_sort(t.Records.begin(), t.Records.end(), [](const TLhbRecord &a, const TLhbRecord &b) { return a.Date < b.Date; });

    // Days counts distinct dates over day and history listings alike.
    std::set<qint32> dates;
    for (const auto &entry : listings)
        dates.insert(entry.first->Date);
    stats.Days = int(dates.size());
    if (!dates.empty()) {
        stats.FirstDate = *dates.begin();
        stats.LastDate = *dates.rbegin();
    }
}

// For each code the row with the highest (Rank, Order) wins; on a tie the earlier row stays.
QHash<QString, QString> LatestNames(const std::vector<TNameRow> &names)
{
    QHash<QString, const TNameRow *> best;
    for (const TNameRow &n : names) {
        const TNameRow *&b = best[n.Code];
        if (!b || std::tie(n.Rank, n.Order) > std::tie(b->Rank, b->Order))
            b = &n;
    }
    QHash<QString, QString> out;
    for (auto it = best.cbegin(); it != best.cend(); ++it)
        out.insert(it.key(), (*it)->Name);
    return out;
}

// Only codes already in t.Codes get names; the name is cut to its 8-byte GBK field first, and a
// change is written and counted only when those bytes differ.
void ApplyNames(TDataTables &t, const std::vector<TNameRow> &names, TTableStats &stats)
{
    const QHash<QString, QString> latest = LatestNames(names);
    for (TCodeRecord &c : t.Codes) {
        const auto n = latest.constFind(CodeOf(c));
        if (n == latest.cend())
            continue;
        const QByteArray field = GbkFieldBytes(*n, 8);
        if (std::memcmp(c.Name, field.constData(), 8) != 0) {
            std::memcpy(c.Name, field.constData(), 8);
            ++stats.Names;
        }
    }
}

// The latest row per code is the one with the highest (Date, Order).
void ApplyShares(TDataTables &t, const std::vector<TShareRow> &shares, TTableStats &stats)
{
    std::map<QString, const TShareRow *> latest; // by code, so new records are appended in code order
    for (const TShareRow &s : shares) {
        const TShareRow *&l = latest[s.Code];
        if (!l || std::tie(s.Date, s.Order) > std::tie(l->Date, l->Order))
            l = &s;
    }
    // A stock's record is the first of its market and code, as the lookup finds it.
    QHash<QString, size_t> index;
    for (size_t i = 0; i < t.Finance.size(); ++i) {
        // The key is the upper-cased market, a slash and the code, built the same way as the
        // lookup below.
        const QString id = GbkField(t.Finance[i].Market, 2).toUpper() + u'/' + GbkField(t.Finance[i].Code, 6);
        if (!index.contains(id))
            index.insert(id, i);
    }
    for (const auto &[code, s] : latest) {
        const QString market = TStock::MarketOf(code).toUpper();
        // In 10,000 shares; with a close in thousandths of a yuan, ShareBase × Close is the value in yuan.
        const float base = float(s->FloatShare * 10.0);
        const auto it = index.constFind(market + u'/' + code);
        if (it != index.cend())
            t.Finance[*it].ShareBase = base;
        else
            t.Finance.push_back(MakeFinance(market, code, base));
        // Counted once per code, whether its record was updated or appended.
        ++stats.FinanceRecords;
    }
}
