#pragma once
// One parser per kind of export: each turns the rows of a file into the importer's input.

#include "import/CsvReader.h"
#include "import/ExportKinds.h"
#include "import/ExportRows.h"

#include <QStringList>

// Reads every row of a file whose kind was recognised. A missing column is an error of the whole file; a bad
// row is an error that stops the reading unless keepGoing, which skips it and counts it. Returns false when
// an error stopped the reading; errors get every message ("file:line: ...").
bool ParseExport(TCsvReader &csv, const TExportSchema &schema, const QString &file, int fileIndex, bool keepGoing,
                 TImportInput &input, QStringList &errors);
