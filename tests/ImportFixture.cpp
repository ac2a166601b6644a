/*
 * Writes import input files and reads back import results. WriteText writes a text in GBK, in
 * UTF-8 with a byte order mark or in plain UTF-8, optionally with CRLF line ends. WriteDay1 and
 * WriteDay2 use it to write two days of CSV exports: institution rows, list rows, daily bars and,
 * for the first day, daily_basic, with seat names written several ways, quoted fields and list
 * amounts that add up from the institution rows. Import runs RunImport over given inputs, DirFiles
 * maps an output folder's relative paths to bytes, and ReadTables loads the written tables with
 * the default configuration's key.
 */
#include "ImportFixture.h"

#include "app/Config.h"
#include "app/Json.h"
#include "app/MV_Pub.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>

void WriteText(const QString &path, const QString &text, TTextEncoding encoding, bool crlf)
{
    QString t = text;
    // The conversion runs on the text before encoding, so texts are passed with \n line ends
    // alone.
    if (crlf)
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QByteArray bytes;
    if (encoding == TTextEncoding::Gbk) {
        QStringEncoder enc("GBK");
        bytes = enc.encode(t);
    } else {
        // The three-byte UTF-8 byte order mark is prepended only for Utf8Bom.
        bytes = (encoding == TTextEncoding::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + t.toUtf8();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // If the file cannot be opened, nothing is written and no error is returned.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

namespace ExportDays {

const QString SeatA = QStringLiteral("甲子证券股份有限公司上海溧阳路证券营业部");
const QString SeatB = QStringLiteral("乙丑证券股份有限公司南京中山北路证券营业部");
const QString SeatCFull = QStringLiteral("丙寅证券股份有限公司深圳（福田）证券营业部");
// The same seat as SeatCFull, but with half-width parentheses and a space after the closing one.
const QString SeatCHalf = QStringLiteral("丙寅证券股份有限公司深圳(福田) 证券营业部");
const QString SeatD = QStringLiteral("丁卯证券股份有限公司总部");
const QString SeatE = QStringLiteral("戊辰证券股份有限公司拉萨团结路第二证券营业部");
const QString SeatF = QStringLiteral("己巳证券股份有限公司西安西大街证券营业部");
// 64 GBK bytes: the whole name field.
const QString SeatG = QStringLiteral("庚午国际金融股份有限公司上海分公司黄浦区中山东二路第一证券营业部");
// Its comma makes Inst put the field in double quotes.
const QString SeatComma = QStringLiteral("辛未证券,有限公司营业部");
const QString Institution = QStringLiteral("机构专用");
const QString Connect = QStringLiteral("深股通专用");
const QString OneDay = QStringLiteral("日涨幅偏离值达到7%的前5只证券");
const QString ThreeDays = QStringLiteral("连续三个交易日内，涨幅偏离值累计达到20%的证券");
const QString ThreeDaysTurnover = QStringLiteral("连续三个交易日内，日均换手率与前五个交易日的日均换手率的比值累计达到30倍的证券");
const QString Star15 = QStringLiteral("有价格涨跌幅限制的日收盘价格涨幅达到15%的前五只证券");

namespace {

const QString InstHeader = QStringLiteral("trade_date,ts_code,exalter,side,buy,buy_rate,sell,sell_rate,net_buy,reason\n");
const QString ListHeader = QStringLiteral("trade_date,ts_code,name,close,pct_change,turnover_rate,amount,l_sell,l_buy,"
                                          "l_amount,net_amount,net_rate,amount_rate,float_values,reason\n");
const QString DailyHeader = QStringLiteral("ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n");

QString Inst(const QString &date, const QString &code, const QString &seat, int side, const QString &buy,
             const QString &sell, const QString &reason)
{
    const QString quoted = seat.contains(u',') ? u'"' + seat + u'"' : seat;
    // Each arg call fills the lowest placeholders still left: the first fills %1 to %3, arg(side)
    // fills %4, and the last fills %5 to %7. buy_rate, sell_rate and net_buy are fixed at 0.5, 0.1
    // and 0.
    return QStringLiteral("%1,%2,%3,%4,%5,0.5,%6,0.1,0,%7\n").arg(date, code, quoted).arg(side).arg(buy, sell, reason);
}

QString List(const QString &date, const QString &code, const QString &name, const QString &buy, const QString &sell,
             const QString &reason)
{
    const QString quoted = name.contains(u',') ? u'"' + name + u'"' : name;
    // The sell amount goes to l_sell (%4) before the buy amount in l_buy (%5); close, pct_change,
    // turnover_rate and amount are fixed, and the remaining numeric fields are 0.
    return QStringLiteral("%1,%2,%3,10,5,3,100000,%4,%5,0,0,0,0,0,%6\n").arg(date, code, quoted, sell, buy, reason);
}

} // namespace

void WriteDay1(const QString &dir)
{
    const QString d = QStringLiteral("20240314");
    const QString s = QStringLiteral("600001.SH"), z = QStringLiteral("000002.SZ"), k = QStringLiteral("688001.SH"),
                  b = QStringLiteral("920001.BJ");
    // Shanghai: each side discloses its own amount only; a seat on both sides; three institutions.
    QString inst = InstHeader;
    inst += Inst(d, s, SeatA, 0, "1000000", "", OneDay) + Inst(d, s, SeatB, 0, "800000", "", OneDay)
        + Inst(d, s, Institution, 0, "500000", "", OneDay) + Inst(d, s, Institution, 0, "300000", "", OneDay)
        + Inst(d, s, SeatA, 1, "", "200000", OneDay) + Inst(d, s, Institution, 1, "", "250000", OneDay);
    // The same stock for a three-day reason: larger, but a one-day listing is kept.
    inst += Inst(d, s, SeatA, 0, "5000000", "", ThreeDays) + Inst(d, s, SeatD, 1, "", "4000000", ThreeDays);
    // Shenzhen: both amounts on both sides; one seat written two ways; an institution on both sides.
    inst += Inst(d, z, SeatCFull, 0, "900000", "100000", OneDay) + Inst(d, z, Institution, 0, "600000", "50000", OneDay)
        + Inst(d, z, Institution, 0, "400000", "0", OneDay) + Inst(d, z, SeatCHalf, 1, "900000", "100000", OneDay)
        + Inst(d, z, Institution, 1, "600000", "50000", OneDay) + Inst(d, z, SeatD, 1, "0", "700000", OneDay)
        + Inst(d, z, Connect, 1, "0", "300000", OneDay);
    // For the 688 stock, one seat buys and another sells, under the Star15 reason.
    inst += Inst(d, k, SeatE, 0, "16000000", "0", Star15) + Inst(d, k, SeatB, 1, "0", "2000000", Star15);
    // Beijing, listed for two multi-day reasons: the larger listing is kept.
    inst += Inst(d, b, SeatF, 0, "250000", "0", ThreeDays) + Inst(d, b, SeatF, 0, "400000", "0", ThreeDaysTurnover);
    // Day one's files use different encodings: GBK with CRLF here, UTF-8 with a byte order mark
    // for the list, and WriteText's defaults for the daily files.
    WriteText(dir + QStringLiteral("/top_inst_20240314.csv"), inst, TTextEncoding::Gbk, true);

    QString list = ListHeader;
    // Each l_buy and l_sell equals the sum of the listing's institution rows, with side-1 rows
    // that repeat a side-0 row's amounts counted once. For the Shenzhen stock, 900000 + 600000 +
    // 400000 = 1900000 bought and 100000 + 50000 + 700000 + 300000 = 1150000 sold; for the
    // Shanghai one-day listing, 1000000 + 800000 + 500000 + 300000 = 2600000 and 200000 + 250000 =
    // 450000.
    list += List(d, s, "甲乙银行", "2600000", "450000", OneDay) + List(d, s, "甲乙银行", "5000000", "4000000", ThreeDays)
        + List(d, z, "东方明珠星", "1900000", "1150000", OneDay) + List(d, k, "科创,芯", "16000000", "2000000", Star15)
        + List(d, b, "北交一号", "250000", "0", ThreeDays) + List(d, b, "北交一号", "400000", "0", ThreeDaysTurnover);
    WriteText(dir + QStringLiteral("/top_list_20240314.csv"), list, TTextEncoding::Utf8Bom);

    QString daily = DailyHeader;
    daily += QStringLiteral("600001.SH,20240313,9.9,10.1,9.8,10,9.9,0.1,1,100000,100000\n"
                            "600001.SH,20240314,10,10.6,10,10.5,10,0.5,5,200000,210000\n"
                            "000002.SZ,20240313,5,5.1,4.9,5,5,0,0,50000,25000\n"
                            "000002.SZ,20240314,5,5.5,5,5.5,5,0.5,10,80000,44000\n"
                            "688001.SH,20240313,30,30.5,29.5,30,30,0,0,40000,120000\n"
                            "688001.SH,20240314,30,32.5,30,32,30,2,6.67,50000,160000\n"
                            "920001.BJ,20240313,20,20.2,19.8,20,20,0,0,10000,20000\n"
                            "920001.BJ,20240314,20,20.5,19.5,20,20,0,0,20000,40000\n");
    WriteText(dir + QStringLiteral("/daily_20240314.csv"), daily);
    // The Shenzhen row leaves float_share and free_share empty.
    WriteText(dir + QStringLiteral("/daily_basic_20240314.csv"),
              QStringLiteral("ts_code,trade_date,close,turnover_rate,total_share,float_share,free_share\n"
                             "600001.SH,20240314,10.5,1,200000,100000,90000\n"
                             "688001.SH,20240314,32,1,8000,5000,4000\n"
                             "920001.BJ,20240314,20,1,3000,2000,1500\n"
                             "000002.SZ,20240314,5.5,1,1000,,\n"));
}

void WriteDay2(const QString &dir)
{
    const QString d = QStringLiteral("20240315"), s = QStringLiteral("600001.SH");
    QString inst = InstHeader;
    // SeatG fills the whole name field and SeatComma gets quoted; the list row's 1000000 is 700000
    // + 300000.
    inst += Inst(d, s, SeatG, 0, "700000", "", OneDay) + Inst(d, s, SeatA, 0, "300000", "", OneDay)
        + Inst(d, s, SeatComma, 1, "", "100000", OneDay);
    WriteText(dir + QStringLiteral("/top_inst_20240315.csv"), inst);
    WriteText(dir + QStringLiteral("/top_list_20240315.csv"), ListHeader + List(d, s, "甲乙银行", "1000000", "100000", OneDay));
    // The 688 stock has a daily row on this day but no listing.
    WriteText(dir + QStringLiteral("/daily_20240315.csv"),
              DailyHeader + QStringLiteral("600001.SH,20240315,10.5,11.2,10.4,11,10.5,0.5,4.76,300000,330000\n"
                                           "688001.SH,20240315,32,33,31.5,33,32,1,3.13,30000,99000\n"));
}

} // namespace ExportDays

TImportStatus Import(const QString &out, const QStringList &inputs, TImportSummary *summary, QStringList *errors,
                     bool keepGoing)
{
    TImportOptions opt;
    opt.OutDir = out;
    opt.Inputs = inputs;
    opt.KeepGoing = keepGoing;
    TImportSummary s;
    QStringList e;
    // A null summary or errors pointer is replaced by a local that is dropped after the call.
    const TImportStatus status = RunImport(opt, summary ? *summary : s, errors ? *errors : e);
    return status;
}

QMap<QString, QByteArray> DirFiles(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Hidden files and subfolders are walked; paths under Setting/ are left out, and the QMap
    // keeps the rest sorted by relative path.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        if (rel.startsWith(QStringLiteral("Setting/")))
            continue;
        QByteArray bytes;
        ReadWholeFile(path, bytes);
        files.insert(rel, bytes);
    }
    return files;
}

TDataTables ReadTables(const QString &dir)
{
    TMVJson json;
    BuildDefaultTree(json);
    TDataTables t;
    QString error;
    // The error text is not looked at; the tables are returned as LoadTables left them.
    LoadTables(dir, json, json.S(QStringLiteral("app.pass")), t, error);
    return t;
}
