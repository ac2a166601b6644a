// The main window and the passport window, driven through their real widgets.
#include "Fixture.h"
#include "GuiTestMain.h"
#include "QueuedInput.h"

#include "app/Config.h"
#include "app/MV_Pub.h"
#include "app/Json.h"
#include "forms/frmClient.h"
#include "forms/frmLHB.h"
#include "forms/frmLogin.h"
#include "kit/GridView.h"
#include "kit/Skin.h"

#include <QCalendarWidget>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDateEdit>
#include <QDesktopServices>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QWebEngineView>
#include <qpa/qplatformwindow.h>

namespace {

// A page server on a free local port that answers only when told to, so a test sees the loading state.
class THeldPageServer : public QObject
{
public:
    THeldPageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_sockets << s;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s]() {
                    const QByteArray req = s->readAll();
                    if (req.startsWith("GET /frame"))
                        Send(s, "<html><body>frame</body></html>");
                    else if (m_release)
                        Send(s, Page());
                    else
                        m_held << s;
                });
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/MV/SDA/Go.asp?sn=lhb&a=login").arg(m_server.serverPort()); }
    void Release()
    {
        m_release = true;
        for (QTcpSocket *s : std::as_const(m_held))
            Send(s, Page());
        m_held.clear();
    }

private:
    static QByteArray Page()
    {
        return "<html><head><meta charset='utf-8'></head><body style='background:#191919;color:#ddd'>"
               "<h1>通行证</h1><iframe src='/frame'></iframe></body></html>";
    }
    static void Send(QTcpSocket *s, const QByteArray &body)
    {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets, m_held;
    bool m_release = false;
};

// A tool window with a grid, a spin edit and a search, standing in for the seat analysis window.
class TSearchWindow : public QWidget
{
    Q_OBJECT
public:
    TSearchWindow()
    {
        setProperty("mdiChild", true);
        Grid = SkinKit.CreateGrid(this);
        Spin = static_cast<QSpinBox *>(SkinKit.CreateSpinEdit(this, false, 0, 99999, 7, TAlign::Top, 0, 0, 0, 0));
    }
    TGridView *Grid;
    QSpinBox *Spin;
    QStringList Searched;
    Q_INVOKABLE void Search(const QString &s) { Searched << s; }
};

// Takes the addresses the program asks the system to open.
class TUrlSink : public QObject
{
    Q_OBJECT
public:
    int Count = 0;
public slots:
    void Open(const QUrl &) { ++Count; }
};

// The texts of a menu and of its submenus, without shortcuts; accelerator marks stay.
QStringList MenuTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        texts << a->text().section(u'\t', 0, 0);
        if (a->menu())
            texts << MenuTexts(a->menu());
    }
    return texts;
}

// The texts of the menu a widget pops up for a context menu event; the menu is closed again.
QStringList ContextMenuTexts(QWidget *w, const QPoint &pos)
{
    QStringList texts;
    const auto take = [&texts]() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            texts = MenuTexts(menu);
            menu->close();
        }
    };
    QObject scope;
    QTimer::singleShot(0, &scope, take); // a menu that runs its own loop
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &e);
    take(); // a menu that pops up and returns
    return texts;
}

// The texts that hold a Latin letter besides an accelerator mark such as "(&C)".
QStringList Latin(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        for (const QChar c : t.endsWith(u')') && t.size() >= 4 && t.at(t.size() - 4) == u'(' ? t.left(t.size() - 4) : t)
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
                out << t;
                break;
            }
    return out;
}

// The caption a window system plug-in (xcb, Windows) gives a window whose title is the text.
struct TNativeTitle : QPlatformWindow
{
    static QString Of(const QString &title) { return formatWindowTitle(title, QString::fromUtf8(" \xe2\x80\x94 ")); }
};

QToolButton *Raised(TFormClient &c)
{
    QToolButton *raised = nullptr;
    for (int tag : {0, 1, 2, 3, 4, 6})
        if (!c.Button(tag)->autoRaise()) {
            if (raised)
                return nullptr; // more than one
            raised = c.Button(tag);
        }
    return raised;
}

} // namespace

class TestClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstStart();
    void settingsRoundTrip();
    void maximisedExitKeepsTheSize();
    void storedSizeIsSafe_data();
    void storedSizeIsSafe();
    void toolMarking();
    void seatWindowOnceUntilClosed();
    void childWindowsStayMaximised();
    void everyTextIsChinese();
    void typingStartsASearch();
    void clicksDuringAHoldingsFetch();
    void enterRoutesTheSearch();
    void hintsShowInTheStatusBar();
    void passportWaitsForThePage();

private:
    QString SettingsFile() const { return NativePath(Json.S(QStringLiteral("app.run"))); }
};

void TestClient::init()
{
    SkinKit.InfoHook = nullptr;
}

void TestClient::firstStart()
{
    TFixture fx; // an empty working directory
    {
        TFormClient client;
        QCOMPARE(client.windowTitle(), QStringLiteral("Morvane v1.2.3.12"));
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Morvane Client"));
        // The window system shows the captions as they are: no display name is appended to them
        // ("Morvane v1.2.3.12 — Morvane Client").
        for (const QString &caption : {client.windowTitle(), QStringLiteral("信息"), QStringLiteral("Annual")})
            QCOMPARE(TNativeTitle::Of(caption), caption);
        QCOMPARE(client.size(), QSize(1000, 700));
        QCOMPARE(client.minimumSize(), QSize(800, 600));
        client.show();
        QVERIFY(QTest::qWaitForWindowExposed(&client));
        QVERIFY(client.FormLogin);
        QCOMPARE(client.ActiveChild(), client.FormLogin.data());
        QVERIFY(client.FormLogin->parentWidget()->isMaximized());
        QCOMPARE(Raised(client), client.Button(0));
        QCOMPARE(client.MdiArea->viewMode(), QMdiArea::SubWindowView);
        // Buttons: the left ones in their order, data update at the right end.
        QVERIFY(client.Button(0)->x() < client.Button(2)->x());
        QVERIFY(client.Button(2)->x() < client.Button(4)->x());
        QVERIFY(client.Button(4)->x() < client.Button(3)->x());
        QVERIFY(client.Button(3)->x() < client.Button(6)->x());
        QVERIFY(client.Button(6)->x() < client.Button(1)->x());
        QCOMPARE(client.Button(2)->text(), QStringLiteral(" 龙虎榜 "));
        QCOMPARE(client.ToolButtonDown, client.Button(1));
        // The window cannot be made smaller than its minimum.
        client.resize(300, 200);
        QCOMPARE(client.size(), QSize(800, 600));
        client.resize(1000, 700);
        QDir().mkpath(QStringLiteral(MV_BUILD_DIR "/screenshots"));
        QTest::qWait(200);
        client.grab().save(QStringLiteral(MV_BUILD_DIR "/screenshots/client.png"));
        client.close();
    }
    // At exit the folder and the settings file were made, with the size as integers.
    QVERIFY(QFile::exists(QStringLiteral("Setting/Run.dat")));
    const JsonValue run = Json.LoadJson(Json.S(QStringLiteral("app.run")), true, QString());
    QCOMPARE(run["form"]["height"].dump(), std::string("700"));
    QCOMPARE(run["form"]["width"].dump(), std::string("1000"));
}

void TestClient::settingsRoundTrip()
{
    TFixture fx;
    Json.SaveJson(JsonValue::parse(R"({"form":{"height":900},"lhb":{"attention":[3,17]}})"),
                  QStringLiteral(".\\Setting\\Run.dat"), QString(), true);
    {
        TFormClient client;
        QCOMPARE(client.size(), QSize(1000, 900));
        client.show();
        QVERIFY(QTest::qWaitForWindowExposed(&client));
        client.resize(1100, 750);
        client.close();
    }
    const JsonValue run = Json.LoadJson(QStringLiteral(".\\Setting\\Run.dat"), true, QString());
    QCOMPARE(run["form"]["height"].get<int>(), 750);
    QCOMPARE(run["form"]["width"].get<int>(), 1100);
    QCOMPARE(run["lhb"]["attention"].dump(), std::string("[3,17]")); // the rest of the settings survives
}

void TestClient::maximisedExitKeepsTheSize()
{
    TFixture fx;
    Json.SaveJson(JsonValue::parse(R"({"form":{"height":650,"width":900}})"), QStringLiteral(".\\Setting\\Run.dat"),
                  QString(), true);
    {
        TFormClient client;
        client.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&client));
        QTRY_VERIFY(client.isMaximized());
        client.close();
    }
    const JsonValue run = Json.LoadJson(QStringLiteral(".\\Setting\\Run.dat"), true, QString());
    QCOMPARE(run["form"]["height"].get<int>(), 650);
    QCOMPARE(run["form"]["width"].get<int>(), 900);
}

void TestClient::storedSizeIsSafe_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QSize>("size"); // a side of -1: the screen's available area
    QTest::newRow("huge") << QByteArray(R"({"height":100000,"width":100000})") << QSize(-1, -1);
    QTest::newRow("wider than the screen") << QByteArray(R"({"height":650,"width":20000})") << QSize(-1, 650);
    QTest::newRow("texts of numbers") << QByteArray(R"({"height":"900","width":"1200"})") << QSize(1200, 900);
    QTest::newRow("not numbers") << QByteArray(R"({"height":"abc","width":[1]})") << QSize(1000, 700);
    QTest::newRow("negative and zero") << QByteArray(R"({"height":-5,"width":0})") << QSize(1000, 700);
    QTest::newRow("beyond 64 bits") << QByteArray(R"({"height":1e300,"width":18446744073709551615})") << QSize(1000, 700);
    QTest::newRow("below the minimum") << QByteArray(R"({"height":1,"width":true})") << QSize(800, 600);
    QTest::newRow("null") << QByteArray(R"({"height":null,"width":null})") << QSize(1000, 700);
}

void TestClient::storedSizeIsSafe()
{
    // A stored size the screen cannot hold, or one that is no size, gives a window that fits the screen
    // and opens on it.
    QFETCH(QByteArray, form);
    QFETCH(QSize, size);
    TFixture fx;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.width() >= 1200 && area.height() >= 900, "the tests' screen is a desktop's");
    if (size.width() < 0)
        size.setWidth(area.width());
    if (size.height() < 0)
        size.setHeight(area.height());
    Json.SaveJson(JsonValue::parse(std::string(R"({"form":)") + form.toStdString() + "}"), QStringLiteral(".\\Setting\\Run.dat"),
                  QString(), true);
    TFormClient client;
    QCOMPARE(client.size(), size);
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    // On the screen: its top-left corner (title and system menu within reach) and no larger than it.
    QVERIFY(area.contains(client.frameGeometry().topLeft()));
    QVERIFY(client.width() <= area.width() && client.height() <= area.height());
}

void TestClient::toolMarking()
{
    TFixture fx;
    TFormClient client;
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    QCOMPARE(Raised(client), client.Button(0));
    // Help opens its address and the data update reports the missing download program: neither marks.
    QStringList infos;
    SkinKit.InfoHook = [&](const QString &, const QString &text, const QString &) { infos << text; };
    TUrlSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "Open");
    client.Button(6)->click();
    client.Button(1)->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(sink.Count, 1);
    QCOMPARE(infos.size(), 1);
    QCOMPARE(Raised(client), client.Button(0));
    client.Button(2)->click();
    QCOMPARE(Raised(client), client.Button(2));
    client.Button(0)->click();
    QCOMPARE(Raised(client), client.Button(0));
    // The passport window exists once; closing it only minimises it.
    QPointer<TFormLogin> login = client.FormLogin;
    client.Button(0)->click();
    QCOMPARE(client.FormLogin.data(), login.data());
    login->parentWidget()->close();
    QVERIFY(login);
    QTRY_VERIFY(login->parentWidget()->isMinimized());
}

void TestClient::seatWindowOnceUntilClosed()
{
    TFixture fx;
    TFormClient client;
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    client.Button(2)->click();
    QPointer<QWidget> first = client.FormLHB;
    QVERIFY(first);
    QCOMPARE(client.ActiveChild(), first.data());
    client.Button(0)->click();
    client.Button(2)->click();
    QCOMPARE(client.FormLHB.data(), first.data()); // the same window, brought to the front
    QCOMPARE(client.ActiveChild(), first.data());
    first->parentWidget()->close();
    QTRY_VERIFY(!first); // closing destroys it
    QVERIFY(!client.FormLHB);
    client.Button(2)->click();
    QVERIFY(client.FormLHB);
    QCOMPARE(client.ActiveChild(), client.FormLHB.data());
}

void TestClient::childWindowsStayMaximised()
{
    TFixture fx;
    // The holdings window's fetch fails (nothing listens): its message box is not opened. The hook
    // stays until the next test, as the client's end may still deliver a tick.
    SkinKit.InfoHook = [](const QString &, const QString &, const QString &) {};
    TFormClient client;
    Json.Put(QStringLiteral("url.ggcg"), "http://127.0.0.1:1/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=%s&r=%s");
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    // While a child window is not minimised, one of them is active and maximised over the whole area
    // (the others lie behind it).
    const auto allMaximised = [&]() {
        bool shown = false;
        for (QMdiSubWindow *sub : client.MdiArea->subWindowList())
            shown = shown || !sub->isMinimized();
        QMdiSubWindow *active = client.MdiArea->activeSubWindow();
        return !shown
            || (active && !active->isMinimized() && active->isMaximized()
                && active->geometry() == client.MdiArea->viewport()->rect());
    };
    const auto frame = [](QWidget *form) { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); };
    client.Button(2)->click();
    client.Button(4)->click();
    QVERIFY(allMaximised());
    // Closing the holdings window minimises it; the seat window comes up maximised.
    frame(client.FormGGCG)->close();
    QTRY_VERIFY(frame(client.FormGGCG)->isMinimized());
    QTRY_VERIFY(allMaximised());
    QCOMPARE(client.ActiveChild(), client.FormLHB.data());
    // Minimising the seat window and closing the passport window leave nothing restored.
    frame(client.FormLHB)->showMinimized();
    QTRY_VERIFY(allMaximised());
    frame(client.FormLogin)->close();
    QTRY_VERIFY(frame(client.FormLogin)->isMinimized());
    QTRY_VERIFY(allMaximised());
    // With every child window minimised, the area shows the skin's dark background.
    client.MdiArea->viewport()->repaint();
    const QImage area = client.MdiArea->viewport()->grab().toImage();
    QCOMPARE(area.pixelColor(area.width() / 2, area.height() / 3), QColor(0x14, 0x14, 0x14));
    QDir().mkpath(QStringLiteral(MV_BUILD_DIR "/screenshots"));
    client.grab().save(QStringLiteral(MV_BUILD_DIR "/screenshots/client-minimised.png"));
    // Shown again by their buttons, they come back maximised; closing the seat window keeps the rest so.
    client.Button(0)->click();
    QTRY_VERIFY(allMaximised());
    QCOMPARE(client.ActiveChild(), client.FormLogin.data());
    client.Button(2)->click();
    QTRY_VERIFY(allMaximised());
    frame(client.FormLHB)->close();
    QTRY_VERIFY(!client.FormLHB);
    QTRY_VERIFY(allMaximised());
    QCOMPARE(client.ActiveChild(), client.FormLogin.data());
}

void TestClient::everyTextIsChinese()
{
    // What Qt draws of its own in the client's windows speaks Chinese: the child windows' system menus
    // and button hints, the edit fields' menus, the scroll bars' menu, the calendar of the date.
    TFixture fx;
    SkinKit.InfoHook = [](const QString &, const QString &, const QString &) {}; // as above
    TFormClient client;
    Json.Put(QStringLiteral("url.ggcg"), "http://127.0.0.1:1/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=%s&r=%s");
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    client.Button(4)->click();
    client.Button(2)->click();
    auto *lhb = qobject_cast<TFormLHB *>(client.FormLHB.data());
    QVERIFY(lhb);
    QStringList seen;
    for (QMdiSubWindow *sub : client.MdiArea->subWindowList())
        seen << MenuTexts(sub->systemMenu());
    for (const char *hint : {"Minimize", "Maximize", "Close", "Restore Down", "Restore", "Menu"})
        seen << QCoreApplication::translate("QMdiSubWindow", hint);
    QCOMPARE(ContextMenuTexts(client.EditSearch, QPoint(5, 5)).size() > 5, true);
    seen << ContextMenuTexts(client.EditSearch, QPoint(5, 5));
    seen << ContextMenuTexts(lhb->EditDay, QPoint(5, 5));
    seen << ContextMenuTexts(lhb->EditDate, QPoint(5, 5));
    QScrollBar *bar = lhb->GridLeft->verticalScrollBar();
    bar->setRange(0, 100);
    seen << ContextMenuTexts(bar, QPoint(2, 10));
    seen << ContextMenuTexts(lhb->GridLeft->horizontalScrollBar(), QPoint(10, 2));
    QCalendarWidget *calendar = lhb->EditDate->calendarWidget();
    for (QAbstractButton *b : calendar->findChildren<QAbstractButton *>())
        seen << b->text() << b->toolTip();
    if (auto *days = calendar->findChild<QTableView *>())
        for (int c = 0; c < days->model()->columnCount(); ++c)
            seen << days->model()->index(0, c).data().toString();
    // The export dialog of a grid, with what it draws of its own.
    QObject dialogScope;
    QTimer::singleShot(0, &dialogScope, [&]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen << dialog->windowTitle();
        for (QLabel *l : dialog->findChildren<QLabel *>())
            seen << l->text();
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
            seen << b->text() << b->toolTip();
        for (QAbstractItemView *v : dialog->findChildren<QAbstractItemView *>())
            if (QAbstractItemModel *m = v->model())
                for (int c = 0; c < m->columnCount(); ++c)
                    seen << m->headerData(c, Qt::Horizontal).toString();
        QDir().mkpath(QStringLiteral(MV_BUILD_DIR "/screenshots"));
        dialog->grab().save(QStringLiteral(MV_BUILD_DIR "/screenshots/export-dialog.png"));
        dialog->reject();
    });
    lhb->GridLeft->ExportDialog();
    seen.removeAll(QString());
    QVERIFY2(seen.size() > 60, qPrintable(seen.join(u'|')));
    QVERIFY2(Latin(seen).isEmpty(), qPrintable(Latin(seen).join(u'|')));
    QVERIFY(seen.contains(QStringLiteral("重做(&R)")));
    QVERIFY(seen.contains(QStringLiteral("向下翻页")));
}

void TestClient::typingStartsASearch()
{
    TFixture fx;
    TFormClient client;
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    auto *tool = new TSearchWindow;
    client.ShowChild(tool, false);
    tool->Grid->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), tool->Grid);
    QTest::keyClick(tool->Grid, Qt::Key_A, Qt::NoModifier);
    QCOMPARE(client.EditSearch->text(), QStringLiteral("a"));
    QCOMPARE(QApplication::focusWidget(), client.EditSearch);
    QCOMPARE(client.EditSearch->cursorPosition(), 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bc"));
    QCOMPARE(client.EditSearch->text(), QStringLiteral("abc"));

    // A digit typed into a text-taking control stays there.
    tool->Spin->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), tool->Spin);
    tool->Spin->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
    QCOMPARE(tool->Spin->value(), 30);
    QCOMPARE(client.EditSearch->text(), QStringLiteral("abc"));

    // While the passport window is active, typing is the page's.
    client.Button(0)->click();
    QCOMPARE(client.ActiveChild(), client.FormLogin.data());
    QWidget *inPassport = client.FormLogin->LabelWait;
    inPassport->setFocusPolicy(Qt::StrongFocus);
    inPassport->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), inPassport);
    QTest::keyClick(inPassport, Qt::Key_Z);
    QCOMPARE(client.EditSearch->text(), QStringLiteral("abc"));
}

void TestClient::clicksDuringAHoldingsFetch()
{
    // The holdings service stays silent. While the window's first fetch waits, the user clicks " 龙虎榜 ",
    // then " 高管持股 " again: each click does what it does at any time, at once, and starts no second fetch.
    TFixture fx;
    QStringList infos;
    SkinKit.InfoHook = [&infos](const QString &, const QString &text, const QString &) { infos << text; };
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> asked;
    connect(&silent, &QTcpServer::newConnection, &silent, [&]() {
        while (QTcpSocket *s = silent.nextPendingConnection())
            asked << s;
    });
    TFormClient client;
    Json.Put(QStringLiteral("url.ggcg"),
             ToUtf8(QStringLiteral("http://127.0.0.1:%1/MV/SDA/Go.asp?sn=lhb&a=ggcg&m=%s&r=%s").arg(silent.serverPort())));
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    client.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&client));

    QStringList seen; // what was active after each click, while the fetch still waited
    QObject scope;
    QTimer poll;
    poll.setInterval(50);
    int step = 0;
    connect(&poll, &QTimer::timeout, &scope, [&]() {
        if (asked.isEmpty() || !infos.isEmpty())
            return; // not waiting yet, or no more
        switch (step++) {
        case 0: QueueClick(client.Button(2)); break;
        case 5: seen << client.ActiveChild()->objectName(); QueueClick(client.Button(4)); break;
        case 10: seen << client.ActiveChild()->objectName() << QString::number(asked.size()); break;
        default: break;
        }
    });
    poll.start();
    client.Button(4)->click();
    QTRY_COMPARE_WITH_TIMEOUT(infos.size(), 1, 15000); // the fetch gave up after its 5 s
    QCOMPARE(seen, (QStringList{"FormLHB", "FormGGCG", "1"}));
    QCOMPARE(infos.first(), Json.S(QStringLiteral("msg.error")));
    QVERIFY(client.FormLHB);
    QCOMPARE(Raised(client), client.Button(4));
}

void TestClient::enterRoutesTheSearch()
{
    TFixture fx;
    TFormClient client;
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    auto *lhb = new TSearchWindow;
    client.FormLHB = lhb;
    client.ShowChild(lhb, false);
    client.EditSearch->setText(QStringLiteral("6000"));
    QTest::keyClick(client.EditSearch, Qt::Key_Return);
    QCOMPARE(lhb->Searched, QStringList{QStringLiteral("6000")});
    QCOMPARE(client.EditSearch->text(), QStringLiteral("6000")); // the text stays
    // Another window active: Enter does nothing.
    auto *other = new TSearchWindow;
    client.ShowChild(other, false);
    QTest::keyClick(client.EditSearch, Qt::Key_Return);
    QCOMPARE(lhb->Searched.size(), 1);
    QVERIFY(other->Searched.isEmpty());
}

void TestClient::hintsShowInTheStatusBar()
{
    TFixture fx;
    TFormClient client;
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    QStatusTipEvent tip(client.EditSearch->statusTip());
    QApplication::sendEvent(client.EditSearch, &tip);
    QCOMPARE(SkinKit.SkinForm->Panel->text(), QStringLiteral("关键字查找"));
}

void TestClient::passportWaitsForThePage()
{
    TFixture fx;
    THeldPageServer server;
    TFormClient client;
    Json.Put(QStringLiteral("url.login"), ToUtf8(server.Url()));
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));
    TFormLogin *login = client.FormLogin;
    QVERIFY(login);
    QCOMPARE(login->windowTitle(), QStringLiteral("通行证"));
    QCOMPARE(login->Browser->url().toString(), server.Url());
    // Loading: the waiting text centred, the browser out of view.
    QTest::qWait(300);
    QVERIFY(!login->Shown());
    QCOMPARE(login->Browser->geometry(), QRect(-1, -1, 1, 1));
    QVERIFY(login->LabelWait->isVisible());
    const QPoint centred((login->width() - login->LabelWait->width()) / 2, (login->height() - login->LabelWait->height()) / 2);
    QCOMPARE(login->LabelWait->pos(), centred);
    // Resizing while loading leaves the text where it was placed.
    client.resize(1200, 800);
    QTest::qWait(100);
    QCOMPARE(login->LabelWait->pos(), centred);
    // The page completes: the browser fills the window, and stays so.
    server.Release();
    QTRY_VERIFY_WITH_TIMEOUT(login->Shown(), 30000);
    QTRY_COMPARE(login->Browser->geometry(), login->rect());
    QTest::qWait(300);
    client.grab().save(QStringLiteral(MV_BUILD_DIR "/screenshots/passport.png"));
    login->Browser->setUrl(QUrl(server.Url() + QStringLiteral("#next")));
    QTest::qWait(200);
    QCOMPARE(login->Browser->geometry(), login->rect());
}

MV_GUI_TEST_MAIN(TestClient)
#include "tst_client.moc"
