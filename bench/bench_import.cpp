// Times lhb-import on a year of made-up exports shaped like Tushare's: about 250 top_inst files (20 MB) and
// the daily bars of 5,000 stocks. One-shot: the whole year into an empty folder. Incremental: one new day
// into a folder that holds the year before it.
//   bench_import [DIR]   generates the exports under DIR (default: a temporary folder) once and times.
#include "import/Importer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// Days counts weekdays written, not calendar days. Stocks sets both the rows of each daily file
// and the range of random stock indices. Seats bounds the seat index drawn for each top_inst row.
const int Days = 250, Stocks = 5000, Seats = 3000;

// Maps a stock index to a code by its last digit: 0–3 Shanghai, 4–7 Shenzhen, 8 STAR and 9
// Beijing. For example 1233 pads to 01233 and gives 601233.SH, 1234 gives 001234.SZ, 1238 gives
// 688123.SH from 1238 / 10, and 1239 gives 920123.BJ.
QString Code(int s)
{
    // Shanghai, Shenzhen, STAR market and Beijing codes in the shares of today's market.
    const int head = s % 10;
    if (head < 4)
        return QStringLiteral("6%1.SH").arg(s, 5, 10, QChar(u'0'));
    if (head < 8)
        return QStringLiteral("0%1.SZ").arg(s, 5, 10, QChar(u'0'));
    if (head < 9)
        return QStringLiteral("688%1.SH").arg(s / 10, 3, 10, QChar(u'0'));
    return QStringLiteral("920%1.BJ").arg(s / 10, 3, 10, QChar(u'0'));
}

// Every seat index that is a multiple of 97 gets the one shared name below. Any other index puts
// itself into the name, so those names are all distinct; index 5, for example, takes brokers[1]
// and cities[1].
QString SeatName(int y)
{
    static const char *brokers[] = {"甲子证券股份有限公司", "乙丑证券有限责任公司", "丙寅证券股份有限公司", "丁卯证券股份有限公司"};
    static const char *cities[] = {"上海", "深圳", "杭州", "成都", "武汉", "宁波"};
    if (y % 97 == 0)
        return QStringLiteral("机构专用");
    return QString::fromUtf8(brokers[y % 4]) + QString::fromUtf8(cities[(y / 4) % 6])
        + QStringLiteral("第%1路证券营业部").arg(y);
}

// A file that cannot be opened is skipped without any message.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The exports of each day in its own folder, so a day can be imported alone.
std::vector<QString> Generate(const QString &root, qint64 &instBytes, qint64 &dailyBytes)
{
    // The fixed seed makes every run write the same exports.
    std::mt19937_64 rnd(7);
    // The top 53 bits of a draw, divided by 2^53, give a uniform double in [0, 1).
    auto unit = [&]() { return double(rnd() >> 11) / 9007199254740992.0; };
    std::vector<QString> dayDirs;
    std::vector<double> price(Stocks);
    // Starting prices lie between 3 and 53.
    for (double &p : price)
        p = 3.0 + unit() * 50.0;
    const QString oneDay = QStringLiteral("日涨幅偏离值达到7%的前5只证券");
    const QString threeDays = QStringLiteral("连续三个交易日内，涨幅偏离值累计达到20%的证券");
    QDate d(2025, 1, 2);
    // d steps one calendar day on each pass, weekends included, because the step is in the loop
    // header; day counts only written weekdays, so the loop ends after Days of them.
    for (int day = 0; day < Days; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        const QString ymd = d.toString(QStringLiteral("yyyyMMdd"));
        const QString dir = root + QStringLiteral("/day-") + ymd;
        QDir().mkpath(dir);
        dayDirs.push_back(dir);
        QByteArray inst = "trade_date,ts_code,exalter,side,buy,buy_rate,sell,sell_rate,net_buy,reason\n";
        // Each day lists 55 stocks, drawn with repeats possible, each with five buying and five
        // selling seats, which makes 550 rows.
        for (int l = 0; l < 55; ++l) {
            const int s = int(rnd() % Stocks);
            // Listings 0, 9, 18 and so on up to 54, seven of the 55, carry the three-day reason.
            const QString &reason = l % 9 == 0 ? threeDays : oneDay;
            const bool sh = Code(s).endsWith(u"SH");
            for (int side = 0; side < 2; ++side)
                for (int k = 0; k < 5; ++k) {
                    // Squaring the uniform draw skews seats toward low indices: half of all rows
                    // fall below seat 750, a quarter of the range, so a few seats recur often.
                    const int y = int(std::pow(unit(), 2.0) * Seats);
                    // Amounts keep two decimals and reach 500,000.00 at most; a draw of 0.25 gives
                    // 12,500,000 / 100 = 125,000.00.
                    const double amount = std::round(unit() * 5e7) / 100.0;
                    // For Shanghai codes the buy amount is left empty on the selling side and the
                    // sell amount is empty on the buying side; other markets fill both columns.
                    const QString buy = side == 0 || !sh ? QString::number(amount, 'f', 2) : QString();
                    const QString sell = side == 1 || !sh ? QString::number(amount / 3, 'f', 2) : QString();
                    // The chained arg calls fill the lowest placeholders still left: ymd, the code
                    // and the seat name take %1–%3, side takes %4, and buy, sell and reason take
                    // %5–%7.
                    inst += QStringLiteral("%1,%2,%3,%4,%5,1.5,%6,0.5,0,%7\n")
                                .arg(ymd, Code(s), SeatName(y)).arg(side).arg(buy, sell, reason).toUtf8();
                }
        }
        Write(dir + QStringLiteral("/top_inst.csv"), inst);
        // These counts add to the caller's totals, so the caller must start them at zero.
        instBytes += inst.size();
        QByteArray daily = "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n";
        for (int s = 0; s < Stocks; ++s) {
            const double open = price[size_t(s)];
            // Each day's close moves the price up to 3% either way from the open, never below 1.0,
            // and it becomes the next day's open.
            price[size_t(s)] = std::max(1.0, open * (1.0 + (unit() - 0.5) * 0.06));
            const double close = price[size_t(s)];
            const double vol = std::round(unit() * 1e6);
            // %3 appears twice, so pre_close equals the open. High is 1% above the larger of open
            // and close, low is 1% below the smaller, and amount is volume times close over ten.
            daily += QStringLiteral("%1,%2,%3,%4,%5,%6,%3,0,0,%7,%8\n")
                         .arg(Code(s), ymd, QString::number(open, 'f', 2), QString::number(std::max(open, close) * 1.01, 'f', 2),
                              QString::number(std::min(open, close) * 0.99, 'f', 2), QString::number(close, 'f', 2),
                              QString::number(vol, 'f', 0), QString::number(vol * close / 10.0, 'f', 3))
                         .toUtf8();
        }
        Write(dir + QStringLiteral("/daily.csv"), daily);
        dailyBytes += daily.size();
        ++day;
    }
    return dayDirs;
}

// Only RunImport is timed. A failed import prints its errors to stderr, but its time is still
// returned and counted.
double TimeImport(const QString &out, const QStringList &inputs)
{
    TImportOptions opt;
    opt.OutDir = out;
    opt.Inputs = inputs;
    TImportSummary s;
    QStringList errors;
    QElapsedTimer t;
    t.start();
    const TImportStatus status = RunImport(opt, s, errors);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (status != ImportDone)
        std::fprintf(stderr, "import failed: %s\n", qPrintable(errors.join(u'\n')));
    return ms;
}

// Copies every file, hidden ones included, keeping its path under from and making the folders it
// needs.
void CopyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    // Clearing the exports first keeps files from earlier runs on the same DIR out of the day
    // folders.
    QDir(root + QStringLiteral("/exports")).removeRecursively();
    qint64 instBytes = 0, dailyBytes = 0;
    const std::vector<QString> days = Generate(root + QStringLiteral("/exports"), instBytes, dailyBytes);
    std::printf("exports: %d days, top_inst %.1f MB, daily %.1f MB (%d stocks)\n", int(days.size()),
                double(instBytes) / 1e6, double(dailyBytes) / 1e6, Stocks);
    QStringList all, allButLast;
    for (const QString &d : days)
        all << d;
    // allButLast is the year without its final day; the incremental runs then import that day
    // alone.
    allButLast = all.mid(0, int(all.size()) - 1);

    std::vector<double> oneShot, incremental;
    // Each one-shot run starts from an empty output folder, and the report takes the faster of the
    // two.
    for (int run = 0; run < 2; ++run) {
        const QString out = root + QStringLiteral("/oneshot");
        QDir(out).removeRecursively();
        oneShot.push_back(TimeImport(out, all));
    }
    const QString base = root + QStringLiteral("/base"), inc = root + QStringLiteral("/incremental");
    QDir(base).removeRecursively();
    // The base holding every day before the last is imported once and is not timed.
    TimeImport(base, allButLast);
    for (int run = 0; run < 5; ++run) {
        QDir(inc).removeRecursively();
        // Each incremental run starts from a fresh copy of the base, so every run adds the same
        // day to the same state.
        CopyTree(base, inc);
        ::sync(); // the copy's writes are not the import's to wait for
        incremental.push_back(TimeImport(inc, {all.last()}));
    }
    std::sort(oneShot.begin(), oneShot.end());
    std::sort(incremental.begin(), incremental.end());
    std::printf("one-shot import of the year: %.2f s (best of %d; target 30 s)\n", oneShot.front() / 1000.0, int(oneShot.size()));
    // With five runs, the median is the third fastest.
    std::printf("incremental import of one day: median %.2f s, best %.2f s (%d runs; target 3 s)\n",
                incremental[incremental.size() / 2] / 1000.0, incremental.front() / 1000.0, int(incremental.size()));
    return 0;
}
