#pragma once
// Made-up public exports of two trading days for the importer's tests, with every shape real exports have:
// a seat on both sides of a listing, Shanghai's one-sided rows, several 机构专用 rows (one of them an
// institution on both sides), a stock listed for two reasons on one day, full-width and half-width
// parentheses in one seat's name, a five-character stock name, quoted fields with commas, GBK with CRLF,
// UTF-8 with and without BOM, a STAR market (688) and a Beijing (920) stock.

#include "import/DataTables.h"
#include "import/Importer.h"

#include <QMap>
#include <QString>
#include <QStringList>

enum class TTextEncoding
{
    Utf8,
    Utf8Bom,
    Gbk
};

void WriteText(const QString &path, const QString &text, TTextEncoding encoding = TTextEncoding::Utf8, bool crlf = false);

namespace ExportDays {

extern const QString SeatA, SeatB, SeatCFull, SeatCHalf, SeatD, SeatE, SeatF, SeatG, SeatComma, Institution, Connect;
extern const QString OneDay, ThreeDays, ThreeDaysTurnover, Star15;

// Day 1 is 2024-03-14 (top_inst, top_list, daily with the bars of 03-13 and 03-14, daily_basic); day 2 is
// 2024-03-15 (top_inst, top_list, daily).
void WriteDay1(const QString &dir);
void WriteDay2(const QString &dir);

} // namespace ExportDays

// Runs an import of the inputs into out.
TImportStatus Import(const QString &out, const QStringList &inputs, TImportSummary *summary = nullptr,
                     QStringList *errors = nullptr, bool keepGoing = false);

// Every file under dir (paths relative to it) with its bytes; the lock folder Setting/ is left out.
QMap<QString, QByteArray> DirFiles(const QString &dir);

// The tables of the data set under dir.
TDataTables ReadTables(const QString &dir);
