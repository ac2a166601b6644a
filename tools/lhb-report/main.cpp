#include "Report.h"
#include "data/BarCache.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One computation and the process ends: bar files are read, not kept.
    TBarCache::Instance().SetLimit(0);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    return RunReport(app.arguments().mid(1), out, err);
}
