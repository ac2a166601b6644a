#pragma once
// The data store: the in-memory images of the data files, their loading, and the lookups over them.

#include "app/MV_Pub.h"
#include "data/RawFile.h"
#include "data/Records.h"
#include "text/Gbk.h" // the GBK helpers, also for code that reaches them through the store

#include <QString>

#include <cmath>
#include <memory>
#include <vector>

class TMVJson;

class TStock
{
public:
    TMemoryStream Code, Finance, Yyb, Lhb, Ggcg;

    // Loads every image that is still empty; the file names come from the configuration tree.
    void LoadAll(const QString &key, const TMVJson &json);
    void LoadImage(TMemoryStream &image, const QString &fileName, const QString &key) const;
    void Release();

    int CodeCount() const { return int(Code.Size() / qint64(sizeof(TCodeRecord))); }
    int YybCount() const { return int(Yyb.Size() / qint64(sizeof(TYybRecord))); }
    int LhbCount() const { return int(Lhb.Size() / qint64(sizeof(TLhbRecord))); }
    int FinanceCount() const;

    const TCodeRecord *CodeRecords() const { return reinterpret_cast<const TCodeRecord *>(Code.Data.constData()); }
    const TYybRecord *YybRecords() const { return reinterpret_cast<const TYybRecord *>(Yyb.Data.constData()); }
    const TLhbRecord *LhbRecords() const { return reinterpret_cast<const TLhbRecord *>(Lhb.Data.constData()); }
    // True when a record's stock and seat lie inside the code and seat tables and both its amounts are
    // numbers: a damaged amount (NaN, infinite) would otherwise turn every sum it enters into one.
    bool ValidRecord(const TLhbRecord &r) const
    {
        return r.cId >= 0 && r.cId < CodeCount() && r.yId >= 0 && r.yId < YybCount()
            && std::isfinite(r.Buy) && std::isfinite(r.Sell);
    }

    // The first missing-file message that applies (code, seat, disclosure), or empty text.
    QString MissingMessage() const;

    TCodeRecord GetCode(qint32 cId) const;
    int CodeIndex(const QString &code) const;
    int YybIndex(const QString &name) const;
    TFinanceRecord GetFinance(const QString &code) const;
    static QString MarketOf(const QString &code);

    // Folders of the two markets' bar files; LoadAll takes them from the configuration tree.
    QString ShDay, SzDay;
    QString BarFileName(const QString &code) const;
    // The configuration path of a code's bar file: the market's folder (none for neither market), the code
    // stripped of blanks, ".day".
    static QString BarConfigPath(const QString &code, const QString &shDay, const QString &szDay);
    TDayBar DayBar(const QString &code, qint32 key, qint32 offset) const;
    void DayBarOfIndex(qint32 cId, qint32 key, qint32 offset, TDayBar &bar) const;
    // The newest bar and the one before it, read with one file access (same bars as keys 0 and 1).
    void NewestBars(const QString &code, TDayBar &newest, TDayBar &previous) const;
    // The bar file's name as the system's file calls take it.
    QByteArray BarPath(const QString &code) const;
    // The bar file of every stock, by cId (its code as shown, CodeText), made once for the code table and
    // the folders as they are and made again when either changes.
    const std::vector<QByteArray> &BarPaths() const;
    // CodeText, NameText and YybName of every index, decoded once for the tables as they are and again
    // when a table changes: the views write them into thousands of rows.
    const std::vector<QString> &CodeTexts() const;
    const std::vector<QString> &NameTexts() const;
    const std::vector<QString> &YybNames() const;
    // The disclosure records of each seat (by yId) and of each stock (by cId), in file order. A single
    // lookup is cheaper as a pass over the records, so the groups are made at the second request for
    // the images as they are: until then, and for no records, the result is null.
    const class TRecordGroups *RecordsBySeat() const;
    const class TRecordGroups *RecordsByStock() const;

    // Display texts of the records' GBK fields: up to the first NUL, blanks and control characters stripped.
    QString CodeText(qint32 cId) const;
    QString NameText(qint32 cId) const;
    // The seat name as read, not stripped.
    QString YybName(qint32 yId) const;

private:
    // A data file that loaded nothing, as it was then: it is not read again until it changes.
    struct TLoadFailure
    {
        QString Path, Key;
        TFileStamp Stamp;
    };
    mutable std::vector<TLoadFailure> m_failures;
    // What is made from the tables (bar file names, decoded texts), with the table it was made from: a
    // copy of the image's bytes, compared byte for byte, since an image replaced by another of the same
    // size may sit at the same address.
    struct TMadeFrom
    {
        QByteArray Image;
        quint64 Generation = 0;
    };
    static quint64 Generation(TMadeFrom &from, const QByteArray &image);
    mutable TMadeFrom m_codeTable, m_yybTable;
    mutable std::vector<QByteArray> m_barPaths;
    mutable quint64 m_barPathsMade = 0;
    mutable QString m_barPathsSh, m_barPathsSz;
    mutable std::vector<QString> m_codeTexts, m_nameTexts, m_yybNames;
    mutable quint64 m_codeTextsMade = 0, m_yybNamesMade = 0;
    // The record groups and the image they were made from: a share of its bytes, which cannot change
    // while shared (a write to the image copies it first), so the same block means the same records.
    struct TGrouping
    {
        QByteArray Image;
        int Keys = -1;
        int Requests = 0;
        std::shared_ptr<class TRecordGroups> Groups;
    };
    mutable TGrouping m_bySeat, m_byStock;
    const TRecordGroups *Grouped(TGrouping &g, int keys, bool bySeat) const;
    static QString LoadKeyPath(const QString &nativePath);
    bool KnownFailure(const QString &path, const QString &key, const TFileStamp &stamp) const;
    void RememberLoad(const QString &path, const QString &key, const TFileStamp &stamp, bool failed) const;
    qint64 InflateBound(const TMemoryStream &image) const;
    void LoadFinance(const QString &fileName);
};

extern TStock Stock;

