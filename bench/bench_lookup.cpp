// Times the trader's tools on a data set's 8,000 seats: building the pinyin keys, a lookup as the
// search box asks for it, the watched-seat list's filter, and sorting a big grid by a header. Run in
// the folder of a data set with QT_QPA_PLATFORM=offscreen (bench/run.sh does).
#include "app/Config.h"
#include "app/Json.h"
#include "data/Stock.h"
#include "forms/frmLHB.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "text/Pinyin.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The median of five runs of f, in milliseconds.
double Median(const std::function<void()> &f)
{
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    InitSkinApplication();
    Pub.Init();
    BuildDefaultTree(Json);
    LoadRunSubtree(Json);
    Stock.LoadAll(Json.S(QStringLiteral("app.pass")), Json);
    const int seats = Stock.YybCount();
    if (seats == 0) {
        std::fprintf(stderr, "no data set in the working folder\n");
        return 1;
    }
    std::printf("%-46s %10s\n", "step", "ms");

    TPinyinIndex index;
    const double build = Median([&]() {
        index = TPinyinIndex();
        for (int y = 0; y < seats; ++y)
            index.Add(QString(), Stock.YybName(y));
    });
    std::printf("%-46s %10.2f   (%d seats)\n", "keys of every seat name", build, seats);
    for (const char *q : {"G", "GXZQ", "ZQ", "SZ", "TRJL", "证券"}) {
        size_t hits = 0;
        const double find = Median([&]() { hits = index.Find(QString::fromUtf8(q), 12).size(); });
        std::printf("lookup %-39s %10.2f   (%zu shown)\n", q, find, hits);
    }

    QMainWindow main;
    SkinKit.ApplyFormSkin(&main);
    auto *lhb = new TFormLHB;
    main.setCentralWidget(lhb);
    main.resize(1280, 800);
    if (argc > 1)
        lhb->EditDate->setDate(QDate::fromString(QString::fromLocal8Bit(argv[1]), QStringLiteral("yyyy-MM-dd")));
    main.show();
    QApplication::processEvents();

    // The watched-seat list of every seat, filtered as the user types.
    lhb->ModeButton(4)->click();
    lhb->ButtonAttention->click();
    QApplication::processEvents();
    TSkinCheckList *list = lhb->CheckListAttention;
    for (const char *f : {"G", "GX", "GXZQ", "", "SZ", ""}) {
        const double ms = Median([&]() {
            list->Filter->setText(QString::fromUtf8(f));
            list->Filter->setText(QString());
            list->Filter->setText(QString::fromUtf8(f));
        });
        int shown = 0;
        for (int i = 0; i < list->List->count(); ++i)
            shown += list->List->isRowHidden(i) ? 0 : 1;
        std::printf("list filter \"%s\" (cleared and typed again) %*s %10.2f   (%d shown)\n", f, int(8 - qstrlen(f)), "", ms, shown);
    }

    // The leading seats of ten years: the biggest list; sorted by a number and by pinyin.
    lhb->EditDay->setValue(3650);
    lhb->ModeButton(2)->click();
    TGridView *g = lhb->GridLeft;
    const int rows = g->Grid.RowCount() - 1;
    for (const char *caption : {"买入额", "席位名称", "最后上榜日期"}) {
        const int col = g->Grid.ColumnOf(QString::fromUtf8(caption));
        const double ms = Median([&]() { g->SortBy(col); });
        std::printf("sort by %-38s %10.2f   (%d rows)\n", caption, ms, rows);
    }
    // The first lookup after the rows changed makes the keys; later ones reuse them.
    QElapsedTimer t;
    t.start();
    lhb->SearchHits(QStringLiteral("GXZQ"), 12);
    std::printf("%-46s %10.2f   (keys made)\n", "drop-down hits GXZQ after a sort", double(t.nsecsElapsed()) / 1e6);
    const double again = Median([&]() { lhb->SearchHits(QStringLiteral("GXZQS"), 12); });
    std::printf("%-46s %10.2f\n", "drop-down hits, keys kept", again);
    return 0;
}
