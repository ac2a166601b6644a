#pragma once
// The one writer of the data files' byte formats: the records of code.dat, yyb.dat, lhb.dat and finance.dat
// and the bars, the scrambled and compressed file body of the three tables, finance.dat with its header, and
// where a stock's bar file lies. The demo data set, the importer and the tests' fixtures all write through it.

#include "data/Records.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

class TMVJson;

// Text in a fixed-width GBK field: cut on a character boundary so no character is split, NUL-padded.
QByteArray GbkFieldBytes(const QString &text, int width);

TCodeRecord MakeCode(const QString &code, const QString &name);
TYybRecord MakeYyb(const QString &name);
TFinanceRecord MakeFinance(const QString &market, const QString &code, float shareBase);
TDayBar MakeBar(qint32 date, qint32 open, qint32 close, qint32 amount, qint32 volume);

template <typename T>
QByteArray RecordBytes(const std::vector<T> &records)
{
    return QByteArray(reinterpret_cast<const char *>(records.data()), qsizetype(records.size() * sizeof(T)));
}

// Records from the bytes of a decoded file; a trailing partial record is dropped.
template <typename T>
std::vector<T> RecordsOf(const QByteArray &bytes)
{
    std::vector<T> out(size_t(bytes.size()) / sizeof(T));
    if (!out.empty())
        std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(T));
    return out;
}

// A table file as stored: the plain records compressed, then scrambled with key (unless it is empty).
QByteArray PackDataFile(const QByteArray &plain, const QString &key);
// finance.dat: an 8-byte header (a tag and the record count) and the records as they are.
QByteArray FinanceFileBytes(const std::vector<TFinanceRecord> &records);

// The configuration path of a stock's bar file: its market's day folder, or none for a code of neither market.
QString BarConfigPath(const TMVJson &json, const QString &code);

// Writes one file in place through a temporary file; fixtures use it, data sets go through TDataSetWriter.
bool WriteBytes(const QString &nativePath, const QByteArray &bytes);
