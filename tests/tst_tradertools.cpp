// The trader's tools in the windows, driven through their real widgets: the search box's drop-down
// with pinyin initials, sorting with the details following and a recomputation restoring the order,
// Enter again, F5, the amount unit kept across a restart, the watched-seat filter, and the holdings
// window's share. Screenshots of each go to build/screenshots/.
#include "DemoData.h"
#include "Fixture.h"
#include "GatewayHoldings.h"
#include "GuiTestMain.h"

#include "app/Config.h"
#include "app/Json.h"
#include "data/Stock.h"
#include "forms/frmClient.h"
#include "forms/frmGGCG.h"
#include "forms/frmLHB.h"
#include "kit/AmountUnit.h"
#include "kit/GridView.h"
#include "kit/SearchPopup.h"
#include "kit/Skin.h"
#include "net/Holdings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

const QDate Day(2024, 3, 15);
const QString Shots = QStringLiteral(MV_BUILD_DIR "/screenshots/");

// Stocks and seats whose names have characters of several readings (长, 行, 重).
void TraderDataSet(TFixture &fx)
{
    const int cc = fx.AddStock(QStringLiteral("000066"), QStringLiteral("长城电脑"));
    const int pf = fx.AddStock(QStringLiteral("600000"), QStringLiteral("浦发银行"));
    const int cq = fx.AddStock(QStringLiteral("600132"), QStringLiteral("重庆啤酒"));
    const int pa = fx.AddStock(QStringLiteral("000001"), QStringLiteral("平安银行"));
    const int wk = fx.AddStock(QStringLiteral("000002"), QStringLiteral("万科软件"));
    const int gx = fx.AddSeat(QStringLiteral("国信证券深圳泰然九路营业部"));
    const int cz = fx.AddSeat(QStringLiteral("长城证券营业部"));
    const int jg = fx.AddSeat(QStringLiteral("机构专用"));
    const int zs = fx.AddSeat(QStringLiteral("招商证券北京营业部"));
    fx.AddRecord(cc, gx, 1200000.0, 0.0, Ymd(2024, 3, 15));
    fx.AddRecord(cc, jg, 300000.0, 50000.0, Ymd(2024, 3, 15));
    fx.AddRecord(pf, cz, 5600000.0, 0.0, Ymd(2024, 3, 14));
    fx.AddRecord(pf, gx, 0.0, 800000.0, Ymd(2024, 3, 14));
    fx.AddRecord(cq, zs, 90000.0, 2500000.0, Ymd(2024, 3, 13));
    fx.AddRecord(pa, jg, 45000000.0, 0.0, Ymd(2024, 3, 12));
    fx.AddRecord(wk, cz, 0.0, 700000.0, Ymd(2024, 3, 11));
    for (const char *code : {"000066", "600000", "600132", "000001", "000002"})
        fx.WriteBars(QString::fromLatin1(code), BarsFrom(QDate(2024, 3, 11), {10000, 10100, 10200, 9900, 10500}));
    fx.WriteTables();
}

QStringList Column(const TGridView *g, const QString &caption)
{
    QStringList out;
    const int col = g->Grid.ColumnOf(caption);
    for (int r = 1; col >= 0 && r < g->Grid.RowCount(); ++r)
        out << g->Grid.Cell(col, r);
    return out;
}

QStringList Lines(const TSearchPopup *p)
{
    QStringList out;
    for (int i = 0; i < p->count(); ++i)
        out << p->item(i)->text();
    return out;
}

void ClickHeader(TGridView *view, const QString &caption)
{
    const int col = view->Grid.ColumnOf(caption);
    QHeaderView *h = view->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
}

// A window picture and the part of it the README shows (small: cropped and fully compressed).
void Shot(const QImage &picture, const QString &name, const QRect &part)
{
    QVERIFY(picture.save(Shots + name + QStringLiteral(".png")));
    QVERIFY(picture.copy(part).save(Shots + QStringLiteral("readme-") + name + QStringLiteral(".png"), "PNG", 0));
}

// What a user types for a name: one initial per character (the first letter of its first reading).
QString Initials(const QString &name)
{
    QString out;
    for (TPinyinMask m : PinyinKey(name))
        for (int b = 0; b < 26; ++b)
            if (m & (TPinyinMask(1) << b)) {
                out += QChar(u'A' + b);
                break;
            }
    return out;
}

// The main window with the seat window open on the fixture day, as a user starts it.
struct TClient
{
    TFormClient client;
    TFormLHB *lhb = nullptr;
    QStringList infos;

    explicit TClient(const QDate &day = Day)
    {
        SkinKit.InfoHook = [this](const QString &, const QString &text, const QString &) { infos << text; };
        client.resize(1280, 760);
        client.show();
        if (!QTest::qWaitForWindowExposed(&client))
            return;
        client.Button(2)->click();
        lhb = qobject_cast<TFormLHB *>(client.FormLHB.data());
        lhb->EditDate->setDate(day);
        lhb->ButtonOk->click();
    }
    ~TClient() { SkinKit.InfoHook = nullptr; }
    void Type(const QString &text)
    {
        client.EditSearch->setFocus();
        client.EditSearch->clear();
        // Chinese comes through an input method, not as key presses.
        bool ascii = true;
        for (QChar ch : text)
            ascii = ascii && ch.unicode() < 128;
        if (ascii)
            QTest::keyClicks(client.EditSearch, text);
        else
            client.EditSearch->insert(text);
    }
    void Key(Qt::Key key) { QTest::keyClick(client.EditSearch, key); }
    TSearchPopup *Popup() const { return client.SearchPopup; }
};

} // namespace

class TestTraderTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dropDownByInitials_data();
    void dropDownByInitials();
    void enterWithoutPickIsTheSearch();
    void escapeClosesAndClears();
    void enterAgainMovesOn();
    void sortFollowAndRecompute();
    void f5Recomputes();
    void amountUnitKeptAcrossARestart();
    void watchedSeatFilter();
    void holdingsWindow();
    void screenshots();
};

void TestTraderTools::initTestCase()
{
    QDir().mkpath(Shots);
}

void TestTraderTools::init()
{
    TAmountUnits::Instance().SetUnit(TAmountUnit::Yuan);
}

void TestTraderTools::dropDownByInitials_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("pick"); // arrow presses down before Enter
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("box");

    QTest::newRow("长城 as CC") << 1 << "CC" << QStringList{"000066  长城电脑"} << 1 << "长城电脑" << "000066";
    QTest::newRow("重庆 as CQ") << 1 << "cq" << QStringList{"600132  重庆啤酒"} << 1 << "重庆啤酒" << "600132";
    QTest::newRow("银行 as YH, the second") << 1 << "YH" << QStringList{"000001  平安银行", "600000  浦发银行"} << 2
                                         << "浦发银行" << "600000";
    QTest::newRow("four initials") << 1 << "WKRJ" << QStringList{"000002  万科软件"} << 1 << "万科软件" << "000002";
    QTest::newRow("code prefix first") << 1 << "6001" << QStringList{"600132  重庆啤酒"} << 1 << "重庆啤酒" << "600132";
    QTest::newRow("name part") << 1 << "啤酒" << QStringList{"600132  重庆啤酒"} << 1 << "重庆啤酒" << "600132";
    QTest::newRow("a seat by its initials") << 2 << "GXZQ" << QStringList{"国信证券深圳泰然九路营业部"} << 1
                                             << "国信证券深圳泰然九路营业部" << "国信证券深圳泰然九路营业部";
    QTest::newRow("a seat with 长") << 2 << "CCZQ" << QStringList{"长城证券营业部"} << 1 << "长城证券营业部" << "长城证券营业部";
    QTest::newRow("initials inside a seat name") << 2 << "TRJL" << QStringList{"国信证券深圳泰然九路营业部"} << 1
                                                  << "国信证券深圳泰然九路营业部" << "国信证券深圳泰然九路营业部";
    QTest::newRow("stocks of the active-stock list") << 3 << "ZQ" << QStringList{"600132  重庆啤酒"} << 1 << "重庆啤酒"
                                                     << "600132";
}

void TestTraderTools::dropDownByInitials()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    QFETCH(int, pick);
    QFETCH(QString, selected);
    QFETCH(QString, box);
    TFixture fx;
    TraderDataSet(fx);
    TClient c;
    QVERIFY(c.lhb);
    if (mode != 1) {
        c.lhb->ModeButton(mode)->click();
        c.lhb->ButtonOk->click();
    }
    c.Type(typed);
    QVERIFY(c.Popup()->isVisible());
    QCOMPARE(Lines(c.Popup()), lines);
    QCOMPARE(c.Popup()->currentRow(), -1); // nothing picked until an arrow key
    for (int i = 0; i < pick; ++i)
        c.Key(Qt::Key_Down);
    c.Key(Qt::Key_Return);
    QVERIFY(!c.Popup()->isVisible());
    const QString nameCaption = mode == 2 ? QStringLiteral("席位名称") : QStringLiteral("名称");
    QCOMPARE(c.lhb->GridLeft->CurrentText(nameCaption), selected);
    QVERIFY(!Column(c.lhb->GridTop, QStringLiteral("序号")).isEmpty()); // the details follow the pick
    QCOMPARE(c.client.EditSearch->text(), box);
    QVERIFY(c.infos.isEmpty());
}

void TestTraderTools::enterWithoutPickIsTheSearch()
{
    TFixture fx;
    TraderDataSet(fx);
    TClient c;
    QVERIFY(c.lhb);
    // Initials alone are no substring: Enter without a pick searches as always and says so.
    c.Type(QStringLiteral("YH"));
    QVERIFY(c.Popup()->isVisible());
    c.Key(Qt::Key_Return);
    QVERIFY(!c.Popup()->isVisible());
    QCOMPARE(c.infos, QStringList{Json.S(QStringLiteral("msg.search"))});
    // A name part finds its row.
    c.Type(QStringLiteral("浦发"));
    c.Key(Qt::Key_Return);
    QCOMPARE(c.lhb->GridLeft->CurrentText(QStringLiteral("名称")), QStringLiteral("浦发银行"));
    // Down then Up leaves nothing picked.
    c.Type(QStringLiteral("YH"));
    c.Key(Qt::Key_Down);
    c.Key(Qt::Key_Up);
    QCOMPARE(c.Popup()->currentRow(), 0);
    c.Key(Qt::Key_Down);
    c.Key(Qt::Key_Down);
    c.Key(Qt::Key_Down); // stops at the last line
    QCOMPARE(c.Popup()->currentRow(), 1);
}

void TestTraderTools::escapeClosesAndClears()
{
    TFixture fx;
    TraderDataSet(fx);
    TClient c;
    QVERIFY(c.lhb);
    // A letter typed on a grid starts the search and opens the drop-down.
    c.lhb->GridLeft->setFocus();
    QTRY_VERIFY(c.lhb->GridLeft->hasFocus());
    QTest::keyClick(c.lhb->GridLeft, Qt::Key_C);
    QCOMPARE(c.client.EditSearch->text(), QStringLiteral("c"));
    QVERIFY(c.Popup()->isVisible());
    c.Key(Qt::Key_Escape);
    QVERIFY(!c.Popup()->isVisible());
    QCOMPARE(c.client.EditSearch->text(), QString());
    // Another window active: no drop-down.
    c.client.Button(3)->click();
    c.Type(QStringLiteral("CC"));
    QVERIFY(!c.Popup()->isVisible());
}

void TestTraderTools::enterAgainMovesOn()
{
    TFixture fx;
    TraderDataSet(fx);
    TClient c;
    QVERIFY(c.lhb);
    c.lhb->ModeButton(2)->click();
    c.lhb->ButtonOk->click();
    const QStringList seats = Column(c.lhb->GridLeft, QStringLiteral("席位名称"));
    QStringList holding;
    for (const QString &s : seats)
        if (s.contains(QStringLiteral("证券")))
            holding << s;
    QCOMPARE(holding.size(), 3);
    c.Type(QStringLiteral("证券"));
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        c.Key(Qt::Key_Return);
        visited << c.lhb->GridLeft->CurrentText(QStringLiteral("席位名称"));
    }
    // Each Enter goes on to the next seat that holds the text, and round to the first.
    QCOMPARE(visited, holding + QStringList{holding.first()});
    // After a recomputation the same text starts from the top again.
    c.lhb->ButtonOk->click();
    c.lhb->GridLeft->SetRow(seats.size());
    c.Key(Qt::Key_Return);
    QCOMPARE(c.lhb->GridLeft->CurrentText(QStringLiteral("席位名称")), holding.first());
}

void TestTraderTools::sortFollowAndRecompute()
{
    TFixture fx;
    TraderDataSet(fx);
    TClient c;
    QVERIFY(c.lhb);
    TGridView *left = c.lhb->GridLeft;
    const QStringList own = Column(left, QStringLiteral("代码"));
    QCOMPARE(own.size(), 5);
    ClickHeader(left, QStringLiteral("席位总买额"));
    QCOMPARE(Column(left, QStringLiteral("名称")).first(), QStringLiteral("平安银行")); // 45,000,000 first
    ClickHeader(left, QStringLiteral("名称"));
    // By pinyin: ping, pu, wan (长 and 重 sort by the one reading the collation gives them).
    QStringList plain = Column(left, QStringLiteral("名称"));
    plain.removeIf([](const QString &n) { return n.startsWith(u'长') || n.startsWith(u'重'); });
    QCOMPARE(plain, QStringList({"平安银行", "浦发银行", "万科软件"}));
    QVERIFY(left->model()->headerData(left->Grid.ColumnOf(QStringLiteral("名称")), Qt::Horizontal).toString().endsWith(u'▲'));
    const QStringList ascending = Column(left, QStringLiteral("名称"));
    ClickHeader(left, QStringLiteral("名称"));
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(Column(left, QStringLiteral("名称")), reversed);
    // The details follow the row the user selects in the sorted list.
    left->SetRow(reversed.indexOf(QStringLiteral("万科软件")) + 1);
    QCOMPARE(Column(c.lhb->GridTop, QStringLiteral("席位名称")).join(QString()), QString()); // no buyer
    QCOMPARE(Column(c.lhb->GridBottom, QStringLiteral("席位名称")), QStringList{"长城证券营业部"});
    left->SetRow(reversed.indexOf(QStringLiteral("长城电脑")) + 1);
    QCOMPARE(Column(c.lhb->GridTop, QStringLiteral("席位名称")), QStringList({"国信证券深圳泰然九路营业部", "机构专用"}));
    // A recomputation shows the view's own order again.
    c.lhb->ButtonOk->click();
    QCOMPARE(Column(left, QStringLiteral("代码")), own);
    QCOMPARE(left->SortColumn(), -1);
}

void TestTraderTools::f5Recomputes()
{
    TFixture fx;
    TraderDataSet(fx);
    TClient c;
    QVERIFY(c.lhb);
    QCOMPARE(c.lhb->GridLeft->Grid.RowCount() - 1, 5);
    c.lhb->EditDay->setValue(1); // the 14th and the 15th
    c.lhb->GridLeft->setFocus();
    QTRY_VERIFY(c.lhb->GridLeft->hasFocus());
    QTest::keyClick(c.lhb->GridLeft, Qt::Key_F5);
    QCOMPARE(Column(c.lhb->GridLeft, QStringLiteral("代码")).size(), 2);
    // Tab moves to the detail grids and round.
    QTest::keyClick(c.lhb->GridLeft, Qt::Key_Tab);
    QTRY_VERIFY(c.lhb->GridTop->hasFocus());
    QTest::keyClick(c.lhb->GridTop, Qt::Key_Tab);
    QTRY_VERIFY(c.lhb->GridBottom->hasFocus());
    QTest::keyClick(c.lhb->GridBottom, Qt::Key_Tab);
    QTRY_VERIFY(c.lhb->GridLeft->hasFocus());
}

void TestTraderTools::amountUnitKeptAcrossARestart()
{
    TFixture fx;
    TraderDataSet(fx);
    {
        TClient c;
        QVERIFY(c.lhb);
        QCOMPARE(c.lhb->ComboUnit->currentText(), QStringLiteral("元"));
        const int col = c.lhb->GridLeft->Grid.ColumnOf(QStringLiteral("席位总买额"));
        const int pa = Column(c.lhb->GridLeft, QStringLiteral("代码")).indexOf(QStringLiteral("000001"));
        QCOMPARE(c.lhb->GridLeft->model()->index(pa, col).data().toString(), QStringLiteral("45000000.00"));
        c.lhb->ComboUnit->setCurrentIndex(1);
        QCOMPARE(c.lhb->GridLeft->model()->index(pa, col).data().toString(), QStringLiteral("4,500.00"));
        QCOMPARE(c.lhb->GridLeft->model()->headerData(col, Qt::Horizontal).toString(), QStringLiteral("席位总买额(万)"));
        // The holdings window follows the same choice.
        c.client.Button(4)->click();
        auto *ggcg = qobject_cast<TFormGGCG *>(c.client.FormGGCG.data());
        ggcg->Timer->stop();
        QCOMPARE(ggcg->ComboUnit->currentText(), QStringLiteral("万"));
        c.client.close();
    }
    // A new start reads the choice from the settings file.
    Json.Put(QStringLiteral("run.lhb.unit"), 0);
    {
        TClient c;
        QVERIFY(c.lhb);
        QCOMPARE(c.lhb->ComboUnit->currentText(), QStringLiteral("万"));
        const int col = c.lhb->GridLeft->Grid.ColumnOf(QStringLiteral("席位总买额"));
        const int pa = Column(c.lhb->GridLeft, QStringLiteral("代码")).indexOf(QStringLiteral("000001"));
        QCOMPARE(c.lhb->GridLeft->model()->index(pa, col).data().toString(), QStringLiteral("4,500.00"));
        QCOMPARE(c.lhb->GridLeft->Grid.Cell(col, pa + 1), QStringLiteral("45000000.00")); // stored in yuan
        c.client.close();
    }
}

void TestTraderTools::watchedSeatFilter()
{
    TFixture fx;
    TraderDataSet(fx);
    TClient c;
    QVERIFY(c.lhb);
    TFormLHB *l = c.lhb;
    l->ModeButton(4)->click();
    l->ButtonAttention->click();
    TSkinCheckList *list = l->CheckListAttention;
    QVERIFY(list->Filter && list->OnlyChecked);
    QCOMPARE(list->OnlyChecked->text(), QStringLiteral("只看已关注"));
    QTest::keyClicks(list->Filter, QStringLiteral("CC"));
    QStringList shown;
    QListWidgetItem *only = nullptr;
    for (int i = 0; i < list->List->count(); ++i)
        if (!list->List->isRowHidden(i)) {
            shown << list->List->item(i)->text();
            only = list->List->item(i);
        }
    QCOMPARE(shown, QStringList{"长城证券营业部"});
    QCOMPARE(only->toolTip(), QStringLiteral("长城证券营业部")); // the full name on hovering
    // Checking the one seat left stores that seat, exactly as without a filter.
    only->setCheckState(Qt::Checked);
    QCOMPARE(QString::fromStdString(Json.O(QStringLiteral("run.lhb.attention"))->dump()), QStringLiteral("[1]"));
    QCOMPARE(Column(l->GridLeft, QStringLiteral("席位名称")), QStringList{"长城证券营业部"});
    list->Filter->clear();
    list->OnlyChecked->setChecked(true);
    int visible = 0;
    for (int i = 0; i < list->List->count(); ++i)
        visible += list->List->isRowHidden(i) ? 0 : 1;
    QCOMPARE(visible, 1);
}

void TestTraderTools::holdingsWindow()
{
    TFixture fx;
    TraderDataSet(fx);
    TClient c;
    QVERIFY(c.lhb);
    c.client.Button(4)->click();
    auto *ggcg = qobject_cast<TFormGGCG *>(c.client.FormGGCG.data());
    ggcg->Timer->stop();
    FillHoldings(QStringLiteral(R"({"data":["1,000066,长城电脑,张三,-1200,10.5,-1.26,二级市场买卖,0.1,500000,A股,张三,董事,本人,2024-03-15",)"
                                R"("2,600000,浦发银行,李四,3000,8.1,2.43,二级市场买卖,0.2,900000,A股,李四,监事,本人,2024-03-14"]})"),
                 ggcg->GridTop->Grid);
    FillHoldings(QStringLiteral(R"({"data":["1,600132,重庆啤酒,123456789,1000000,80.5,3.5,79.2","2,600000,浦发银行,2000000,250000,8.1,-1.2,8.0"]})"),
                 ggcg->GridBottomLeft->Grid);
    ggcg->GridTop->Refresh();
    ggcg->GridBottomLeft->Refresh();
    // The drop-down lists the stocks of the three lists, each once.
    c.Type(QStringLiteral("PF"));
    QCOMPARE(Lines(c.Popup()), QStringList{"600000  浦发银行"});
    c.Key(Qt::Key_Down);
    c.Key(Qt::Key_Return);
    QCOMPARE(ggcg->GridTop->CurrentText(QStringLiteral("名称")), QStringLiteral("浦发银行"));
    QCOMPARE(ggcg->GridBottomLeft->CurrentText(QStringLiteral("名称")), QStringLiteral("浦发银行"));
    c.Type(QStringLiteral("CQ"));
    QCOMPARE(Lines(c.Popup()), QStringList{"600132  重庆啤酒"});
    // Amounts in 亿: the ranking's yuan and the change list's ten-thousands.
    ggcg->ComboUnit->setCurrentIndex(2);
    QCOMPARE(ggcg->GridBottomLeft->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("股份金额(亿)"));
    QCOMPARE(ggcg->GridBottomLeft->ShownText(3, 1), QStringLiteral("1.23"));
    QCOMPARE(ggcg->GridTop->ShownText(6, 2), QStringLiteral("0.00"));
    ggcg->ComboUnit->setCurrentIndex(0);
    QCOMPARE(ggcg->GridBottomLeft->ShownText(3, 1), QStringLiteral("12345.68")); // as always
    // Sorting a ranking by a header: 涨跌幅 largest first.
    ClickHeader(ggcg->GridBottomLeft, QStringLiteral("涨跌幅"));
    QCOMPARE(Column(ggcg->GridBottomLeft, QStringLiteral("代码")), QStringList({"600132", "600000"}));
    ClickHeader(ggcg->GridBottomLeft, QStringLiteral("涨跌幅"));
    QCOMPARE(Column(ggcg->GridBottomLeft, QStringLiteral("代码")), QStringList({"600000", "600132"}));
}

void TestTraderTools::screenshots()
{
    // On the demo data set, as a trader sees it.
    TFixture fx;
    TDemoOptions opt;
    opt.OutDir = fx.Dir();
    opt.End = QDate::currentDate();
    TDemoSummary summary;
    QString error;
    QVERIFY2(WriteDemo(opt, summary, error), qPrintable(error));
    TClient c(QDate::currentDate());
    QVERIFY(c.lhb);
    TFormLHB *l = c.lhb;
    // The watch list holds the most active seats of the week.
    l->ModeButton(2)->click();
    JsonValue watched = JsonValue::array();
    for (int r = 1; r <= 6; ++r)
        watched.push_back(Stock.YybIndex(l->GridLeft->Grid.Cell(1, r)));
    Json.Put(QStringLiteral("run.lhb.attention"), watched);

    // Net buying sorted by its net amount, drawn in 万.
    l->ModeButton(7)->click();
    l->ComboUnit->setCurrentIndex(1);
    ClickHeader(l->GridLeft, QStringLiteral("净买入额"));
    QTest::qWait(50);
    Shot(c.client.grab().toImage(), QStringLiteral("trader-sort-wan"), QRect(0, 68, 640, 240));

    // The drop-down of the search box with a stock's initials.
    const QString name = l->GridLeft->Grid.Cell(l->GridLeft->Grid.ColumnOf(QStringLiteral("名称")), 3);
    c.Type(Initials(name).left(2));
    QVERIFY(c.Popup()->isVisible());
    c.Key(Qt::Key_Down);
    QTest::qWait(50);
    Shot(c.client.grab().toImage(), QStringLiteral("trader-search"), QRect(c.client.width() - 560, c.client.height() - 200, 560, 200));
    c.Key(Qt::Key_Escape);

    // The right-click menu over a row, painted into the window's picture where it opens.
    TGridView *g = l->GridLeft;
    QImage picture;
    QTimer::singleShot(0, [&]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::qWait(50);
        picture = c.client.grab().toImage();
        QPainter p(&picture);
        p.drawPixmap(c.client.mapFromGlobal(menu->pos()), menu->grab());
        menu->close();
    });
    QTest::mouseClick(g->viewport(), Qt::RightButton, Qt::NoModifier, g->visualRect(g->model()->index(4, 3)).center());
    QTRY_VERIFY(!picture.isNull());
    Shot(picture, QStringLiteral("trader-menu"), QRect(0, 96, 480, 180));

    // The watched-seat list filtered by the initials of a watched seat's city and street.
    l->ModeButton(4)->click();
    l->ButtonAttention->click();
    const QString seat = Stock.YybName(watched[0].get<int>());
    QTest::keyClicks(l->CheckListAttention->Filter, Initials(seat.mid(seat.indexOf(QStringLiteral("公司")) + 2, 4)));
    QTest::qWait(50);
    Shot(c.client.grab().toImage(), QStringLiteral("trader-watchlist"), QRect(0, 68, 600, 180));

    // The holdings window in 亿 from the demo's holdings file.
    c.client.Button(4)->click();
    auto *ggcg = qobject_cast<TFormGGCG *>(c.client.FormGGCG.data());
    ggcg->Timer->stop();
    // The lists the gateway serves from the demo's holdings file.
    QFile file(QStringLiteral("Data/ggcg.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    TGatewayHoldings holdings;
    QVERIFY2(holdings.Load(file.readAll(), error), qPrintable(error));
    const std::pair<TGridView *, QStringList> lists[] = {{ggcg->GridTop, holdings.ChangeRows()},
                                                         {ggcg->GridBottomLeft, holdings.RankingRows(true)},
                                                         {ggcg->GridBottomRight, holdings.RankingRows(false)}};
    for (const auto &[grid, rows] : lists) {
        QCOMPARE(FillHoldings(QString::fromLatin1(TGatewayHoldings::ResponseBody(rows)), grid->Grid), THoldingsFill::Filled);
        grid->Refresh();
    }
    ggcg->ComboUnit->setCurrentIndex(1);
    QTest::qWait(50);
    Shot(c.client.grab().toImage(), QStringLiteral("trader-holdings-wan"), QRect(0, 68, 720, 200));
    ggcg->ComboUnit->setCurrentIndex(0);
}

MV_GUI_TEST_MAIN(TestTraderTools)
#include "tst_tradertools.moc"
