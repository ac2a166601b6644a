// The holdings window against a holdings service on 127.0.0.1 started by the test.
#include "GuiTestMain.h"
#include "QueuedInput.h"

#include "app/Config.h"
#include "app/Json.h"
#include "data/Stock.h"
#include "forms/frmGGCG.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "net/Holdings.h"
#include "net/HoldingsLook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStatusBar>
#include <QLabel>
#include <QMainWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The three lists by the r value of their request.
QString ListOf(const QString &r)
{
    // Maps the r query value to the list it asks for: "desc" gives the buy ranking, "asc" the sell
    // ranking, and anything else, including an absent r, gives the change list. The change list's
    // request carries an empty r, so it falls through to "change".
    return r == u"desc" ? QStringLiteral("buy") : r == u"asc" ? QStringLiteral("sell") : QStringLiteral("change");
}

// Answers each list with its response, or not at all when it has none; records every request with
// the status text that was showing when it arrived.
class THoldingsServer : public QObject
{
public:
    // One recorded request. list is derived from r by ListOf. m and r are the raw query values,
    // empty when absent. status is the status panel's text at the moment the header was complete.
    // raw is every byte received on that socket up to then.
    struct TRequest
    {
        QString list;
        QString m, r;
        QString status;
        QByteArray raw;
    };

    // Listening on port 0 lets the system pick a free loopback port, which Template reads back.
    // Every accepted socket gets its own readyRead handler, so several requests can be in flight
    // at once.
    THoldingsServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        // One newConnection signal can stand for several queued sockets, so the loop drains them
        // all.
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s]() { Read(s); });
        });
    }
    QString Template() const
    {
        // Only %1 is filled by arg; the two %s placeholders stay in the text for the form to fill
        // with m and r.
        return QStringLiteral("http://127.0.0.1:%1/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=%s&r=%s").arg(m_server.serverPort());
    }
    // A response whose body is the JSON text in GBK.
    void Answer(const QString &list, const QString &json, const QByteArray &status = "200 OK")
    {
        // Content-Length must count the GBK bytes of the body, not the characters of the JSON
        // text.
        const QByteArray body = ToGbk(json);
        // A later Answer for the same list replaces the earlier one. Connection: close matches the
        // disconnect after each reply.
        Responses[list] = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    // The list names in arrival order, which the tests compare to check the loading order.
    QStringList Lists() const
    {
        QStringList out;
        for (const TRequest &r : Requests)
            out << r.list;
        return out;
    }
    // How many times one list was asked for.
    int Count(const QString &list) const { return int(Lists().count(list)); }

    // Public so a test can remove a list's entry, which makes the server accept that request and
    // never answer it.
    QHash<QString, QByteArray> Responses;
    QList<TRequest> Requests;

private:
    // Bytes are buffered per socket until the blank line that ends the header. A GET carries no
    // body, so the header is the whole request. The status text is read here, on arrival, so it
    // shows what the window displayed while that fetch was waiting.
    void Read(QTcpSocket *s)
    {
        // operator[] creates an empty buffer on a socket's first chunk.
        QByteArray &buf = m_pending[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n"))
            return;
        // take removes the buffer, so the finished socket leaves nothing behind in m_pending.
        const QByteArray raw = m_pending.take(s);
        // The request line is "GET target HTTP/1.1"; element 1 is the target, and value gives an
        // empty array if it is missing.
        const QByteArray target = raw.split(' ').value(1);
        // The target is a path with a query. QUrl parses it as a relative URL and still yields the
        // query part.
        const QUrlQuery query(QUrl(QString::fromLatin1(target)).query());
        TRequest req{ListOf(query.queryItemValue(QStringLiteral("r"))), query.queryItemValue(QStringLiteral("m")),
                     query.queryItemValue(QStringLiteral("r")), SkinKit.SkinForm->Panel->text(), raw};
        Requests << req;
        const auto it = Responses.constFind(req.list);
        if (it == Responses.constEnd())
            return; // silent
        // disconnectFromHost waits for the written reply to be sent before it closes the
        // connection.
        s->write(*it);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    // Partial headers keyed by socket, kept until their blank line arrives.
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Builds {"data":[...]} from row strings. Each row becomes one JSON string, with its double quotes
// escaped. For example, the row a,"b" becomes "a,\"b\"".
QString DataJson(const QStringList &rows)
{
    QStringList quoted;
    // The loop variable is a copy, so replace does not touch the caller's list.
    for (QString r : rows)
        quoted << u'"' + r.replace(u'"', QStringLiteral("\\\"")) + u'"';
    return QStringLiteral("{\"data\":[") + quoted.join(u',') + QStringLiteral("]}");
}

// Four rows of 15 fields, one per change-list column. The first row has a blank inside a cell and
// a midnight time. The third row has a time of day. The fourth row has empty number fields and a
// date with no time. The load and search tests check how each of these is shown.
const QStringList ChangeRows{
    "1,600000,浦发银行,张三,-1200,10.50,-1.26,竞价交易,0.05,100000,A股 流通,张三,董事,本人,2015-03-02 00:00:00",
    "2,600036,招商银行,李四,5000,15.20,7.60,二级市场买卖,0.12,250000,A股,李四,监事,本人,2015-03-03 00:00:00",
    "3,000001,平安银行,王五,800,9.80,0.78,因公司实施股权激励计划而发生的持股变动,0.01,8000,A股,王一,总经理,父母,2015-03-04 10:15:00",
    "4,600000,浦发银行,赵六,,10.40,,竞价交易,,,A股,赵六,副总经理,本人,2015-03-05",
};
// Three rows of 8 fields, one per ranking column. The first code also appears in the change list,
// and the third name ends in an upper-case letter, which the case search cases use.
const QStringList BuyRows{
    "1,600036,招商银行,123456789,8100000,15.35,3.5,15.24",
    "2,600000,浦发银行,50000000,4800000,10.52,-1.2,10.41",
    "3,000002,万科A,1000000,90000,9.99,0,10.01",
};
// Two rows with negative amounts. The first code appears nowhere else. The second code also
// appears in the change list's third row.
const QStringList SellRows{
    "1,300001,特锐德,-98765432,-4200000,23.10,-4.8,23.51",
    "2,000001,平安银行,-5000000,-510000,9.81,0.51,9.80",
};

// The holdings window inside a skinned main window, whose skin gives the status bar and the info box.
struct TWindow
{
    QMainWindow main;
    TFormGGCG *form = nullptr;
    // Texts passed to the skin's info box, in call order; the tests expect an empty list when
    // nothing was reported.
    QStringList infos;

    // The skin is applied to the main window before the form is created, so the status panel and
    // the info hook already exist. The URL template is stored before the form is created, so its
    // requests go to this test server.
    explicit TWindow(const THoldingsServer &server)
    {
        SkinKit.ApplyFormSkin(&main);
        SkinKit.InfoHook = [this](const QString &, const QString &text, const QString &) { infos << text; };
        Json.Put(QStringLiteral("url.ggcg"), ToUtf8(server.Template()));
        form = new TFormGGCG;
        main.setCentralWidget(form);
        main.resize(1200, 700);
        main.show();
        // Inside a constructor, a failed QVERIFY only returns early; QTest still records the
        // failure. The paint tests need the window exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    // The hook captures this, so it is cleared before infos is destroyed.
    ~TWindow() { SkinKit.InfoHook = nullptr; }
    // One loading pass run from the test; the timer is held afterwards so that only the test ticks.
    bool Tick()
    {
        form->Timer->stop();
        form->TimerTimer();
        const bool restarted = form->Timer->isActive();
        form->Timer->stop();
        return restarted;
    }
    QString Status() const { return SkinKit.SkinForm->Panel->text(); }
    // The selected row of the top, bottom-left and bottom-right grids, in that order.
    QList<int> Selected() const { return {form->GridTop->Row(), form->GridBottomLeft->Row(), form->GridBottomRight->Row()}; }
};

void AnswerAll(THoldingsServer &server)
{
    server.Answer(QStringLiteral("change"), DataJson(ChangeRows));
    server.Answer(QStringLiteral("buy"), DataJson(BuyRows));
    server.Answer(QStringLiteral("sell"), DataJson(SellRows));
}

// Joins every cell of one grid row with '|'. An empty row therefore gives only separators.
QString RowOf(const TGridView *g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->Grid.ColCount(); ++c)
        cells << g->Grid.Cell(c, row);
    return cells.join(u'|');
}

// The status texts shown while each list is fetched; the server records them, so the tests can
// tell which fetch was waiting.
const QString ChangeStatus = QStringLiteral("读取董监高及相关人员持股变动明细，请稍候……");
const QString BuyStatus = QStringLiteral("读取高管净增持排行榜，请稍候……");
const QString SellStatus = QStringLiteral("读取高管净减持排行榜，请稍候……");

} // namespace

// Lets TRgb be used as a QTest data column.
Q_DECLARE_METATYPE(TRgb)

class TestGGCG : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildsTheWindow();
    void firstTickLoadsInOrder();
    void fewRowsFetchedAgain_data();
    void fewRowsFetchedAgain();
    void failureStopsLoading_data();
    void failureStopsLoading();
    void drawingRules_data();
    void drawingRules();
    void gridsPaintByTheirOwnRules();
    void searchContinuesPerGrid();
    void typingKeepsTheSelection();
    void inputServedWhileFetching();
    void windowGoneDuringItsFetch();
    void noFetchInsideAComputation();
    void searchText_data();
    void searchText();
    void screenshot();
};

void TestGGCG::initTestCase()
{
    // Builds the default config tree, from which the tests read msg.error and msg.search.
    BuildDefaultTree(Json);
}

void TestGGCG::buildsTheWindow()
{
    THoldingsServer server;
    AnswerAll(server);
    TWindow w(server);
    TFormGGCG *f = w.form;
    QCOMPARE(f->windowTitle(), QStringLiteral("高管持股"));
    QCOMPARE(f->property("tag").toInt(), 4);
    QCOMPARE(f->Timer->interval(), 1000);
    QVERIFY(f->Timer->isActive());

    QCOMPARE(f->GridTop->Grid.ColCount(), 15);
    QCOMPARE(f->GridTop->Grid.RowText(0), HoldingsChangeCaptions());
    QCOMPARE(f->GridBottomLeft->Grid.ColCount(), 8);
    QCOMPARE(f->GridBottomLeft->Grid.RowText(0), HoldingsRankingCaptions());
    QCOMPARE(f->GridBottomRight->Grid.ColCount(), 8);
    QCOMPARE(f->GridBottomRight->Grid.RowText(0), HoldingsRankingCaptions());
    QCOMPARE(f->findChild<QLabel *>(QStringLiteral("GridTopLabel"))->text(), QStringLiteral("董监高及相关人员持股变动明细"));
    QCOMPARE(f->findChild<QLabel *>(QStringLiteral("GridBottomLeftLabel"))->text(), QStringLiteral("高管净增持排行榜"));
    QCOMPARE(f->findChild<QLabel *>(QStringLiteral("GridBottomRightLabel"))->text(), QStringLiteral("高管净减持排行榜"));
    QVERIFY(f->PanelTop->isAncestorOf(f->GridTop));
    QVERIFY(f->PanelBottomLeft->isAncestorOf(f->GridBottomLeft));
    QVERIFY(f->PanelBottomRight->isAncestorOf(f->GridBottomRight));

    // Before the first tick: captions only, nothing asked for, and the empty row shows no selection.
    for (TGridView *g : {f->GridTop, f->GridBottomLeft, f->GridBottomRight}) {
        // Before loading, each grid has its caption row and one empty data row.
        QCOMPARE(g->Grid.RowCount(), 2);
        QVERIFY(RowOf(g, 1).remove(u'|').isEmpty());
        QVERIFY(!TFormGGCG::Loaded(g));
        g->viewport()->repaint();
        const QImage img = g->viewport()->grab().toImage();
        // Model row 0 is grid row 1. Its dark background shows it is not drawn as selected; a
        // selected row is painted in (0, 0, 102).
        QCOMPARE(img.pixelColor(g->visualRect(g->model()->index(0, 1)).topLeft() + QPoint(2, 2)), QColor(25, 25, 25));
    }
    // The timer's one second has not passed yet, so nothing has been requested.
    QVERIFY(server.Requests.isEmpty());

    // Upper half for the change list; the lower half split between the rankings.
    QTRY_COMPARE(f->PanelTop->height(), f->height() / 2);
    // Integer halves of the bottom panel's inner width less 6. For example, an inner width of 1186
    // gives (1186 - 6) / 2 = 590. QTRY waits for the layout to settle after events.
    QTRY_COMPARE(f->PanelBottomLeft->width(), (f->PanelBottom->contentsRect().width() - 6) / 2);
    // Resizing checks that the split is kept, not just set once at creation.
    w.main.resize(900, 500);
    QTRY_COMPARE(f->PanelTop->height(), f->height() / 2);
    QTRY_COMPARE(f->PanelBottomLeft->width(), (f->PanelBottom->contentsRect().width() - 6) / 2);
}

void TestGGCG::firstTickLoadsInOrder()
{
    THoldingsServer server;
    AnswerAll(server);
    TWindow w(server);
    // Non-empty status text, so the test can see that the load clears it.
    SkinKit.ShowStatus(QStringLiteral("before"));
    // The window's own timer: the lists arrive one second after creation.
    QTRY_VERIFY_WITH_TIMEOUT(TFormGGCG::Loaded(w.form->GridBottomRight), 5000);
    // Stopped so that no later pass changes what is checked below.
    w.form->Timer->stop();

    QCOMPARE(server.Lists(), (QStringList{"change", "buy", "sell"}));
    QCOMPARE(server.Requests.at(0).status, ChangeStatus);
    QCOMPARE(server.Requests.at(1).status, BuyStatus);
    QCOMPARE(server.Requests.at(2).status, SellStatus);
    // The change list fills both %s with empty text; the rankings send m=1 and r desc or asc.
    QCOMPARE(server.Requests.at(0).m, QString());
    QCOMPARE(server.Requests.at(0).r, QString());
    QCOMPARE(server.Requests.at(1).m, QStringLiteral("1"));
    QCOMPARE(server.Requests.at(1).r, QStringLiteral("desc"));
    QCOMPARE(server.Requests.at(2).m, QStringLiteral("1"));
    QCOMPARE(server.Requests.at(2).r, QStringLiteral("asc"));
    // Every request asks for no cached copy and sends no cookie.
    QVERIFY(server.Requests.at(0).raw.contains("\r\nPragma: no-cache\r\n"));
    QVERIFY(!server.Requests.at(0).raw.toLower().contains("\r\ncookie:"));
    QCOMPARE(w.Status(), QString());
    QVERIFY(w.infos.isEmpty());

    // Four data rows plus the caption row.
    QCOMPARE(w.form->GridTop->Grid.RowCount(), 5);
    // The midnight time of the first row is dropped from the date cell.
    QCOMPARE(RowOf(w.form->GridTop, 1),
             QStringLiteral("1|600000|浦发银行|张三|-1200|10.50|-1.26|竞价交易|0.05|100000|A股 流通|张三|董事|本人|2015-03-02"));
    // Empty fields are shown as a single blank.
    QCOMPARE(RowOf(w.form->GridTop, 4),
             QStringLiteral("4|600000|浦发银行|赵六| |10.40| |竞价交易| | |A股|赵六|副总经理|本人|2015-03-05"));
    // A time other than midnight is kept.
    QCOMPARE(w.form->GridTop->Grid.Cell(14, 3), QStringLiteral("2015-03-04 10:15:00"));
    QCOMPARE(w.form->GridBottomLeft->Grid.Cell(1, 1), QStringLiteral("600036")); // response order, never sorted
    QCOMPARE(w.form->GridBottomRight->Grid.RowCount(), 3);
    // After loading, each grid selects its first data row.
    QCOMPARE(w.Selected(), (QList<int>{1, 1, 1}));

    // Loaded lists are not asked for again; every tick still clears the status text.
    SkinKit.ShowStatus(QStringLiteral("another window's text"));
    // true: the pass restarted the timer even though it asked for nothing.
    QVERIFY(w.Tick());
    QCOMPARE(server.Requests.size(), 3);
    QCOMPARE(w.Status(), QString());
}

void TestGGCG::fewRowsFetchedAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shown");
    // shown is the first two cells of row 1 joined by '|'; a lone "|" means both are empty.
    QTest::newRow("one row") << DataJson({ChangeRows.at(0)}) << QStringLiteral("1|600000");
    QTest::newRow("empty data array") << QStringLiteral("{\"data\":[]}") << QStringLiteral("|");
    QTest::newRow("no data member") << QStringLiteral("{\"result\":\"ok\"}") << QStringLiteral("|");
}

// A change list with fewer than two data rows, or none at all, counts as not loaded and is asked
// for again on the next pass. A JSON object without "data" is treated as empty, not as an error.
void TestGGCG::fewRowsFetchedAgain()
{
    QFETCH(QString, change);
    QFETCH(QString, shown);
    THoldingsServer server;
    AnswerAll(server);
    server.Answer(QStringLiteral("change"), change);
    TWindow w(server);
    // Stops the timer the window started, so only the test's passes run.
    w.form->Timer->stop();

    QVERIFY(w.Tick());
    QVERIFY(w.infos.isEmpty());
    // All three answers leave the caption row and one data row.
    QCOMPARE(w.form->GridTop->Grid.RowCount(), 2);
    QCOMPARE(w.form->GridTop->Grid.Cell(0, 1) + u'|' + w.form->GridTop->Grid.Cell(1, 1), shown);
    QVERIFY(TFormGGCG::Loaded(w.form->GridBottomLeft));
    QVERIFY(TFormGGCG::Loaded(w.form->GridBottomRight));

    // The next tick asks for the short list again, and only for it.
    server.Answer(QStringLiteral("change"), DataJson(ChangeRows));
    QVERIFY(w.Tick());
    // The rankings loaded on the first pass are not asked for again.
    QCOMPARE(server.Lists(), (QStringList{"change", "buy", "sell", "change"}));
    QCOMPARE(server.Requests.last().status, ChangeStatus);
    QCOMPARE(w.form->GridTop->Grid.RowCount(), 5);
    QCOMPARE(w.Status(), QString());
    QVERIFY(w.infos.isEmpty());
}

void TestGGCG::failureStopsLoading_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QByteArray>("status");
    // The body column doubles as a switch: an empty body removes the list's answer entirely.
    QTest::addColumn<QString>("body"); // empty: the server accepts and never answers
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("statusText");
    const QStringList first{"change"};
    QTest::newRow("change list 500") << "change" << QByteArray("500 Internal Server Error") << DataJson(ChangeRows) << first
                                     << ChangeStatus;
    QTest::newRow("change list malformed") << "change" << QByteArray("200 OK") << QStringLiteral("{\"data\":[\"1\",") << first
                                           << ChangeStatus;
    // A ranking row with two fields where eight are expected fails the pass, unlike a short list.
    QTest::newRow("buy ranking cut short") << "buy" << QByteArray("200 OK")
                                           << QStringLiteral("{\"page\":{\"n\":1},\"data\":[\"1,600000\"]}")
                                           << QStringList{"change", "buy"} << BuyStatus;
    // With no answer, the fetch gives up; inputServedWhileFetching measures this wait at 1.5 s or
    // more.
    QTest::newRow("change list silent for 5 s") << "change" << QByteArray() << QString() << first << ChangeStatus;
}

void TestGGCG::failureStopsLoading()
{
    QFETCH(QString, failing);
    QFETCH(QByteArray, status);
    QFETCH(QString, body);
    QFETCH(QStringList, asked);
    QFETCH(QString, statusText);
    THoldingsServer server;
    AnswerAll(server);
    // With no answer for the failing list, its status column goes unused.
    if (body.isEmpty())
        server.Responses.remove(failing);
    else
        server.Answer(failing, body, status);
    TWindow w(server);
    w.form->Timer->stop();

    // false: a failed pass does not restart the timer.
    QVERIFY(!w.Tick()); // the timer stays stopped for good
    // Exactly one info message, the configured error text.
    QCOMPARE(w.infos, QStringList{Json.S(QStringLiteral("msg.error"))});
    QVERIFY(w.infos.first().startsWith(QStringLiteral("发生错误，请与客服联系：")));
    QCOMPARE(server.Lists(), asked);
    // The failing fetch's status text stays; only a successful pass clears it.
    QCOMPARE(w.Status(), statusText);
    QVERIFY(w.form->Failed());
    // A list loaded before the failure stays; the ones after it stay empty.
    QCOMPARE(TFormGGCG::Loaded(w.form->GridTop), failing != u"change");
    QVERIFY(!TFormGGCG::Loaded(w.form->GridBottomRight));
}

void TestGGCG::drawingRules_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<TRgb>("color");
    QTest::addColumn<bool>("right");
    using namespace GridColors;
    // Change list.
    QTest::newRow("序号 blank → row number") << "序号" << " " << 7 << false << "7" << Neutral << false;
    QTest::newRow("序号 value → row number") << "序号" << "12" << 2 << false << "2" << Neutral << false;
    QTest::newRow("序号 empty stays empty") << "序号" << "" << 3 << false << "" << Neutral << false;
    QTest::newRow("代码") << "代码" << "600000" << 1 << false << "600000" << Code << false;
    QTest::newRow("名称") << "名称" << "浦发银行" << 1 << false << "浦发银行" << Name << false;
    QTest::newRow("变动股数 negative") << "变动股数" << "-1200" << 1 << false << "-1200" << Fall << true;
    QTest::newRow("变动股数 zero") << "变动股数" << "0" << 1 << false << "0" << Neutral << true;
    QTest::newRow("变动股数 positive") << "变动股数" << "5000" << 1 << false << "5000" << Rise << true;
    QTest::newRow("变动股数 not a number") << "变动股数" << "abc" << 1 << false << "abc" << Neutral << true;
    QTest::newRow("成交均价") << "成交均价" << "10.50" << 1 << false << "10.50" << Neutral << true;
    QTest::newRow("变动金额(万) positive") << "变动金额(万)" << "7.6" << 1 << false << "7.6" << Rise << true;
    QTest::newRow("变动金额(万) negative") << "变动金额(万)" << "-1.26" << 1 << false << "-1.26" << Fall << true;
    QTest::newRow("变动原因 with 买 is not coloured") << "变动原因" << "二级市场买卖" << 1 << false << "二级市场买卖" << Neutral << false;
    QTest::newRow("变动比例(‰) no percent sign") << "变动比例(‰)" << "0.05" << 1 << false << "0.05" << Neutral << true;
    QTest::newRow("变动后持股数") << "变动后持股数" << "100000" << 1 << false << "100000" << Neutral << true;
    QTest::newRow("持股种类") << "持股种类" << "A股" << 1 << false << "A股" << Neutral << false;
    QTest::newRow("日期") << "日期" << "2015-03-02" << 1 << false << "2015-03-02" << Neutral << false;
    // Rankings.
    QTest::newRow("排名 → row number") << "排名" << "9" << 3 << false << "3" << Neutral << false;
    // The stored amount is divided by 10000 and shown with two decimals: 123456789 / 10000 =
    // 12345.6789, shown as "12345.68". Text that is not a number counts as 0, giving "0.00".
    QTest::newRow("股份金额(万) divided") << "股份金额(万)" << "123456789" << 1 << false << "12345.68" << Neutral << true;
    QTest::newRow("股份金额(万) negative") << "股份金额(万)" << "-50000" << 1 << false << "-5.00" << Neutral << true;
    QTest::newRow("股份金额(万) not a number") << "股份金额(万)" << "n/a" << 1 << false << "0.00" << Neutral << true;
    QTest::newRow("股份金额(万) empty") << "股份金额(万)" << "" << 1 << false << "" << Neutral << true;
    QTest::newRow("股份数量(股)") << "股份数量(股)" << "-4200000" << 1 << false << "-4200000" << Neutral << true;
    QTest::newRow("最新价") << "最新价" << "15.35" << 1 << false << "15.35" << Neutral << true;
    // 涨跌幅 gets a percent sign and a colour by sign, while the per-mille column 变动比例(‰) gets no
    // sign.
    QTest::newRow("涨跌幅 positive") << "涨跌幅" << "3.5" << 1 << false << "3.5%" << Rise << true;
    QTest::newRow("涨跌幅 negative") << "涨跌幅" << "-1.2" << 1 << false << "-1.2%" << Fall << true;
    QTest::newRow("涨跌幅 zero") << "涨跌幅" << "0" << 1 << false << "0%" << Neutral << true;
    QTest::newRow("涨跌幅 empty") << "涨跌幅" << "" << 1 << false << "" << Neutral << true;
    QTest::newRow("增减持均价") << "增减持均价" << "15.24" << 1 << false << "15.24" << Neutral << true;
    // Header cells: caption text as it is, left-aligned, in the header colour.
    QTest::newRow("header 涨跌幅") << "涨跌幅" << "涨跌幅" << 0 << true << "涨跌幅" << Header << false;
    QTest::newRow("header 序号") << "序号" << "序号" << 0 << true << "序号" << Header << false;
}

void TestGGCG::drawingRules()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(bool, header);
    QFETCH(QString, shown);
    QFETCH(TRgb, color);
    QFETCH(bool, right);
    for (bool selected : {false, true}) {
        // Each case is checked unselected and selected: only the background may differ, and a
        // header paints no background at all.
        const THoldingsLook look = HoldingsCellLook(caption, text, row, header, selected);
        QCOMPARE(look.text, shown);
        QVERIFY(look.color == color);
        QCOMPARE(look.rightAligned, right);
        QCOMPARE(look.paintBackground, !header);
        if (!header)
            QVERIFY(look.background == (selected ? GridColors::Selected : GridColors::Background));
    }
}

void TestGGCG::gridsPaintByTheirOwnRules()
{
    THoldingsServer server;
    AnswerAll(server);
    TWindow w(server);
    w.form->Timer->stop();
    QVERIFY(w.Tick());
    TGridView *g = w.form->GridTop;
    g->viewport()->repaint();
    // Lets pending events run before the viewport is grabbed.
    QCoreApplication::processEvents();
    // Converting to RGB32 keeps alpha out of the exact colour comparisons below.
    const QImage img = g->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Scans a cell's rectangle, clipped to the image, for any strongly red pixel: red above 120
    // with green and blue below 70. Rows are grid rows, hence row - 1 for the model index.
    auto reddish = [&](int row, int col) {
        const QRect r = g->visualRect(g->model()->index(row - 1, col)) & img.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 120 && c.green() < 70 && c.blue() < 70)
                    return true;
            }
        return false;
    };
    // Columns are found by caption, so the checks do not depend on column order.
    const int shares = g->Grid.ColumnOf(QStringLiteral("变动股数"));
    const int reason = g->Grid.ColumnOf(QStringLiteral("变动原因"));
    QVERIFY(reddish(2, shares));  // 5000 under 变动股数: a rise
    QVERIFY(!reddish(2, reason)); // 二级市场买卖: the seat window's 买 rule does not apply here
    // Row 2 is unselected and shows the plain background; row 1, selected after loading, shows the
    // selection colour.
    QCOMPARE(img.pixelColor(g->visualRect(g->model()->index(1, reason)).topLeft() + QPoint(1, 1)), QColor(25, 25, 25));
    QCOMPARE(img.pixelColor(g->visualRect(g->model()->index(0, reason)).topLeft() + QPoint(1, 1)), QColor(0, 0, 102));

    // A column widens to the longest text it drew (+8), and never narrows again.
    const int need = g->fontMetrics().horizontalAdvance(g->Grid.Cell(reason, 3)) + 8;
    QTRY_VERIFY(g->columnWidth(reason) >= need);
}

void TestGGCG::searchContinuesPerGrid()
{
    THoldingsServer server;
    AnswerAll(server);
    TWindow w(server);
    w.form->Timer->stop();
    QVERIFY(w.Tick());
    QCOMPARE(w.Selected(), (QList<int>{1, 1, 1}));

    // In the change list and the buy ranking: both grids move, the sell ranking has no match.
    w.form->Search(QStringLiteral(" 600000 "));
    QCOMPARE(w.Selected(), (QList<int>{4, 2, 1}));
    QVERIFY(w.infos.isEmpty());
    // Again: no grid has a further match, so all return to row 1 with the message.
    w.form->Search(QStringLiteral("600000"));
    QCOMPARE(w.Selected(), (QList<int>{1, 1, 1}));
    QCOMPARE(w.infos, QStringList{Json.S(QStringLiteral("msg.search"))});
    // And the next Enter starts over.
    w.form->Search(QStringLiteral("600000"));
    QCOMPARE(w.Selected(), (QList<int>{4, 2, 1}));
    QCOMPARE(w.infos.size(), 1);

    // A grid without a further match keeps its selection while another grid moves on.
    w.form->GridTop->SetRow(1);
    w.form->Search(QStringLiteral("600000"));
    QCOMPARE(w.Selected(), (QList<int>{4, 2, 1}));
    QCOMPARE(w.infos.size(), 1);
}

void TestGGCG::typingKeepsTheSelection()
{
    // The typed text is the search box's: a grid does not jump to a row by it, so the search that
    // follows starts below the row the user had.
    THoldingsServer server;
    AnswerAll(server);
    TWindow w(server);
    w.form->Timer->stop();
    QVERIFY(w.Tick());
    for (TGridView *g : {w.form->GridTop, w.form->GridBottomLeft, w.form->GridBottomRight}) {
        g->setFocus();
        // Typing on a focused grid must not select a row whose text starts with the typed keys.
        QTest::keyClicks(g, QStringLiteral("2600"));
    }
    QCOMPARE(w.Selected(), (QList<int>{1, 1, 1}));
    // The top grid moves from row 1 to row 2. The buy ranking's only match is its selected row 1,
    // and the search starts below it, so it stays put.
    w.form->Search(QStringLiteral("600036"));
    QCOMPARE(w.Selected(), (QList<int>{2, 1, 1}));
}

void TestGGCG::inputServedWhileFetching()
{
    // The change list's server stays silent. While the fetch waits, the user types into an edit field
    // of the main window and searches the lists: both are served at once, not after the wait; the
    // timer is stopped all the while, so no second fetch starts.
    THoldingsServer server;
    AnswerAll(server);
    server.Responses.remove(QStringLiteral("change"));
    TWindow w(server);
    w.form->Timer->stop();
    // An edit field outside the holdings form, placed in the main window's status bar.
    auto *edit = new QLineEdit(&w.main);
    w.main.statusBar()->addWidget(edit);
    w.main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    edit->setFocus();
    QString typed;
    bool timerRan = true;
    // -1 shows whether the snapshot ran at all.
    qsizetype asked = -1;
    // Both single-shots use scope as their context, so they are cancelled when the test returns.
    QObject scope;
    // A key press is queued for the edit while the fetch is already waiting.
    QTimer::singleShot(400, &scope, [&]() { QueueKey(edit, Qt::Key_A, QStringLiteral("a")); });
    // Taken while the silent fetch is still waiting, this records whether the key reached the
    // edit, whether the timer ran and how many requests had been made.
    QTimer::singleShot(1500, &scope, [&]() {
        typed = edit->text();
        timerRan = w.form->Timer->isActive();
        asked = server.Requests.size();
    });
    QElapsedTimer clock;
    clock.start();
    // Tick blocks until the silent fetch fails. The single-shots fire inside it, which shows that
    // events are served during the wait.
    QVERIFY(!w.Tick()); // silent for 5 s: the fetch fails
    // Confirms the snapshot ran before Tick returned.
    QVERIFY(clock.elapsed() >= 1500);
    QCOMPARE(typed, QStringLiteral("a"));
    QVERIFY(!timerRan);
    QCOMPARE(asked, 1);
    QCOMPARE(w.infos, QStringList{Json.S(QStringLiteral("msg.error"))});
}

void TestGGCG::windowGoneDuringItsFetch()
{
    // The window is destroyed while its fetch waits: the fetch comes back to nothing and reports nothing.
    THoldingsServer server;
    AnswerAll(server);
    server.Responses.remove(QStringLiteral("change"));
    TWindow w(server);
    w.form->Timer->stop();
    // The QPointer becomes null once the form is deleted.
    QPointer<TFormGGCG> form = w.form;
    QObject scope;
    // The form is deleted from inside its own waiting fetch, 300 ms into the wait.
    QTimer::singleShot(300, &scope, [&]() { delete w.form; });
    // Called directly, not through Tick, because Tick reads the form's timer after the call
    // returns.
    form->TimerTimer();
    QVERIFY(!form);
    QVERIFY(w.infos.isEmpty());
    // The deleted form asked only for the change list and went no further.
    QCOMPARE(server.Lists(), QStringList{"change"});
}

void TestGGCG::noFetchInsideAComputation()
{
    // A computation that reports progress lets timers run; a holdings tick then waits for the next one
    // after the computation instead of fetching (and serving user input) in the middle of it.
    THoldingsServer server;
    AnswerAll(server);
    TWindow w(server);
    // With a 20 ms interval, many ticks fall due during the roughly 600 ms loop below.
    w.form->Timer->setInterval(20);
    w.form->Timer->start();
    // PumpCount counts the event pumps; the difference shows how many the progress calls ran.
    const int pumps = SkinKit.PumpCount;
    // 60 steps of 10 ms each, each step reporting progress, stand in for a long computation.
    for (int i = 0; i < 60; ++i) {
        SkinKit.SetProgress(0, 59, i);
        QTest::qSleep(10);
    }
    QVERIFY(SkinKit.PumpCount - pumps > 10); // the computation did let events run
    QVERIFY(server.Requests.isEmpty());
    // The due tick is put off, not dropped: the timer stays active.
    QVERIFY(w.form->Timer->isActive());
    // The QTRY loop runs the event loop outside any computation, so the put-off pass can now fetch
    // all three lists.
    QTRY_VERIFY_WITH_TIMEOUT(TFormGGCG::Loaded(w.form->GridBottomRight), 5000);
    QCOMPARE(server.Lists(), (QStringList{"change", "buy", "sell"}));
}

void TestGGCG::searchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("message");
    QTest::newRow("blank does nothing") << QStringLiteral("   ") << QList<int>{1, 1, 1} << false;
    // The code's only match is the sell ranking's row 1, which is already selected. The search
    // starts below it, so nothing moves and the message is shown.
    QTest::newRow("in the selected row only") << QStringLiteral("300001") << QList<int>{1, 1, 1} << true;
    QTest::newRow("code in the change list and the sell ranking") << QStringLiteral("000001") << QList<int>{3, 1, 2} << false;
    // The searched text is the row's cells joined by commas, so a match can span a cell boundary.
    QTest::newRow("across cells") << QStringLiteral("招商银行,李四") << QList<int>{2, 1, 1} << false;
    // A cell that contains a blank is quoted in the searched text; the single blank that stands
    // for an empty cell is quoted too.
    QTest::newRow("quoted cell with a blank") << QStringLiteral(",\"2015-03-04 10:15:00\"") << QList<int>{3, 1, 1} << false;
    QTest::newRow("blank cell quoted") << QStringLiteral("赵六,\" \",10.40") << QList<int>{4, 1, 1} << false;
    QTest::newRow("case counts") << QStringLiteral("万科a") << QList<int>{1, 1, 1} << true;
    QTest::newRow("case matches") << QStringLiteral("万科A") << QList<int>{1, 3, 1} << false;
    // The second change row's shown date has lost its midnight time and is that row's last field.
    // A comma after the date therefore finds nothing, while a comma before it matches.
    QTest::newRow("date without midnight") << QStringLiteral("2015-03-03,") << QList<int>{1, 1, 1} << true;
    QTest::newRow("date at the row end") << QStringLiteral(",2015-03-03") << QList<int>{2, 1, 1} << false;
}

void TestGGCG::searchText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, selected);
    QFETCH(bool, message);
    THoldingsServer server;
    AnswerAll(server);
    TWindow w(server);
    w.form->Timer->stop();
    QVERIFY(w.Tick());
    // Each case starts from a fresh load with row 1 selected in every grid.
    w.form->Search(text);
    QCOMPARE(w.Selected(), selected);
    QCOMPARE(w.infos.size(), message ? 1 : 0);
}

void TestGGCG::screenshot()
{
    THoldingsServer server;
    AnswerAll(server);
    TWindow w(server);
    w.form->Timer->stop();
    QVERIFY(w.Tick());
    // Selects a second row so the picture shows the selection colour.
    w.form->GridBottomLeft->SetRow(2);
    QTest::qWait(50); // columns widen after the paint that found their texts
    // The first grab paints the grids, so their columns can measure their texts. processEvents
    // then applies the widening before the second grab is saved.
    w.main.grab();
    QCoreApplication::processEvents();
    const QString dir = QStringLiteral(MV_BUILD_DIR "/screenshots");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(w.main.grab().save(dir + QStringLiteral("/ggcg.png")));
}

MV_GUI_TEST_MAIN(TestGGCG)
#include "tst_ggcg.moc"
