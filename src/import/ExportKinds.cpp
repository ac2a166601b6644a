/*
 * Keeps one fixed table of the export kinds and answers questions about it: the schema of a kind,
 * the required columns a header lacks, and the kind a header most likely is. RecogniseKind scores
 * every schema through MissingColumns, and UnknownKindText lists every schema's required columns
 * when none scores high enough. The table is built once, on first use, and handed out by
 * reference, so the pointers RecogniseKind returns stay valid for the rest of the run.
 */
#include "ExportKinds.h"

const std::vector<TExportSchema> &ExportSchemas()
{
    // A function-local static is built on the first call only. Table order decides a tie of both
    // share and count in RecogniseKind: the earlier entry stays, because a later one must score
    // strictly more to replace it.
    static const std::vector<TExportSchema> schemas = {
        {TExportKind::TopInst, QStringLiteral("top_inst"),
         {QStringLiteral("trade_date"), QStringLiteral("ts_code"), QStringLiteral("exalter"), QStringLiteral("side"),
          QStringLiteral("buy"), QStringLiteral("sell"), QStringLiteral("reason")},
         {}},
        {TExportKind::TopList, QStringLiteral("top_list"),
         {QStringLiteral("trade_date"), QStringLiteral("ts_code"), QStringLiteral("name"), QStringLiteral("l_buy"),
          QStringLiteral("l_sell"), QStringLiteral("l_amount"), QStringLiteral("net_amount"), QStringLiteral("reason")},
         {}},
        {TExportKind::Daily, QStringLiteral("daily"),
         {QStringLiteral("ts_code"), QStringLiteral("trade_date"), QStringLiteral("open"), QStringLiteral("high"),
          QStringLiteral("low"), QStringLiteral("close"), QStringLiteral("vol"), QStringLiteral("amount")},
         {}},
        {TExportKind::StockBasic, QStringLiteral("stock_basic"),
         {QStringLiteral("ts_code"), QStringLiteral("symbol"), QStringLiteral("name")}, {}},
        {TExportKind::DailyBasic, QStringLiteral("daily_basic"),
         {QStringLiteral("ts_code"), QStringLiteral("trade_date"), QStringLiteral("float_share")}, {}},
        {TExportKind::YybDetail, QStringLiteral("stock_lhb_yyb_detail_em"),
         {QStringLiteral("营业部名称"), QStringLiteral("交易日期"), QStringLiteral("股票代码"), QStringLiteral("买入金额"),
          QStringLiteral("卖出金额"), QStringLiteral("上榜原因")},
         {QStringLiteral("股票名称")}},
        {TExportKind::ZhAHist, QStringLiteral("stock_zh_a_hist"),
         {QStringLiteral("日期"), QStringLiteral("开盘"), QStringLiteral("收盘"), QStringLiteral("最高"), QStringLiteral("最低"),
          QStringLiteral("成交量"), QStringLiteral("成交额")},
         {QStringLiteral("股票代码")}},
        {TExportKind::HolderTrade, QStringLiteral("stk_holdertrade"),
         {QStringLiteral("ts_code"), QStringLiteral("ann_date"), QStringLiteral("holder_name"), QStringLiteral("holder_type"),
          QStringLiteral("in_de"), QStringLiteral("change_vol")},
         {QStringLiteral("change_ratio"), QStringLiteral("after_share"), QStringLiteral("avg_price")}},
        {TExportKind::HoldManagement, QStringLiteral("stock_hold_management_detail_em"),
         {QStringLiteral("日期"), QStringLiteral("代码"), QStringLiteral("变动人"), QStringLiteral("变动股数"),
          QStringLiteral("成交均价")},
         {QStringLiteral("名称"), QStringLiteral("变动金额"), QStringLiteral("变动原因"), QStringLiteral("变动比例"),
          QStringLiteral("变动后持股数"), QStringLiteral("持股种类"), QStringLiteral("董监高人员姓名"), QStringLiteral("职务"),
          QStringLiteral("变动人与董监高的关系")}},
    };
    return schemas;
}

const TExportSchema &SchemaOf(TExportKind kind)
{
    for (const TExportSchema &s : ExportSchemas())
        if (s.Kind == kind)
            return s;
    // Each of the nine enum values has an entry, so this fallback to the first schema is reached
    // only for a value outside the enum.
    return ExportSchemas().front();
}

QStringList MissingColumns(const TExportSchema &schema, const QStringList &header)
{
    QStringList missing;
    // Only required columns are checked, by exact, case-sensitive name; optional columns may be
    // absent.
    for (const QString &c : schema.Required)
        if (!header.contains(c))
            missing << c;
    return missing;
}

const TExportSchema *RecogniseKind(const QStringList &header)
{
    const TExportSchema *best = nullptr;
    double bestShare = 0.0;
    int bestCount = 0;
    for (const TExportSchema &s : ExportSchemas()) {
        // Example: for the header trade_date,ts_code,close, daily holds 3 of 8 (0.375) and
        // daily_basic 2 of 3 (0.667), so daily_basic wins.
        const int have = int(s.Required.size() - MissingColumns(s, header).size());
        const double share = double(have) / double(s.Required.size());
        // On an equal share the kind with more matched columns wins: 4 of 8 beats 3 of 6, both
        // 0.5.
        if (share > bestShare || (share == bestShare && have > bestCount)) {
            best = &s;
            bestShare = share;
            bestCount = have;
        }
    }
    // Below half of every kind gives nullptr; an empty header scores 0 everywhere and leaves best
    // null.
    return bestShare >= 0.5 ? best : nullptr;
}

QString UnknownKindText(const QString &file, const QStringList &header)
{
    // The file's own columns come first, then one line per kind with its required columns, so the
    // user can compare them.
    QString text = QStringLiteral("%1: no known kind of export has the columns %2; expected the columns of one of:")
                       .arg(file, header.join(u','));
    for (const TExportSchema &s : ExportSchemas())
        text += QStringLiteral("\n  %1: %2").arg(s.Name, s.Required.join(u','));
    return text;
}
