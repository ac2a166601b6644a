/*
 * Builds the fixed-layout records and file bodies of the data files. Text fields go through
 * GbkFieldBytes, which converts to GBK and cuts on a character boundary, and PutField copies
 * exactly width bytes into the record; numbers are set on zeroed records. PackDataFile and
 * FinanceFileBytes give stored file bodies, and WriteBytes puts one file on disk.
 */
#include "DataSetFiles.h"

#include "app/Json.h"
#include "app/MV_Pub.h"
#include "data/Stock.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

// Example: width 3 and two two-byte characters: keep reaches 2, the second would need 4 > 3, so
// the field is those 2 bytes and one NUL.
QByteArray GbkFieldBytes(const QString &text, int width)
{
    const QByteArray gbk = ToGbk(text);
    // A lead byte 0x81..0xFE starts a two-byte character; everything else is one byte.
    qsizetype keep = 0;
    while (keep < gbk.size()) {
        const uchar b = uchar(gbk.at(keep));
        // A lead byte in the last position is counted as one byte.
        const qsizetype len = b >= 0x81 && b <= 0xFE && keep + 1 < gbk.size() ? 2 : 1;
        if (keep + len > width)
            break;
        keep += len;
    }
    QByteArray field(width, '\0');
    std::memcpy(field.data(), gbk.constData(), size_t(keep));
    return field;
}

static void PutField(char *field, int width, const QString &text)
{
    std::memcpy(field, GbkFieldBytes(text, width).constData(), size_t(width));
}

TCodeRecord MakeCode(const QString &code, const QString &name)
{
    TCodeRecord r;
    std::memset(&r, 0, sizeof r);
    PutField(r.Code, 6, code);
    PutField(r.Name, 8, name);
    return r;
}

TYybRecord MakeYyb(const QString &name)
{
    TYybRecord r;
    PutField(r.Name, 64, name);
    return r;
}

TFinanceRecord MakeFinance(const QString &market, const QString &code, float shareBase)
{
    TFinanceRecord r;
    std::memset(&r, 0, sizeof r);
    PutField(r.Market, 2, market);
    PutField(r.Code, 6, code);
    r.ShareBase = shareBase;
    return r;
}

TDayBar MakeBar(qint32 date, qint32 open, qint32 close, qint32 amount, qint32 volume)
{
    TDayBar b;
    std::memset(&b, 0, sizeof b);
    b.Date = date;
    b.Open = open;
    b.Close = close;
    b.Amount = amount;
    b.Volume = volume;
    return b;
}

QByteArray PackDataFile(const QByteArray &plain, const QString &key)
{
    TMemoryStream src(plain), dst;
    Pub.Compress(src, dst);
    if (!key.isEmpty())
        Pub.Scramble(dst, key);
    return dst.Data;
}

QByteArray FinanceFileBytes(const std::vector<TFinanceRecord> &records)
{
    // The record count overwrites bytes 4 to 7, little-endian.
    QByteArray bytes("MVFI\0\0\0\0", FinanceHeaderSize);
    qToLittleEndian<quint32>(quint32(records.size()), bytes.data() + 4);
    return bytes + RecordBytes(records);
}

QString BarConfigPath(const TMVJson &json, const QString &code)
{
    return TStock::BarConfigPath(code, json.S(QStringLiteral("data.sh.day")), json.S(QStringLiteral("data.sz.day")));
}

// QSaveFile writes beside the target and renames on commit, so a failed write leaves the old file
// as it was.
bool WriteBytes(const QString &nativePath, const QByteArray &bytes)
{
    const QFileInfo info(nativePath);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile f(nativePath);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}
