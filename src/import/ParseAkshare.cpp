// The akshare exports: stock_lhb_yyb_detail_em, stock_zh_a_hist and stock_hold_management_detail_em.
#include "import/ParseKinds.h"

#include <cmath>

void ParseYybDetail(TRowFields &f, TImportInput &in)
{
    const int seat = f.Col(QStringLiteral("营业部名称")), date = f.Col(QStringLiteral("交易日期")),
              code = f.Col(QStringLiteral("股票代码")), name = f.Col(QStringLiteral("股票名称")),
              buy = f.Col(QStringLiteral("买入金额")), sell = f.Col(QStringLiteral("卖出金额")),
              reason = f.Col(QStringLiteral("上榜原因"));
    while (f.NextRow()) {
        TSeatRow r;
        if (!f.Date(date, r.Date) || !f.Code(code, r.Code) || !f.Number(buy, r.Buy) || !f.Number(sell, r.Sell))
            continue;
        if ((r.Buy && *r.Buy < 0) || (r.Sell && *r.Sell < 0)) {
            f.Fail(r.Buy && *r.Buy < 0 ? buy : sell, QStringLiteral("a negative amount"));
            continue;
        }
        r.Seat = f.Text(seat);
        if (r.Seat.isEmpty()) {
            f.Fail(seat, QStringLiteral("no seat name"));
            continue;
        }
        r.Reason = f.Text(reason);
        r.Order = f.Order();
        const QString n = f.Text(name);
        if (!n.isEmpty())
            in.Names.push_back({r.Code, n, r.Date, r.Order});
        in.SeatHistories.push_back(std::move(r));
    }
}

void ParseZhAHist(TRowFields &f, TImportInput &in, const QString &fileCode)
{
    const int date = f.Col(QStringLiteral("日期")), code = f.Col(QStringLiteral("股票代码"));
    const TBarColumns cols{{f.Col(QStringLiteral("开盘")), f.Col(QStringLiteral("最高")), f.Col(QStringLiteral("最低")),
                            f.Col(QStringLiteral("收盘"))},
                           f.Col(QStringLiteral("成交量")), f.Col(QStringLiteral("成交额")), 0.001};
    while (f.NextRow()) {
        TBarRow b;
        qint32 d = 0;
        b.Code = fileCode;
        if ((code >= 0 && !f.Code(code, b.Code)) || !f.Date(date, d) || !ReadImportBar(f, d, cols, b.Bar))
            continue;
        b.Order = f.Order();
        in.Bars.push_back(std::move(b));
    }
}

void ParseHoldManagement(TRowFields &f, TImportInput &in)
{
    const int date = f.Col(QStringLiteral("日期")), code = f.Col(QStringLiteral("代码")),
              name = f.Col(QStringLiteral("名称")), person = f.Col(QStringLiteral("变动人")),
              shares = f.Col(QStringLiteral("变动股数")), price = f.Col(QStringLiteral("成交均价")),
              amount = f.Col(QStringLiteral("变动金额")), reason = f.Col(QStringLiteral("变动原因")),
              ratio = f.Col(QStringLiteral("变动比例")), after = f.Col(QStringLiteral("变动后持股数")),
              kind = f.Col(QStringLiteral("持股种类")), executive = f.Col(QStringLiteral("董监高人员姓名")),
              position = f.Col(QStringLiteral("职务")), relation = f.Col(QStringLiteral("变动人与董监高的关系"));
    while (f.NextRow()) {
        THoldingChange c;
        std::optional<double> s, p, a, r, h;
        qint64 held = 0;
        if (!f.Date(date, c.Date) || !f.Code(code, c.Code) || !f.Number(shares, s) || !f.Number(price, p)
            || (amount >= 0 && !f.Number(amount, a)) || (ratio >= 0 && !f.Number(ratio, r))
            || (after >= 0 && !f.Number(after, h)) || (s && !ShareCount(f, shares, *s, c.Shares))
            || (h && !ShareCount(f, after, *h, held)))
            continue;
        c.Person = f.Text(person);
        // The gateway shows a change only with its shares and price; neither is ever made up.
        if (!s || c.Shares == 0 || !p || *p < 0 || c.Person.isEmpty()) {
            ++in.HoldingsSkipped;
            continue;
        }
        c.Price = *p;
        // The amount takes the sign of the shares: negative for a decrease.
        if (a)
            c.Amount = std::abs(*a) * (c.Shares < 0 ? -1.0 : 1.0);
        c.Ratio = r;
        if (h)
            c.After = held;
        c.Name = f.Text(name);
        c.Reason = f.Text(reason);
        c.Kind = f.Text(kind);
        c.Executive = f.Text(executive);
        c.Position = f.Text(position);
        c.Relation = f.Text(relation);
        in.Holdings.push_back(std::move(c));
    }
}
