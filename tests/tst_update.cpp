// The self-update: the update script in both forms, the POSIX one run for real in both of its cases
// (the client's own file, held by the client until it ends; the download program, held by a running
// download program's lock, installed at once when none runs, then started with the update address),
// in folders whose names hold blanks, quotes, "$" and backticks; the data update, help and exit steps
// of the main window on real files; and the status bar and the restart note while and after an
// update runs.
#include "Fixture.h"
#include "GuiTestMain.h"

#include "app/DataLock.h"
#include "app/Json.h"
#include "app/MV_Pub.h"
#include "app/UpdateScript.h"
#include "data/Stock.h"
#include "forms/UpdateWatch.h"
#include "forms/frmClient.h"
#include "kit/Skin.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QToolButton>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes, const QDateTime &mtime = QDateTime())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (mtime.isValid()) {
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
    }
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder name no script may take apart: blanks, both quotes, "$", backticks and a command in them.
const QString Awkward = QStringLiteral("my $HOME 'x' \"y\" `touch pwned` $(touch pwned)");

// Makes a file executable by its owner.
void MakeProgram(const QString &path)
{
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A program that writes its first argument and its working folder into "started" beside itself.
const QByteArray Recorder = "#!/bin/sh\nprintf '%s\\n%s' \"$1\" \"$PWD\" > \"$(dirname \"$0\")/started\"\n";

// Runs a script with /bin/sh, as the client does, without waiting for it.
void RunScript(QProcess &run, const QString &script)
{
    run.start(QStringLiteral("/bin/sh"), {script});
    QVERIFY(run.waitForStarted());
}

// Records the addresses the program asks the system to open.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl &url) { Urls << url; }
};

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    void batchText();
    void shellQuoting_data();
    void shellQuoting();
    void shellScriptRuns();
    void scriptWaitsForRunningDownload();
    void clientInstallsFreeDownloadAtOnce();
    void scriptNotWrittenThroughLink();
    void updateFileCases_data();
    void updateFileCases();
    void dataUpdate();
    void newDownloadProgramIsInstalledFirst();
    void statusWhileUpdateRuns_data();
    void statusWhileUpdateRuns();
    void help();
};

void TestUpdate::batchText()
{
    const TUpdatePaths p{QStringLiteral("C:\\Program Files\\Morvane\\Download.exe"),
                         QStringLiteral("C:\\Program Files\\Morvane\\Setting\\Download.upd"),
                         QStringLiteral("C:\\Program Files\\Morvane\\")};
    QCOMPARE(BuildUpdateBatch(p, true),
             QByteArray("@echo off\r\n:loop\r\ndel \"C:\\Program Files\\Morvane\\Download.exe\"\r\n"
                        "if exist \"C:\\Program Files\\Morvane\\Download.exe\" goto loop\r\n"
                        "copy \"C:\\Program Files\\Morvane\\Setting\\Download.upd\" \"C:\\Program Files\\Morvane\\Download.exe\"\r\n"
                        "start \"C:\\Program Files\\Morvane\\\" \"C:\\Program Files\\Morvane\\Download.exe\"\r\n"
                        "del %0\r\n"));
    const QByteArray noStart = BuildUpdateBatch(p, false);
    QVERIFY(!noStart.contains("start "));
    QVERIFY(noStart.endsWith("copy \"C:\\Program Files\\Morvane\\Setting\\Download.upd\" \"C:\\Program Files\\Morvane\\Download.exe\"\r\ndel %0\r\n"));
    // Chinese folder names are written in the system code page.
    const TUpdatePaths cn{QStringLiteral("D:\\龙虎榜\\Client.exe"), QStringLiteral("D:\\龙虎榜\\Setting\\Client.upd"),
                          QStringLiteral("D:\\龙虎榜\\")};
    QVERIFY(BuildUpdateBatch(cn, false).contains(ToGbk(QStringLiteral("del \"D:\\龙虎榜\\Client.exe\""))));
}

void TestUpdate::shellQuoting_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/opt/morvane/Client";
    QTest::newRow("blanks") << "/opt/my programs/Client";
    QTest::newRow("single quote") << "/opt/it's/Client";
    QTest::newRow("double quote") << "/opt/\"x\"/Client";
    QTest::newRow("dollar and backticks") << "/opt/$(touch pwned)/`touch pwned`/$HOME";
    QTest::newRow("semicolon and newline") << "/opt/a;b\nrm -rf x/Client";
}

void TestUpdate::shellQuoting()
{
    QFETCH(QString, path);
    // The quoted word reads back as exactly the path, with nothing expanded or run.
    QTemporaryDir dir;
    QProcess sh;
    sh.setWorkingDirectory(dir.path());
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + ShellQuote(path)});
    QVERIFY(sh.waitForFinished());
    QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), path);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

void TestUpdate::shellScriptRuns()
{
    // The client's own file: the script waits for the process holding it to end, then replaces it.
    QTemporaryDir dir;
    const QString folder = dir.filePath(Awkward);
    const QString s = folder + QStringLiteral("/Client"), t = folder + QStringLiteral("/Setting/Client.upd");
    const QDateTime old = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    WriteFile(s, "old");
    WriteFile(t, Recorder, old);
    MakeProgram(t);
    // A process stands for the program holding S: the script waits until it has ended.
    QProcess holder;
    holder.start(QStringLiteral("/bin/sleep"), {QStringLiteral("1")});
    QVERIFY(holder.waitForStarted());
    const QString script = dir.filePath(QStringLiteral("Update.bat"));
    WriteFile(script, BuildUpdateShell({s, t, folder + u'/'}, false, {holder.processId(), QString()}));
    QProcess run;
    RunScript(run, script);
    QTest::qWait(400);
    QCOMPARE(ReadFile(s), QByteArray("old")); // still waiting for the holder
    QVERIFY(holder.waitForFinished(3000));
    QVERIFY(run.waitForFinished(5000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(ReadFile(s), ReadFile(t));
    QCOMPARE(QFileInfo(s).lastModified().toUTC(), old); // the copy keeps T's time
    QVERIFY(QFileInfo(s).isExecutable());
    QVERIFY(!QFile::exists(script)); // the script deleted itself
    QVERIFY(QFile::exists(t));       // T stays
    QTest::qWait(300);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/started"))); // not started: the next start runs it
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 1); // no temporary left
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))) && !QFile::exists(folder + QStringLiteral("/pwned")));
}

void TestUpdate::scriptWaitsForRunningDownload()
{
    // The download program: the script waits while a download program holds its lock, then installs
    // the new copy and starts it with the update address.
    QTemporaryDir dir;
    const QString folder = dir.filePath(Awkward);
    const QString s = folder + QStringLiteral("/Download.exe"), t = folder + QStringLiteral("/Setting/Download.upd");
    const QDateTime time = QDateTime(QDate(2024, 2, 1), QTime(8, 30), Qt::UTC);
    WriteFile(s, "#!/bin/sh\nexit 0\n");
    WriteFile(t, Recorder, time);
    MakeProgram(t);
    QLockFile running(TDataLock::LockPath(folder));
    QVERIFY(running.tryLock(0));
    const QString address = QStringLiteral("http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=update&x='$(touch pwned)'");
    const QString script = dir.filePath(QStringLiteral("Update.bat"));
    WriteFile(script, BuildUpdateShell({s, t, folder + u'/'}, true, {0, TDataLock::LockPath(folder)}, {address}));
    QProcess run;
    RunScript(run, script);
    QTest::qWait(600);
    QCOMPARE(run.state(), QProcess::Running); // waiting for the running download program
    QCOMPARE(ReadFile(s), QByteArray("#!/bin/sh\nexit 0\n"));
    running.unlock();
    QVERIFY(run.waitForFinished(5000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(ReadFile(s), Recorder);
    QCOMPARE(QFileInfo(s).lastModified().toUTC(), time);
    QTRY_COMPARE(QString::fromUtf8(ReadFile(folder + QStringLiteral("/started"))), address + u'\n' + folder);
    QVERIFY(!QFile::exists(script));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))) && !QFile::exists(folder + QStringLiteral("/pwned")));
}

void TestUpdate::clientInstallsFreeDownloadAtOnce()
{
    // The case that left the data update dead for the rest of a run: a new download program arrived,
    // none runs; the click's script installs it at once, while the client runs on, and starts it with
    // the update address. Each later click then starts the installed program directly.
    TFixture fx;
    const QString folder = QDir(fx.Dir()).filePath(Awkward);
    QVERIFY(QDir().mkpath(folder));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    {
        TFormClient client;
        const QDateTime time = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
        WriteFile(QStringLiteral("Download.exe"), "#!/bin/sh\ntouch \"$PWD/old ran\"\n", time.addDays(-30));
        MakeProgram(QStringLiteral("Download.exe"));
        WriteFile(QStringLiteral("Setting/Download.upd"), Recorder, time);
        MakeProgram(QStringLiteral("Setting/Download.upd"));
        client.Button(1)->click();
        QVERIFY(client.UpdateWatch->Running());
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(ReadFile(QStringLiteral("started"))),
                                  Json.S(QStringLiteral("url.update")) + u'\n' + QDir::currentPath(), 5000);
        QCOMPARE(ReadFile(QStringLiteral("Download.exe")), Recorder);
        QCOMPARE(QFileInfo(QStringLiteral("Download.exe")).lastModified().toUTC(), time);
        QTRY_VERIFY(!QFile::exists(QStringLiteral("Setting/Update.bat")));
        QVERIFY(!QFile::exists(QStringLiteral("old ran")));

        // Installed now: the next click starts it directly, with no script.
        QVERIFY(QFile::remove(QStringLiteral("started")));
        client.Button(1)->click();
        QTRY_VERIFY(QFile::exists(QStringLiteral("started")));
        QVERIFY(!QFile::exists(QStringLiteral("Setting/Update.bat")));
    }
    QVERIFY(QDir::setCurrent(before));
}

void TestUpdate::scriptNotWrittenThroughLink()
{
    TFixture fx;
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    WriteFile(victim, "precious");
    QVERIFY(QDir().mkpath(QStringLiteral("Setting")));
    QVERIFY(QFile::link(victim, QStringLiteral("Setting/Update.bat")));
    WriteFile(QStringLiteral("Setting/Download.upd"), "#!/bin/sh\n");
    TFormClient client;
    QVERIFY(!client.UpdateFile(QStringLiteral(".\\Download.exe"), QStringLiteral(".\\Setting\\Download.upd"), true));
    QCOMPARE(ReadFile(victim), QByteArray("precious"));
    QVERIFY(QFileInfo(QStringLiteral("Setting/Update.bat")).isSymLink());
}

void TestUpdate::updateFileCases_data()
{
    QTest::addColumn<bool>("haveS");
    QTest::addColumn<bool>("haveT");
    QTest::addColumn<bool>("sameTime");
    QTest::addColumn<bool>("written");
    QTest::newRow("no new copy") << true << false << false << false;
    QTest::newRow("same time") << true << true << true << false;
    QTest::newRow("different time") << true << true << false << true;
    QTest::newRow("nothing installed yet") << false << true << false << true;
}

void TestUpdate::updateFileCases()
{
    QFETCH(bool, haveS);
    QFETCH(bool, haveT);
    QFETCH(bool, sameTime);
    QFETCH(bool, written);
    TFixture fx;
    TFormClient client;
    const QDateTime t1(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC), t2 = t1.addSecs(-3600);
    if (haveS)
        WriteFile(QStringLiteral("Download.exe"), "old", t1);
    if (haveT)
        WriteFile(QStringLiteral("Setting/Download.upd"), "new", sameTime ? t1 : t2); // older counts too
    const QByteArray script = ReadFile(QStringLiteral("Setting/Update.bat")); // none yet
    QVERIFY(script.isEmpty());
    QCOMPARE(client.UpdateFile(QStringLiteral(".\\Download.exe"), QStringLiteral(".\\Setting\\Download.upd"), false),
             written);
    if (written) {
        // No download program runs: the script installs the copy at once, keeping its time, and ends.
        QTRY_VERIFY(!QFile::exists(QStringLiteral("Setting/Update.bat")));
        QCOMPARE(ReadFile(QStringLiteral("Download.exe")), QByteArray("new"));
        QCOMPARE(QFileInfo(QStringLiteral("Download.exe")).lastModified().toUTC(), sameTime ? t1 : t2);
    } else {
        QCOMPARE(ReadFile(QStringLiteral("Download.exe")), haveS ? QByteArray("old") : QByteArray());
    }
}

void TestUpdate::dataUpdate()
{
    TFixture fx;
    TFormClient client;
    QStringList infos;
    SkinKit.InfoHook = [&](const QString &, const QString &text, const QString &) { infos << text; };
    // Both missing: the message, nothing started.
    client.Button(1)->click();
    QCOMPARE(infos, QStringList{Json.S(QStringLiteral("msg.exist"))});
    QVERIFY(infos.first().startsWith(QStringLiteral("缺少文件，请重新下载安装！\r\nhttp://")));
    // The download program alone: started with the update address as its one argument.
    WriteFile(QStringLiteral("Download.exe"), "#!/bin/sh\nprintf %s \"$1\" > \"$PWD/args\"\n");
    QFile(QStringLiteral("Download.exe")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    client.Button(1)->click();
    QTRY_COMPARE(QString::fromUtf8(ReadFile(QStringLiteral("args"))), Json.S(QStringLiteral("url.update")));
    QCOMPARE(infos.size(), 1);
    QVERIFY(!QFile::exists(QStringLiteral("Setting/Update.bat")));
    SkinKit.InfoHook = nullptr;
}

void TestUpdate::newDownloadProgramIsInstalledFirst()
{
    TFixture fx;
    TFormClient client;
    // A download program runs (its lock is held): the script waits for it, so nothing is replaced yet.
    QLockFile running(TDataLock::LockPath(QStringLiteral(".")));
    QVERIFY(QDir().mkpath(QStringLiteral("Setting")) && running.tryLock(0));
    WriteFile(QStringLiteral("Download.exe"), "#!/bin/sh\ntouch \"$PWD/ran\"\n", QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    MakeProgram(QStringLiteral("Download.exe"));
    WriteFile(QStringLiteral("Setting/Download.upd"), Recorder, QDateTime(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC));
    MakeProgram(QStringLiteral("Setting/Download.upd"));
    client.Button(1)->click();
    const QByteArray script = ReadFile(QStringLiteral("Setting/Update.bat"));
    QVERIFY(script.contains("flock") && script.contains("nohup")); // it waits on the lock, then starts the copy
    QVERIFY(!script.contains("kill -0")); // not on the client
    QTest::qWait(500);
    QVERIFY(!QFile::exists(QStringLiteral("ran"))); // the old one is not started directly
    QVERIFY(QFile::exists(QStringLiteral("Setting/Update.bat")));
    running.unlock();
    QTRY_VERIFY(QFile::exists(QStringLiteral("started")));
    QCOMPARE(ReadFile(QStringLiteral("Download.exe")), Recorder);
}

void TestUpdate::statusWhileUpdateRuns_data()
{
    QTest::addColumn<bool>("loaded");  // the seat window had read the tables
    QTest::addColumn<bool>("replace"); // the update replaced a table
    QTest::addColumn<bool>("told");
    QTest::newRow("tables replaced under loaded images") << true << true << true;
    QTest::newRow("nothing replaced") << true << false << false;
    QTest::newRow("images not loaded yet") << false << true << false;
}

void TestUpdate::statusWhileUpdateRuns()
{
    QFETCH(bool, loaded);
    QFETCH(bool, replace);
    QFETCH(bool, told);
    TFixture fx;
    const int cId = fx.AddStock(QStringLiteral("600001"), QStringLiteral("甲"));
    fx.AddRecord(cId, fx.AddSeat(QStringLiteral("某营业部")), 100, 0, 20240301);
    if (loaded)
        fx.Load();
    else
        fx.WriteTables();
    TFormClient client;
    client.resize(1000, 700);
    client.show();
    QStringList infos;
    SkinKit.InfoHook = [&](const QString &, const QString &text, const QString &) { infos << text; };
    QVERIFY(client.UpdateWatch->Note()->isHidden());

    // A download program takes its lock: the status bar says an update runs.
    QLockFile running(TDataLock::LockPath(QStringLiteral(".")));
    QVERIFY(QDir().mkpath(QStringLiteral("Setting")) && running.tryLock(0));
    client.UpdateWatch->Poll();
    QVERIFY(client.UpdateWatch->Running());
    QVERIFY(client.UpdateWatch->Note()->isVisible());
    QCOMPARE(client.UpdateWatch->Note()->text(), QStringLiteral("数据更新中……"));
    if (loaded && replace) {
        QDir().mkpath(QStringLiteral(MV_BUILD_DIR "/screenshots"));
        client.grab().save(QStringLiteral(MV_BUILD_DIR "/screenshots/client-updating.png"));
    }
    if (replace) {
        const QString lhb = NativePath(Json.S(QStringLiteral("data.lhb")));
        WriteFile(lhb, ReadFile(lhb) + "x", QDateTime::currentDateTimeUtc().addSecs(60));
    }
    running.unlock();
    client.UpdateWatch->Poll();
    QVERIFY(!client.UpdateWatch->Running());
    QVERIFY(client.UpdateWatch->Note()->isHidden());
    QCOMPARE(infos, told ? QStringList{QStringLiteral("数据已更新：新的数据在重新启动客户端后生效。")} : QStringList());
    if (loaded)
        QVERIFY(Stock.Lhb.Size() > 0); // the loaded images stay as they are
    SkinKit.InfoHook = nullptr;
    Stock.Release();
}

void TestUpdate::help()
{
    TFixture fx;
    TFormClient client;
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    client.Button(6)->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.Urls, QList<QUrl>{QUrl(Json.S(QStringLiteral("url.help")))});
}

MV_GUI_TEST_MAIN(TestUpdate)
#include "tst_update.moc"
