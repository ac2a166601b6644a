// The akshare exports: stock_lhb_yyb_detail_em, stock_zh_a_hist and stock_hold_management_detail_em.
#include "import/ParseKinds.h"

#include <cmath>

// Rows that ReadSeatRow rejects are skipped. Each valid row goes to SeatHistories for
// MergeSeatHistories. A non-empty stock name is also recorded with the row's date and order.
void ParseYybDetail(TRowFields &f, TImportInput &in)
{
    const TSeatColumns cols{f.Col(QStringLiteral("交易日期")), f.Col(QStringLiteral("股票代码")),
                            f.Col(QStringLiteral("营业部名称")), f.Col(QStringLiteral("买入金额")),
                            f.Col(QStringLiteral("卖出金额")), f.Col(QStringLiteral("上榜原因"))};
    const int name = f.Col(QStringLiteral("股票名称"));
    while (f.NextRow()) {
        TSeatRow r;
        if (!ReadSeatRow(f, cols, r))
            continue;
        const QString n = f.Text(name);
        if (!n.isEmpty())
            in.Names.push_back({r.Code, n, r.Date, r.Order});
        in.SeatHistories.push_back(std::move(r));
    }
}

void ParseZhAHist(TRowFields &f, TImportInput &in, const QString &fileCode)
{
    const int date = f.Col(QStringLiteral("日期")), code = f.Col(QStringLiteral("股票代码"));
    // The factor 0.001 marks the turnover column as being in yuan. ParseBarRows uses fileCode only
    // when the code column is -1.
    const TBarColumns cols{{f.Col(QStringLiteral("开盘")), f.Col(QStringLiteral("最高")), f.Col(QStringLiteral("最低")),
                            f.Col(QStringLiteral("收盘"))},
                           f.Col(QStringLiteral("成交量")), f.Col(QStringLiteral("成交额")), 0.001};
    ParseBarRows(f, in, code, date, cols, fileCode);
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
        // Shares and price are read from required columns, though either may be empty. Amount,
        // ratio and shares-after are read only when their column exists (index >= 0). A field that
        // fails to read drops the row here without counting it in HoldingsSkipped.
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
        // After stays unset unless the column exists and held a number.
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
