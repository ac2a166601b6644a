#pragma once
// The steps of an import that RunImport puts together.

#include "import/DataTables.h"
#include "import/ExportRows.h"
#include "import/Importer.h"

#include <QHash>
#include <QPair>

class TDataSetWriter;
class TMVJson;

// Reads and parses every file; false when an error stopped the reading (a file that cannot be read, is of
// no known kind or lacks a column, or a bad row without KeepGoing).
bool ReadInputs(const QStringList &files, const TImportOptions &options, TImportInput &input, QStringList &errors);

// The newest two closes of a stock's bars (thousandths of a yuan), the second 0 when there is one bar.
using TCloses = QPair<qint32, qint32>;

// Merges the imported bars into the stocks' bar files by date (ascending, one bar a date, an imported bar
// replacing the bar of its date) and stages every file that changes. closes gets each imported stock's newest
// two closes.
bool StageBars(const QString &root, const TMVJson &json, std::vector<TBarRow> &bars, TDataSetWriter &writer,
               const TImportOptions &options, TImportSummary &summary, QHash<QString, TCloses> &closes, QString &error);

// The holdings file with the imported changes, which replace the changes of their dates in the existing file;
// quotes come from the bars. Empty names are filled from names. False when the existing file is no holdings file.
bool BuildHoldings(const QString &root, const TMVJson &json, const std::vector<THoldingChange> &changes,
                   const QHash<QString, QString> &names, const QHash<QString, TCloses> &closes, QByteArray &bytes,
                   QString &error);
