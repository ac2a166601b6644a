// The Tushare Pro exports: top_inst, top_list, daily, stock_basic, daily_basic and stk_holdertrade.
#include "import/ParseKinds.h"

#include <cmath>

void ParseTopInst(TRowFields &f, TImportInput &in)
{
    const TSeatColumns cols{f.Col(QStringLiteral("trade_date")), f.Col(QStringLiteral("ts_code")),
                            f.Col(QStringLiteral("exalter")), f.Col(QStringLiteral("buy")), f.Col(QStringLiteral("sell")),
                            f.Col(QStringLiteral("reason"))};
    const int side = f.Col(QStringLiteral("side"));
    while (f.NextRow()) {
        TSeatRow r;
        std::optional<double> s;
        if (!ReadSeatRow(f, cols, r) || !f.Number(side, s))
            continue;
        if (!s || (*s != 0.0 && *s != 1.0)) {
            f.Fail(side, QStringLiteral("\"%1\" is no side: 0 for the buyers, 1 for the sellers").arg(f.Text(side)));
            continue;
        }
        r.Side = int(*s);
        in.Seats.push_back(std::move(r));
    }
}

void ParseTopList(TRowFields &f, TImportInput &in)
{
    const int date = f.Col(QStringLiteral("trade_date")), code = f.Col(QStringLiteral("ts_code")),
              name = f.Col(QStringLiteral("name")), buy = f.Col(QStringLiteral("l_buy")),
              sell = f.Col(QStringLiteral("l_sell")), reason = f.Col(QStringLiteral("reason"));
    while (f.NextRow()) {
        TListingTotals t;
        if (!f.Date(date, t.Date) || !f.Code(code, t.Code) || !f.Number(buy, t.Buy) || !f.Number(sell, t.Sell))
            continue;
        t.Reason = f.Text(reason);
        const QString n = f.Text(name);
        if (!n.isEmpty())
            in.Names.push_back({t.Code, n, t.Date, f.Order()});
        in.Totals.push_back(std::move(t));
    }
}

void ParseDaily(TRowFields &f, TImportInput &in)
{
    const int code = f.Col(QStringLiteral("ts_code")), date = f.Col(QStringLiteral("trade_date"));
    const TBarColumns cols{{f.Col(QStringLiteral("open")), f.Col(QStringLiteral("high")), f.Col(QStringLiteral("low")),
                            f.Col(QStringLiteral("close"))},
                           f.Col(QStringLiteral("vol")), f.Col(QStringLiteral("amount")), 1.0};
    ParseBarRows(f, in, code, date, cols, QString());
}

void ParseStockBasic(TRowFields &f, TImportInput &in)
{
    const int code = f.Col(QStringLiteral("ts_code")), name = f.Col(QStringLiteral("name"));
    while (f.NextRow()) {
        TNameRow n;
        if (!f.Code(code, n.Code))
            continue;
        n.Name = f.Text(name);
        n.Rank = CurrentNameRank;
        n.Order = f.Order();
        if (!n.Name.isEmpty())
            in.Names.push_back(std::move(n));
    }
}

void ParseDailyBasic(TRowFields &f, TImportInput &in)
{
    const int code = f.Col(QStringLiteral("ts_code")), date = f.Col(QStringLiteral("trade_date")),
              shares = f.Col(QStringLiteral("float_share"));
    while (f.NextRow()) {
        TShareRow s;
        std::optional<double> v;
        if (!f.Code(code, s.Code) || !f.Date(date, s.Date) || !f.Number(shares, v))
            continue;
        if (!v)
            continue; // no float shares given: the stock keeps no finance record from this row
        if (*v < 0) {
            f.Fail(shares, QStringLiteral("a negative share count"));
            continue;
        }
        s.FloatShare = *v;
        s.Order = f.Order();
        in.Shares.push_back(std::move(s));
    }
}

void ParseHolderTrade(TRowFields &f, TImportInput &in)
{
    const int code = f.Col(QStringLiteral("ts_code")), date = f.Col(QStringLiteral("ann_date")),
              holder = f.Col(QStringLiteral("holder_name")), type = f.Col(QStringLiteral("holder_type")),
              inDe = f.Col(QStringLiteral("in_de")), vol = f.Col(QStringLiteral("change_vol")),
              ratio = f.Col(QStringLiteral("change_ratio")), after = f.Col(QStringLiteral("after_share")),
              price = f.Col(QStringLiteral("avg_price"));
    while (f.NextRow()) {
        THoldingChange c;
        double shares = 0;
        qint64 held = 0;
        std::optional<double> r, a, p;
        if (!f.Code(code, c.Code) || !f.Date(date, c.Date) || !f.Amount(vol, shares)
            || (ratio >= 0 && !f.Number(ratio, r)) || (after >= 0 && !f.Number(after, a))
            || (price >= 0 && !f.Number(price, p)) || !ShareCount(f, vol, shares, c.Shares)
            || (a && !ShareCount(f, after, *a, held)))
            continue;
        const QString direction = f.Text(inDe).toUpper();
        if (direction != u"IN" && direction != u"DE") {
            f.Fail(inDe, QStringLiteral("\"%1\" is neither IN nor DE").arg(f.Text(inDe)));
            continue;
        }
        c.Person = f.Text(holder);
        // Only the executives' own changes belong in the list (G); companies (C) and other holders (P) do not.
        // A change without a price cannot be shown by the gateway; a price is never made up.
        if (f.Text(type).toUpper() != u"G" || c.Person.isEmpty() || !p || *p < 0 || c.Shares == 0) {
            ++in.HoldingsSkipped;
            continue;
        }
        if (direction == u"DE")
            c.Shares = -c.Shares;
        c.Price = *p;
        if (r)
            c.Ratio = std::abs(*r) * 10.0 * (c.Shares < 0 ? -1.0 : 1.0); // percent of the float shares → per mille
        if (a)
            c.After = held;
        c.Executive = c.Person;
        in.Holdings.push_back(std::move(c));
    }
}
