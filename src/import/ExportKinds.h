#pragma once
// The kinds of public export the importer reads, each known by the columns of its header row.

#include <QString>
#include <QStringList>

#include <vector>

enum class TExportKind
{
    TopInst,        // Tushare top_inst: one row per seat, side and listing reason
    TopList,        // Tushare top_list: one row per listing, with the stock's name and the listed totals
    Daily,          // Tushare daily: daily bars, prices in yuan, vol in lots, amount in thousands of yuan
    StockBasic,     // Tushare stock_basic: codes and names
    DailyBasic,     // Tushare daily_basic: float_share in 10,000 shares
    YybDetail,      // akshare stock_lhb_yyb_detail_em: one seat's listings with its buy and sell amounts
    ZhAHist,        // akshare stock_zh_a_hist: daily bars, amount in yuan
    HolderTrade,    // Tushare stk_holdertrade: holders' increases and decreases
    HoldManagement, // akshare stock_hold_management_detail_em: executives' holding changes
};

struct TExportSchema
{
    TExportKind Kind;
    QString Name;          // as the source calls it
    QStringList Required;  // columns the importer reads and cannot do without
    QStringList Optional;  // columns it reads when they are there
};

const std::vector<TExportSchema> &ExportSchemas();
const TExportSchema &SchemaOf(TExportKind kind);

// The kind whose required columns the header holds the largest share of, at least half of them (ties go to
// the kind with more of them); nullptr when no kind comes close.
const TExportSchema *RecogniseKind(const QStringList &header);

// The columns of the schema that the header lacks.
QStringList MissingColumns(const TExportSchema &schema, const QStringList &header);

// The message for a file whose header matches no kind: its columns and the columns each kind needs.
QString UnknownKindText(const QString &file, const QStringList &header);
