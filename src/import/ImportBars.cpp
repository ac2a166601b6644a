// The bar files: the imported bars merged into each stock's file.
#include "import/ImportSteps.h"

#include "app/Json.h"
#include "app/MV_Pub.h"
#include "import/DataSetFiles.h"
#include "import/DataSetWriter.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <tuple>

namespace {

// Existing bars (in whatever order the file has them) with the incoming ones (ascending, one a date): one bar
// a date, ascending, an incoming bar replacing an existing bar of its date.
std::vector<TDayBar> MergeBars(std::vector<TDayBar> existing, const std::vector<TDayBar> &incoming)
{
    std::stable_sort(existing.begin(), existing.end(), [](const TDayBar &a, const TDayBar &b) { return a.Date < b.Date; });
    // Of an existing file's bars of one date, the last is kept.
    std::vector<TDayBar> old;
    for (const TDayBar &bar : existing) {
        if (!old.empty() && old.back().Date == bar.Date)
            old.back() = bar;
        else
            old.push_back(bar);
    }
    std::vector<TDayBar> out;
    out.reserve(old.size() + incoming.size());
    size_t i = 0, j = 0;
    while (i < old.size() || j < incoming.size()) {
        if (j == incoming.size() || (i < old.size() && old[i].Date < incoming[j].Date)) {
            out.push_back(old[i++]);
        } else {
            if (i < old.size() && old[i].Date == incoming[j].Date)
                ++i;
            out.push_back(incoming[j++]);
        }
    }
    return out;
}

} // namespace

bool StageBars(const QString &root, const TMVJson &json, std::vector<TBarRow> &bars, TDataSetWriter &writer,
               const TImportOptions &options, TImportSummary &summary, QHash<QString, TCloses> &closes, QString &error)
{
    std::sort(bars.begin(), bars.end(), [](const TBarRow &a, const TBarRow &b) {
        return std::tie(a.Code, a.Bar.Date, a.Order) < std::tie(b.Code, b.Bar.Date, b.Order);
    });
    size_t stocks = 0;
    for (size_t i = 0; i < bars.size(); ++i)
        stocks += i == 0 || bars[i].Code != bars[i - 1].Code;
    const QDir dir(root);
    std::vector<TDayBar> incoming;
    size_t done = 0;
    for (size_t b = 0; b < bars.size();) {
        size_t e = b;
        incoming.clear();
        for (; e < bars.size() && bars[e].Code == bars[b].Code; ++e) {
            // Two bars of one date from the inputs: the later row wins.
            if (!incoming.empty() && incoming.back().Date == bars[e].Bar.Date)
                incoming.back() = bars[e].Bar;
            else
                incoming.push_back(bars[e].Bar);
        }
        const QString &code = bars[b].Code;
        const QString configPath = BarConfigPath(json, code);
        const QString path = dir.filePath(NativePath(configPath));
        QByteArray old;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            old = file.readAll();
        if (file.error() != QFileDevice::NoError && file.exists()) {
            error = QStringLiteral("cannot read %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        const std::vector<TDayBar> merged = MergeBars(RecordsOf<TDayBar>(old), incoming);
        const QByteArray bytes = RecordBytes(merged);
        if (bytes != old) {
            // New days after the last bar change only the file's end, which is patched in place.
            if (!old.isEmpty() && bytes.startsWith(old))
                writer.StagePatch(configPath, old.size(), bytes.mid(old.size()));
            else if (!writer.Stage(configPath, bytes)) {
                error = writer.Error();
                return false;
            }
            ++summary.FilesWritten;
        }
        summary.Bars += qint64(incoming.size());
        ++summary.BarFiles;
        closes.insert(code, {merged.back().Close, merged.size() > 1 ? merged[merged.size() - 2].Close : 0});
        b = e;
        if (options.Progress && (++done % 64 == 0 || done == stocks))
            options.Progress(QStringLiteral("bars"), qint64(done), qint64(stocks));
    }
    return true;
}
