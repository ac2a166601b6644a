/*
 * Generates executives' holding changes for a random set of demo stocks and packs them, with each
 * stock's latest quote, into the holdings file bytes. Eligible stocks are shuffled and about a
 * third of count kept; each gets one to four executives with a starting holding. Events are drawn
 * over the last window trading days, sorted by day, then replayed so every change updates a
 * running holding and sells never exceed it.
 */
#include "DemoHoldings.h"

#include "import/HoldingsFile.h"

#include <map>

namespace {

struct TExecutive
{
    QString name, position;
    // The running holding, updated as the changes are replayed.
    qint64 held = 0;
};

struct THoldingStock
{
    size_t stock;           // index into the demo stocks
    double buyBias;         // chance that a market trade is a purchase
    std::vector<TExecutive> executives;
};

} // namespace

// Realistic changes of the executives' holdings of some demo stocks, with the latest quote of each,
// as the gateway's holdings data file (JSON). Deterministic for the seed.
QByteArray MakeHoldings(const std::vector<TDemoStock> &stocks, const std::vector<qint32> &days, quint64 seed,
                        int count, int &written)
{
    // A fresh generator from a value derived from the seed, so the output depends on the seed
    // alone and not on draws made elsewhere.
    TRandom rnd(seed * 0x9E3779B97F4A7C15ull + 0x6767);
    // Event days are indices below window; they index both recentCloses and the last window
    // entries of days.
    const int window = std::min(HoldingDays, int(days.size()));
    std::vector<size_t> eligible;
    for (size_t s = 0; s < stocks.size(); ++s) {
        const TDemoStock &st = stocks[s];
        if (!st.index && st.hasBars && !st.market.isEmpty() && !st.recentCloses.empty() && st.recentCloses.front() > 0)
            eligible.push_back(s);
    }
    written = 0;
    if (eligible.empty())
        return QByteArray();
    // A Fisher–Yates shuffle driven by rnd, so the chosen stocks are fixed for a given seed.
    for (size_t i = eligible.size(); i > 1; --i)
        std::swap(eligible[i - 1], eligible[size_t(rnd.Next() % i)]);
    // Keeps count / 3 stocks, at least 1: 320 keeps 106 and 900 keeps 300, or fewer when fewer
    // stocks are eligible.
    eligible.resize(std::min(eligible.size(), size_t(std::max(1, count / 3))));

    std::vector<THoldingStock> chosen;
    for (size_t s : eligible) {
        THoldingStock h{s, rnd.Pick(std::vector<double>{0.15, 0.5, 0.85}), {}};
        const int n = rnd.Int(1, 4);
        for (int k = 0; k < n; ++k) {
            TExecutive e;
            e.name = PersonName(rnd, rnd.Pick(Surnames));
            e.position = k == 0 ? Positions[size_t(rnd.Int(0, 1))] : rnd.Pick(Positions);
            // 2e4 · 2000^u, log-uniform from 20,000 to 40,000,000 shares, rounded down to a
            // multiple of 100.
            e.held = qint64(std::exp(std::log(2e4) + rnd.Unit() * std::log(2000.0))) / 100 * 100;
            h.executives.push_back(e);
        }
        chosen.push_back(h);
    }

    // Who changed a holding on which day; the shares follow in date order, so holdings never go negative.
    struct TEvent
    {
        int day;
        size_t stock, executive;
        QString person, relation, reason;
        qint64 *held;
    };
    std::map<std::pair<size_t, QString>, qint64> relativesHeld;
    std::vector<TEvent> events;
    for (int i = 0; i < count; ++i) {
        // Raising the draw to the power 1.6 favours low indices: with 100 stocks, u = 0.5 gives
        // 0.33 and so stock 33.
        const size_t hs = size_t(std::pow(rnd.Unit(), 1.6) * double(chosen.size())); // some stocks change often
        THoldingStock &h = chosen[hs];
        const size_t ex = size_t(rnd.Int(0, int(h.executives.size()) - 1));
        TExecutive &e = h.executives[ex];
        // The power 1.3 pulls days toward the latest one: with a window of 250, u = 0.5 gives 249
        // − 101 = day 148.
        TEvent ev{window - 1 - int(std::pow(rnd.Unit(), 1.3) * window), hs, ex, e.name, QStringLiteral("本人"), {}, &e.held};
        if (rnd.Chance(0.18)) {
            static const std::vector<QString> relations = {QStringLiteral("配偶"), QStringLiteral("父母"),
                                                           QStringLiteral("子女"), QStringLiteral("兄弟姐妹")};
            ev.relation = rnd.Pick(relations);
            const QString surname = e.name.startsWith(QStringLiteral("欧阳")) ? QStringLiteral("欧阳") : e.name.left(1);
            ev.person = PersonName(rnd, ev.relation == u"配偶" ? rnd.Pick(Surnames) : surname);
            // Keyed by stock and name, so a relative drawn again continues the same holding; one
            // at zero starts afresh at 5,000 to 1,000,000 shares.
            qint64 &held = relativesHeld[{hs, ev.person}];
            if (held == 0)
                held = qint64(std::exp(std::log(5e3) + rnd.Unit() * std::log(200.0))) / 100 * 100;
            // std::map nodes never move on insertion, so this pointer stays valid; &e.held in the
            // same way needs chosen never to grow after this point.
            ev.held = &held;
        }
        const double u = rnd.Unit();
        // The thresholds split the reasons 55, 20, 10, 10 and 5 percent.
        ev.reason = u < 0.55 ? QStringLiteral("二级市场买卖") : u < 0.75 ? QStringLiteral("竞价交易")
            : u < 0.85 ? QStringLiteral("大宗交易") : u < 0.95 ? QStringLiteral("股权激励") : QStringLiteral("协议转让");
        if (ev.relation != u"本人" && ev.reason == u"股权激励")
            ev.reason = QStringLiteral("二级市场买卖"); // incentives go to the executives themselves
        events.push_back(ev);
    }
    // stable_sort keeps the draw order within a day, so the replay stays deterministic.
    std::stable_sort(events.begin(), events.end(), [](const TEvent &a, const TEvent &b) { return a.day < b.day; });

    QJsonArray changes;
    for (const TEvent &ev : events) {
        const THoldingStock &h = chosen[ev.stock];
        const TDemoStock &st = stocks[h.stock];
        const qint32 close = st.recentCloses[size_t(ev.day)];
        if (close <= 0)
            continue;
        bool buy = ev.reason == u"股权激励" ? true : ev.reason == u"协议转让" ? false : rnd.Chance(h.buyBias);
        qint64 size = qint64(std::exp(std::log(1e3) + rnd.Unit() * std::log(500.0))) / 100 * 100 + 100;
        // With under 200 shares held, a sell becomes a buy except for a transfer. A transfer from
        // 50 shares is then skipped below, because its size of 100 exceeds the holding.
        if (!buy && *ev.held < 200)
            buy = ev.reason != u"协议转让";
        // A sell is capped at a quarter of the holding, rounded down to a multiple of 100 and at
        // least 100: from 20,000 shares it sells at most 5,000.
        if (!buy)
            size = std::max<qint64>(100, std::min(size, *ev.held / 4 / 100 * 100));
        if (!buy && size > *ev.held)
            continue;
        const double market = close / 1000.0;
        // The incentive reason prices at 0.45–0.55 of the close, block trades at 0.90–0.98, and
        // the rest near the close with 1% normal noise.
        const double factor = ev.reason == u"股权激励" ? 0.45 + rnd.Unit() * 0.1
            : ev.reason == u"大宗交易" ? 0.9 + rnd.Unit() * 0.08 : 1.0 + rnd.Normal() * 0.01;
        const double price = std::max(0.01, std::round(market * factor * 100.0) / 100.0);
        const qint64 shares = buy ? size : -size;
        *ev.held += shares;
        const TExecutive &e = h.executives[ev.executive];
        THoldingChange c;
        // Maps the window index back to its trading day.
        c.Date = days[days.size() - size_t(window) + size_t(ev.day)];
        c.Code = st.code;
        c.Name = st.name.trimmed();
        c.Person = ev.person;
        c.Shares = shares;
        c.Price = price;
        c.Amount = std::round(double(shares) * price * 100.0) / 100.0;
        c.Reason = ev.reason;
        c.Ratio = std::round(double(shares) / st.shares * 1000.0 * 10000.0) / 10000.0;
        c.After = *ev.held;
        c.Kind = ev.reason == u"股权激励" ? QStringLiteral("限售股") : QStringLiteral("A股");
        c.Executive = e.name;
        c.Position = e.position;
        c.Relation = ev.relation;
        changes.append(ChangeObject(c));
    }
    // Counts only the changes emitted, since skipped events make this fewer than count.
    written = int(changes.size());

    QJsonArray quotes;
    for (const THoldingStock &h : chosen) {
        const TDemoStock &st = stocks[h.stock];
        // The last two closes give the latest quote and the one before it.
        const qint32 last = st.recentCloses.back(), prev = st.recentCloses[st.recentCloses.size() - 2];
        quotes.append(QuoteObject(st.code, st.name.trimmed(), last, prev));
    }
    return HoldingsFileBytes(days.back(), quotes, changes);
}
