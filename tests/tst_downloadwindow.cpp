// The download program's window, run in-process on the offscreen platform against the gateway and
// against a stand-in that stalls or misbehaves: each state it shows (checking, downloading file i of
// n with the amount, verifying, installing, the summary, up to date, cancelled, and every kind of
// error with its retry), the data set left as it was by a cancel or an error, and a retry that
// succeeds. Screenshots of the states go to build/screenshots/download-*.png.
#include "FakeGateway.h"
#include "Gateway.h"
#include "GuiTestMain.h"
#include "UpdateSignature.h"
#include "frmDownload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QString SzDay = QStringLiteral("Data/国内股票-深证证券/day/");

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Sha(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

// Path and checksum of every file under a folder, hidden ones included.
QMap<QString, QByteArray> Files(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), Sha(ReadFile(path)));
    }
    return files;
}

// The data set the gateway offers: four tables (lhb.dat large enough to be seen in flight) and a bar file.
QList<QPair<QString, QByteArray>> Offer()
{
    QByteArray lhb;
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        lhb += char('a' + i % 23);
    return {{QStringLiteral("Data/code.dat"), "codes"},
            {QStringLiteral("Data/finance.dat"), QByteArray(2000, 'f')},
            {QStringLiteral("Data/lhb.dat"), lhb},
            {QStringLiteral("Data/yyb.dat"), "seats"},
            {SzDay + "000001.day", QByteArray(640, 'b')}};
}

} // namespace

class TestDownloadWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void updateThenUpToDate();
    void downloadingThenCancel();
    void errors_data();
    void errors();
    void retryAfterFailure();
    void closeWhileRunning();

private:
    void Shot(QWidget *w, const QString &name);
    // Calls act once lhb.dat is half downloaded and the window has had a moment to show it.
    void WhenHalfWay(TFormDownload *w, const std::function<void()> &act);
    // A stand-in gateway offering Offer(), signed with the test key; lhb.dat stalls half way while
    // m_stall is set, and every request gets 503 while m_fail is.
    void ServeOffer(TFakeGateway &fake);
    std::unique_ptr<TFormDownload> Window(const QString &url);
    // A window on a stand-in whose lhb.dat stalls half way; none when the stand-in cannot listen.
    std::unique_ptr<TFormDownload> StalledWindow(TFakeGateway &fake);

    QTemporaryDir m_root;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_oldCwd;
    QByteArray m_public, m_secret;
    std::unique_ptr<TGateway> m_gateway;
    bool m_stall = false, m_fail = false;
};

void TestDownloadWindow::init()
{
    m_stall = m_fail = false;
    QVERIFY(UpdateSignature::MakeKeyPair(m_public, m_secret));
    for (const auto &f : Offer())
        QVERIFY(WriteFile(m_root.filePath(f.first), f.second));
    m_gateway = std::make_unique<TGateway>(m_root.path());
    m_gateway->SetSigningKey(m_secret);
    QString error;
    QVERIFY2(m_gateway->Listen(0, error), qPrintable(error));
    // The download program works in its current folder, as the client starts it.
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(WriteFile(m_work->filePath(QStringLiteral("Data/code.dat")), "old codes"));
    QVERIFY(WriteFile(m_work->filePath(QStringLiteral("Data/lhb.dat")), "old records"));
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_work->path()));
}

void TestDownloadWindow::cleanup()
{
    QDir::setCurrent(m_oldCwd);
    m_work.reset();
    m_gateway.reset();
}

void TestDownloadWindow::Shot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral(MV_BUILD_DIR "/screenshots"));
    w->grab().save(QStringLiteral(MV_BUILD_DIR "/screenshots/download-%1.png").arg(name));
}

void TestDownloadWindow::WhenHalfWay(TFormDownload *w, const std::function<void()> &act)
{
    auto armed = std::make_shared<bool>(false);
    connect(&w->Engine, &TDownloader::Progress, w, [w, act, armed](qint64 done, qint64 total) {
        if (*armed || done < total / 2)
            return;
        *armed = true;
        QTimer::singleShot(600, w, act);
    });
}

std::unique_ptr<TFormDownload> TestDownloadWindow::Window(const QString &url)
{
    auto w = std::make_unique<TFormDownload>(QUrl(url));
    w->Engine.SetPublicKey(m_public);
    w->show();
    return w;
}

std::unique_ptr<TFormDownload> TestDownloadWindow::StalledWindow(TFakeGateway &fake)
{
    m_stall = true;
    ServeOffer(fake);
    return fake.Listen() ? Window(fake.UpdateUrl()) : nullptr;
}

void TestDownloadWindow::ServeOffer(TFakeGateway &fake)
{
    TUpdateManifest m;
    m.Time = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const auto &f : Offer())
        m.Files.append({f.first, f.second.size(), Sha(f.second), m.Time, QString()});
    const QByteArray sealed = UpdateSignature::Seal(ManifestToJson(m), m_secret);
    fake.Answer = [this, sealed](const QUrlQuery &q) {
        if (m_fail)
            return Http(503, "busy");
        if (!q.hasQueryItem(QStringLiteral("f")))
            return Http(200, sealed);
        const QString f = q.queryItemValue(QStringLiteral("f"), QUrl::FullyDecoded);
        for (const auto &file : Offer())
            if (file.first == f)
                return m_stall && f == u"Data/lhb.dat" ? Http(200, file.second.left(file.second.size() / 2), file.second.size())
                                                     : Http(200, file.second);
        return Http(404, "not listed");
    };
    fake.Hold = [this](const QUrlQuery &q) {
        return m_stall && q.queryItemValue(QStringLiteral("f"), QUrl::FullyDecoded) == u"Data/lhb.dat";
    };
}

void TestDownloadWindow::updateThenUpToDate()
{
    auto w = Window(QStringLiteral("http://127.0.0.1:%1/MV/SDA/Go.asp?sn=lhb&a=update").arg(m_gateway->Port()));
    QStringList shown; // the stage line at every step the engine reports
    connect(&w->Engine, &TDownloader::StageChanged, w.get(), [&] { shown << w->LabelStage->text(); });
    w->Start();
    QCOMPARE(w->LabelStage->text(), QStringLiteral("正在连接更新服务器……"));
    Shot(w.get(), QStringLiteral("checking"));
    QTRY_COMPARE_WITH_TIMEOUT(w->State(), TFormDownload::TState::Done, 60000);
    QVERIFY(shown.contains(QStringLiteral("正在检查本地文件 5 / 5")));
    QVERIFY(shown.contains(QStringLiteral("正在下载第 1 / 5 个文件：Data/code.dat")));
    QVERIFY(shown.contains(QStringLiteral("正在校验第 3 / 5 个文件：Data/lhb.dat")));
    QCOMPARE(shown.last(), QStringLiteral("正在安装 5 个文件……"));
    QCOMPARE(w->LabelStage->text(), QStringLiteral("更新完成：更新了 5 个文件。"));
    QVERIFY2(w->LabelAmount->text().startsWith(QStringLiteral("共 3.0 MB，用时 ")), qPrintable(w->LabelAmount->text()));
    QCOMPARE(w->LabelDetail->text(), QStringLiteral("客户端若正在运行，新数据在它重新启动后生效。"));
    QCOMPARE(w->Gauge->value(), 1000);
    QVERIFY(w->ButtonClose->isVisible() && !w->ButtonRetry->isVisible() && !w->ButtonCancel->isVisible());
    for (const auto &f : Offer())
        QCOMPARE(Sha(ReadFile(f.first)), Sha(f.second));
    Shot(w.get(), QStringLiteral("done"));

    w->Start();
    QTRY_COMPARE_WITH_TIMEOUT(w->State(), TFormDownload::TState::Done, 60000);
    QCOMPARE(w->LabelStage->text(), QStringLiteral("数据已是最新，无需更新。"));
    QVERIFY(w->LabelAmount->text().startsWith(QStringLiteral("已检查 5 个文件")));
    Shot(w.get(), QStringLiteral("uptodate"));
}

void TestDownloadWindow::downloadingThenCancel()
{
    const QMap<QString, QByteArray> before = Files(m_work->path());
    TFakeGateway fake;
    auto w = StalledWindow(fake);
    QVERIFY(w);
    // The run waits for the network in its own event loop, as the window does for a user: what the
    // user sees half way is looked at, and the cancel clicked, from within it.
    QString stage, amount;
    int gauge = 0;
    bool cancelVisible = false, othersHidden = false;
    WhenHalfWay(w.get(), [&] {
        stage = w->LabelStage->text();
        amount = w->LabelAmount->text();
        gauge = w->Gauge->value();
        cancelVisible = w->ButtonCancel->isVisible();
        othersHidden = !w->ButtonRetry->isVisible() && !w->ButtonClose->isVisible();
        Shot(w.get(), QStringLiteral("downloading"));
        w->ButtonCancel->click();
    });
    w->Start();
    QTRY_COMPARE_WITH_TIMEOUT(w->State(), TFormDownload::TState::Failed, 60000);
    // lhb.dat, the third file, had stopped half way: the window showed where it was and what had arrived.
    QCOMPARE(stage, QStringLiteral("正在下载第 3 / 5 个文件：Data/lhb.dat"));
    QVERIFY2(gauge > 450 && gauge < 550, qPrintable(QString::number(gauge)));
    QVERIFY2(amount.startsWith(QStringLiteral("1.5 MB / 3.0 MB    ")) && amount.endsWith(QStringLiteral("/s")), qPrintable(amount));
    QVERIFY(cancelVisible && othersHidden);
    QTRY_COMPARE_WITH_TIMEOUT(w->State(), TFormDownload::TState::Failed, 10000);
    QCOMPARE(w->Result().Failure, TDownloader::TFailure::Cancelled);
    QCOMPARE(w->LabelStage->text(), QStringLiteral("已取消。数据未作任何改动。"));
    QVERIFY(w->ButtonRetry->isVisible() && w->ButtonClose->isVisible() && !w->ButtonCancel->isVisible());
    QCOMPARE(Files(m_work->path()), before); // no file changed, no temporary left
    Shot(w.get(), QStringLiteral("cancelled"));
}

void TestDownloadWindow::errors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("detail");

    QTest::newRow("unreachable") << "unreachable" << "无法连接更新服务器，或连接中断。" << "Connection refused";
    QTest::newRow("server error") << "server" << "更新服务器返回了错误。" << "HTTP 503";
    QTest::newRow("file fails verification") << "checksum" << "文件校验失败。" << "checksum mismatch for Data/lhb.dat";
    QTest::newRow("folder locked") << "locked" << "数据目录已被另一个更新锁定，请等它结束后重试。"
                                   << "is updating";
    QTest::newRow("unsigned manifest") << "unsigned" << "更新清单未通过校验（未签名、被篡改或比已应用的旧），已拒绝。"
                                       << "the manifest is not signed";
    QTest::newRow("older manifest") << "old" << "更新清单未通过校验（未签名、被篡改或比已应用的旧），已拒绝。"
                                    << "before the one applied last";
}

void TestDownloadWindow::errors()
{
    QFETCH(QString, kind);
    QFETCH(QString, headline);
    QFETCH(QString, detail);
    QString url = QStringLiteral("http://127.0.0.1:%1/MV/SDA/Go.asp?sn=lhb&a=update").arg(m_gateway->Port());
    TFakeGateway fake;
    QVERIFY(fake.Listen());
    std::unique_ptr<QLockFile> lock;
    if (kind == u"unreachable") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        url = QStringLiteral("http://127.0.0.1:%1/MV/SDA/Go.asp?sn=lhb&a=update").arg(closed.serverPort());
    } else if (kind == u"server") {
        fake.Answer = [](const QUrlQuery &) { return Http(503, "busy"); };
        url = fake.UpdateUrl();
    } else if (kind == u"checksum") {
        ServeOffer(fake);
        const auto good = fake.Answer;
        fake.Answer = [good](const QUrlQuery &q) {
            const QByteArray a = good(q);
            return q.queryItemValue(QStringLiteral("f"), QUrl::FullyDecoded) == u"Data/lhb.dat" ? QByteArray(a).replace("abc", "abd") : a;
        };
        url = fake.UpdateUrl();
    } else if (kind == u"locked") {
        QVERIFY(QDir().mkpath(QStringLiteral("Setting")));
        lock = std::make_unique<QLockFile>(QStringLiteral("Setting/Download.lock"));
        QVERIFY(lock->tryLock(0));
    } else if (kind == u"unsigned") {
        fake.Answer = [](const QUrlQuery &) { return Http(200, "{\"format\":2,\"time\":1,\"files\":[]}"); };
        url = fake.UpdateUrl();
    } else if (kind == u"old") {
        QVERIFY(WriteFile(QStringLiteral("Setting/Manifest.time"), QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 86400000) + "\n"));
    }
    const QMap<QString, QByteArray> before = Files(m_work->path());
    auto w = Window(url);
    w->Start();
    QTRY_COMPARE_WITH_TIMEOUT(w->State(), TFormDownload::TState::Failed, 60000);
    QCOMPARE(w->LabelStage->text(), headline + QStringLiteral("数据未作任何改动。"));
    QVERIFY2(w->LabelDetail->text().contains(detail), qPrintable(w->LabelDetail->text()));
    QVERIFY(w->ButtonRetry->isVisible() && w->ButtonClose->isVisible() && !w->ButtonCancel->isVisible());
    QCOMPARE(w->Gauge->value(), 0);
    QCOMPARE(Files(m_work->path()), before);
    Shot(w.get(), QStringLiteral("error-") + kind);
}

void TestDownloadWindow::retryAfterFailure()
{
    m_fail = true;
    TFakeGateway fake;
    ServeOffer(fake);
    QVERIFY(fake.Listen());
    auto w = Window(fake.UpdateUrl());
    w->Start();
    QTRY_COMPARE_WITH_TIMEOUT(w->State(), TFormDownload::TState::Failed, 60000);
    m_fail = false; // the gateway is back
    w->ButtonRetry->click();
    QTRY_COMPARE_WITH_TIMEOUT(w->State(), TFormDownload::TState::Done, 60000);
    QCOMPARE(w->Result().Updated, 5);
    QCOMPARE(Sha(ReadFile(QStringLiteral("Data/lhb.dat"))), Sha(Offer().at(2).second));
}

void TestDownloadWindow::closeWhileRunning()
{
    const QMap<QString, QByteArray> before = Files(m_work->path());
    TFakeGateway fake;
    auto w = StalledWindow(fake);
    QVERIFY(w);
    bool stillShown = false;
    // Closing cancels the update first; the window goes once the run has ended, the set as it was.
    WhenHalfWay(w.get(), [&] {
        w->close();
        stillShown = w->isVisible();
    });
    w->Start();
    QTRY_VERIFY_WITH_TIMEOUT(w->State() == TFormDownload::TState::Failed, 60000);
    QVERIFY(stillShown);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(w->Result().Failure, TDownloader::TFailure::Cancelled);
    QCOMPARE(Files(m_work->path()), before);
}

MV_GUI_TEST_MAIN(TestDownloadWindow)
#include "tst_downloadwindow.moc"
