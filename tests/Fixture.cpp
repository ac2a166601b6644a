/*
 * Sets up a temporary working directory for each fixture. The constructor records the old
 * directory, switches into the new one, and resets the config tree, the global store and the bar
 * cache; the destructor releases the store and switches back. Codes, seats and records gather in
 * vectors whose positions are the ids that AddStock and AddSeat return. WriteTables writes them to
 * disk, and Load writes them and loads them into the store.
 */
#include "Fixture.h"

#include "DemoData.h"
#include "app/Config.h"
#include "app/Json.h"
#include "app/MV_Pub.h"
#include "data/BarCache.h"
#include "data/Dates.h"
#include "data/Stock.h"

#include <QDir>
#include <QFile>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

TFixture::TFixture() : m_oldCwd(QDir::currentPath())
{
    // m_oldCwd was already taken in the initializer list, before this switch.
    QDir::setCurrent(m_dir.path());
    Pub.Init();
    BuildDefaultTree(Json);
    Json.Run["run"] = JsonValue::object();
    Stock.Release();
    TBarCache::Instance().Clear(); // nothing read in another fixture's folder
}

TFixture::~TFixture()
{
    // The store is released while the temporary directory is still the current one.
    Stock.Release();
    QDir::setCurrent(m_oldCwd);
}

QString TFixture::Key() const
{
    return Json.S(QStringLiteral("app.pass"));
}

int TFixture::AddStock(const QString &code, const QString &name)
{
    Codes.push_back(MakeCode(code, name));
    return int(Codes.size()) - 1;
}

int TFixture::AddSeat(const QString &name)
{
    Seats.push_back(MakeYyb(name));
    return int(Seats.size()) - 1;
}

void TFixture::AddRecord(int cId, int yId, double buy, double sell, qint32 date)
{
    Records.push_back(TLhbRecord{cId, yId, buy, sell, date});
}

void TFixture::WriteBars(const QString &code, const std::vector<TDayBar> &bars)
{
    const QString market = TStock::MarketOf(code);
    const QString dir = market == u"sh" ? Json.S(QStringLiteral("data.sh.day"))
        : market == u"sz" ? Json.S(QStringLiteral("data.sz.day")) : QString();
    // For a code whose market is neither sh nor sz, the folder is empty, so the file lands in the
    // working directory.
    WriteBytes(NativePath(dir + code.trimmed() + QStringLiteral(".day")), RecordBytes(bars));
}

void TFixture::WriteTables()
{
    WriteBytes(NativePath(Json.S(QStringLiteral("data.code"))), PackDataFile(RecordBytes(Codes), Key()));
    WriteBytes(NativePath(Json.S(QStringLiteral("data.yyb"))), PackDataFile(RecordBytes(Seats), Key()));
    WriteBytes(NativePath(Json.S(QStringLiteral("data.lhb"))), PackDataFile(RecordBytes(Records), Key()));
    if (!Finance.empty())
        WriteBytes(NativePath(Json.S(QStringLiteral("data.finance"))), QByteArray(8, '\0') + RecordBytes(Finance));
}

void TFixture::Load()
{
    WriteTables();
    Stock.Release();
    Stock.LoadAll(Key(), Json);
}

std::vector<TDayBar> BarsFrom(const QDate &first, const std::vector<qint32> &closes)
{
    std::vector<TDayBar> bars;
    QDate d = first;
    for (qint32 c : closes) {
        // Saturdays and Sundays are skipped: three closes starting on a Friday fall on Friday,
        // Monday and Tuesday.
        while (d.dayOfWeek() > 5)
            d = d.addDays(1);
        bars.push_back(MakeBar(DateToInt(d), c, c, c / 10, c * 3));
        d = d.addDays(1);
    }
    return bars;
}

qint32 Ymd(int y, int m, int d)
{
    return y * 10000 + m * 100 + d;
}

bool SetModified(const QString &path, qint64 secondsAgo, long nanoseconds)
{
    struct timespec times[2];
    // times[0], the access time, becomes now; the modification time is now minus secondsAgo with
    // the given nanoseconds, and utimensat returns 0 on success.
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[1].tv_sec = times[0].tv_sec - time_t(secondsAgo);
    times[1].tv_nsec = nanoseconds;
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
