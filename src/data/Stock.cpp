#include "Stock.h"

#include "app/Json.h"
#include "data/ImageFile.h"
#include "data/RawFile.h"
#include "text/Gbk.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

TStock Stock;

qint64 TStock::InflateBound(const TMemoryStream &image) const
{
    // Generously above what a real market can hold: 76 million disclosure records, 4 million codes,
    // 1 million seats. Beyond its bound a file is a bomb, not data.
    if (&image == &Code || &image == &Yyb)
        return qint64(64) << 20;
    if (&image == &Ggcg)
        return qint64(256) << 20;
    return qint64(2) << 30;
}

bool TStock::KnownFailure(const QString &path, const QString &key, const TFileStamp &stamp) const
{
    for (const TLoadFailure &f : m_failures)
        if (f.Path == path && f.Key == key && f.Stamp == stamp)
            return true;
    return false;
}

QString TStock::LoadKeyPath(const QString &nativePath)
{
    return QFileInfo(nativePath).absoluteFilePath();
}

void TStock::RememberLoad(const QString &path, const QString &key, const TFileStamp &stamp, bool failed) const
{
    m_failures.erase(std::remove_if(m_failures.begin(), m_failures.end(),
                                    [&](const TLoadFailure &f) { return f.Path == path; }),
                     m_failures.end());
    if (failed)
        m_failures.push_back(TLoadFailure{path, key, stamp});
}

void TStock::LoadImage(TMemoryStream &image, const QString &fileName, const QString &key) const
{
    const QString path = NativePath(fileName);
    if (fileName.isEmpty())
        return;
    // A FIFO, a device or a folder under the name is no data file: like a missing file, it is left alone.
    const TFileStamp stamp = StampOf(FileNameBytes(path));
    if (!stamp.Valid())
        return;
    // A file that gave nothing is not read again until it changes: a damaged file or one that inflates
    // beyond its bound would otherwise cost its whole time at every click.
    const QString known = LoadKeyPath(path);
    if (KnownFailure(known, key, stamp))
        return;
    const qint64 before = image.Size();
    // Unscrambled and inflated in one pass; a damaged file keeps what could be inflated.
    InflateDataFile(path, key, image, InflateBound(image));
    image.Seek(0);
    RememberLoad(known, key, stamp, image.Size() == before);
}

void TStock::LoadFinance(const QString &fileName)
{
    const QString path = NativePath(fileName);
    if (fileName.isEmpty())
        return;
    TRawFile file(FileNameBytes(path));
    const QString known = LoadKeyPath(path);
    if (!file.IsOpen() || KnownFailure(known, QString(), file.Stamp()))
        return;
    // 1.6 million records; a larger file is no real table and is not taken into memory.
    constexpr qint64 bound = qint64(256) << 20;
    QByteArray bytes;
    if (file.Size() <= bound) {
        bytes.resize(file.Size());
        if (!file.ReadAt(0, bytes.data(), bytes.size()))
            bytes.clear();
    }
    RememberLoad(known, QString(), file.Stamp(), bytes.isEmpty());
    if (!bytes.isEmpty())
        Finance = TMemoryStream(std::move(bytes));
}

void TStock::LoadAll(const QString &key, const TMVJson &json)
{
    ShDay = json.S(QStringLiteral("data.sh.day"));
    SzDay = json.S(QStringLiteral("data.sz.day"));
    if (Code.Size() == 0)
        LoadImage(Code, json.S(QStringLiteral("data.code")), key);
    if (Finance.Size() == 0)
        LoadFinance(json.S(QStringLiteral("data.finance")));
    if (Lhb.Size() == 0)
        LoadImage(Lhb, json.S(QStringLiteral("data.lhb")), key);
    if (Yyb.Size() == 0)
        LoadImage(Yyb, json.S(QStringLiteral("data.yyb")), key);
    if (Ggcg.Size() == 0)
        LoadImage(Ggcg, json.S(QStringLiteral("data.ggcg")), key);
}

void TStock::Release()
{
    m_failures.clear();
    m_bySeat = TGrouping();
    m_byStock = TGrouping();
    Code.Clear();
    Finance.Clear();
    Yyb.Clear();
    Lhb.Clear();
    Ggcg.Clear();
}

int TStock::FinanceCount() const
{
    const qint64 body = Finance.Size() - FinanceHeaderSize;
    return body > 0 ? int(body / qint64(sizeof(TFinanceRecord))) : 0;
}

QString TStock::MissingMessage() const
{
    if (CodeCount() == 0)
        return QStringLiteral("缺少代码数据文件！");
    if (YybCount() == 0)
        return QStringLiteral("缺少营业部数据文件！");
    if (LhbCount() == 0)
        return QStringLiteral("缺少龙虎榜数据文件！");
    return QString();
}

TCodeRecord TStock::GetCode(qint32 cId) const
{
    TCodeRecord r;
    std::memset(&r, 0, sizeof r);
    if (cId >= 0 && cId < CodeCount())
        r = CodeRecords()[cId];
    return r;
}

static bool FieldEquals(const char *field, int width, const QByteArray &want)
{
    const qsizetype len = FieldLength(field, width);
    return len == want.size() && std::memcmp(field, want.constData(), size_t(len)) == 0;
}

int TStock::CodeIndex(const QString &code) const
{
    const QByteArray want = ToGbk(code);
    const TCodeRecord *recs = CodeRecords();
    for (int i = 0, n = CodeCount(); i < n; ++i)
        if (FieldEquals(recs[i].Code, 6, want))
            return i;
    return -1;
}

int TStock::YybIndex(const QString &name) const
{
    const QByteArray want = ToGbk(name);
    const TYybRecord *recs = YybRecords();
    for (int i = 0, n = YybCount(); i < n; ++i)
        if (FieldEquals(recs[i].Name, 64, want))
            return i;
    return -1;
}

TFinanceRecord TStock::GetFinance(const QString &code) const
{
    TFinanceRecord r;
    std::memset(&r, 0, sizeof r);
    const QByteArray market = MarketOf(code).toUpper().toLatin1();
    const QByteArray want = ToGbk(code);
    const char *base = Finance.Data.constData() + FinanceHeaderSize;
    for (int i = 0, n = FinanceCount(); i < n; ++i) {
        const char *rec = base + qint64(i) * qint64(sizeof(TFinanceRecord));
        TFinanceRecord f;
        std::memcpy(&f, rec, sizeof f);
        if (FieldLength(f.Market, 2) == market.size() && FieldEquals(f.Code, 6, want)
            && QByteArray(f.Market, market.size()).toUpper() == market) {
            r = f;
            break;
        }
    }
    return r;
}

QString TStock::MarketOf(const QString &code)
{
    const QString c = code.trimmed();
    const QString prefix = c.left(2);
    if (c.size() == 4 && (prefix == u"2A" || prefix == u"2C"))
        return QStringLiteral("sz");
    if (c.size() == 6) {
        if (prefix == u"60" || prefix == u"90" || prefix == u"1A" || prefix == u"1B")
            return QStringLiteral("sh");
        if (prefix == u"00" || prefix == u"20" || prefix == u"30")
            return QStringLiteral("sz");
    }
    return QString();
}

QString TStock::CodeText(qint32 cId) const
{
    if (cId < 0 || cId >= CodeCount())
        return QString();
    return StripText(GbkField(CodeRecords()[cId].Code, 6));
}

QString TStock::NameText(qint32 cId) const
{
    if (cId < 0 || cId >= CodeCount())
        return QString();
    return StripText(GbkField(CodeRecords()[cId].Name, 8));
}

QString TStock::YybName(qint32 yId) const
{
    if (yId < 0 || yId >= YybCount())
        return QString();
    return GbkField(YybRecords()[yId].Name, 64);
}
