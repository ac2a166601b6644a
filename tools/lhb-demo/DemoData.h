#pragma once
// Writes a demo data set in the exact byte formats the client reads: code, seat, disclosure and
// finance tables and one bar file per stock, and the service gateway's holdings data Data/ggcg.json.

// The tests' fixture writers (PackDataFile, WriteBytes, MakeCode, MakeYyb, MakeFinance, MakeBar, RecordBytes)
// are the data-set writer's; they come with this header.
#include "import/DataSetFiles.h"

#include <QDate>
#include <QString>

struct TDemoOptions
{
    QString OutDir = QStringLiteral(".");
    quint64 Seed = 1;
    QDate End = QDate::currentDate();
    bool Full = false;
};

struct TDemoSummary
{
    int Stocks = 0, Seats = 0, Days = 0;
    qint64 Records = 0;
    int Holdings = 0; // executives' holding changes in Data/ggcg.json
    qint32 FirstDate = 0, LastDate = 0;
};

// Returns false and an error text when a file cannot be written.
bool WriteDemo(const TDemoOptions &options, TDemoSummary &summary, QString &error);
