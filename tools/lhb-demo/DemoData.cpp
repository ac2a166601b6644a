/*
 * Builds a whole demo data set from one seed. The default configuration tree supplies every file
 * path and the key that packs the code, seat and disclosure tables. Trading days, stocks and seats
 * are generated first, then the market walk stages one bar file per stock through the writer. The
 * tables, finance data and holdings file are staged after that, and nothing is committed unless
 * every stage succeeded.
 */
#include "DemoData.h"

#include "DemoHoldings.h"
#include "DemoMarket.h"
#include "app/Config.h"
#include "app/Json.h"
#include "import/DataSetWriter.h"

bool WriteDemo(const TDemoOptions &opt, TDemoSummary &summary, QString &error)
{
    TRandom rnd(opt.Seed);
    TDemoScale scale;
    // Full mode replaces the TDemoScale defaults with the large sizes; otherwise the defaults
    // stand.
    if (opt.Full) {
        scale.Days = 2500;
        scale.Stocks = 5000;
        scale.Seats = 8000;
        scale.PerDayLo = 95;
        scale.PerDayHi = 125;
    }

    TMVJson json;
    BuildDefaultTree(json);
    const QString key = json.S(QStringLiteral("app.pass"));
    TDataSetWriter writer(opt.OutDir);
    // Every failure path reports the writer's own error text.
    auto fail = [&]() {
        error = writer.Error();
        return false;
    };

    const std::vector<qint32> days = TradingDays(opt.End, scale.Days);
    std::vector<TDemoStock> stocks = MakeStocks(rnd, scale.Stocks, scale.Days);
    const std::vector<QString> seats = MakeSeats(rnd, scale.Seats);
    TDemoMarket market;
    // Called by the walk once per stock, so each bar file is staged as soon as its bars exist.
    const auto writeBars = [&](const TDemoStock &st, const std::vector<TDayBar> &bars) {
        return writer.Stage(BarConfigPath(json, st.code), RecordBytes(bars));
    };
    if (!WalkMarket(rnd, scale, days, stocks, scale.Seats, writeBars, market))
        return fail();

    std::vector<TCodeRecord> codeRecs;
    for (const TDemoStock &s : stocks)
        codeRecs.push_back(MakeCode(s.code, s.name));
    std::vector<TYybRecord> yybRecs;
    for (const QString &s : seats)
        yybRecs.push_back(MakeYyb(s));
    // The service gateway's holdings data: the client never reads it, the gateway serves it.
    int holdings = 0;
    // The requested change count is 900 or 320, while holdings receives the number actually
    // written, which can be lower.
    const QByteArray holdingsBytes = MakeHoldings(stocks, days, opt.Seed, opt.Full ? 900 : 320, holdings);
    // The && chain stops at the first failed Stage, and Commit runs only after all of them
    // succeeded.
    const bool ok = writer.Stage(json.S(QStringLiteral("data.code")), PackDataFile(RecordBytes(codeRecs), key))
        && writer.Stage(json.S(QStringLiteral("data.yyb")), PackDataFile(RecordBytes(yybRecs), key))
        && writer.Stage(json.S(QStringLiteral("data.lhb")), PackDataFile(RecordBytes(market.Records), key))
        && writer.Stage(json.S(QStringLiteral("data.finance")), FinanceFileBytes(market.Finance))
        && writer.Stage(json.S(QStringLiteral("data.path")) + QStringLiteral("ggcg.json"), holdingsBytes)
        && writer.Commit();
    if (!ok)
        return fail();
    // The summary is filled only after a successful commit.
    summary.Holdings = holdings;
    summary.Stocks = int(stocks.size());
    summary.Seats = int(seats.size());
    summary.Days = scale.Days;
    summary.Records = qint64(market.Records.size());
    summary.FirstDate = days.front();
    summary.LastDate = days.back();
    return true;
}
