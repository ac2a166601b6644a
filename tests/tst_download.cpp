// The download program run as a child process (its console mode) against the service gateway started
// in-process on a free loopback port over a demo data set: a full signed update, an update that finds
// nothing to do, a partial one, the program copies with their times, and every failure (unsigned,
// altered, foreign or old manifests among them) leaving the old files as they were; a run killed in the
// middle leaves the set whole, and links are never written through. A small in-test server stands in
// for a faulty gateway. Also the gateway's update route itself.
#include "DemoData.h"
#include "FakeGateway.h"
#include "Gateway.h"
#include "UpdateManifest.h"
#include "UpdateSignature.h"
#include "app/Config.h"
#include "app/Json.h"
#include "Downloader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>

#include <signal.h>

namespace {

// The gateway's address path and query, to which UpdateUrl adds "&a=update". The fake gateway of
// failuresLeaveOldFiles answers 404 unless sn is lhb and a is update.
const QString Go = QStringLiteral("/MV/SDA/Go.asp?sn=lhb");
// The two market bar folders. Bar files in the data set sit in one of them or directly in the
// working folder.
const QString ShDay = QStringLiteral("Data/国内股票-上证证券/day/");
const QString SzDay = QStringLiteral("Data/国内股票-深证证券/day/");
// The program copies are small shell scripts, so a copy placed in Setting can be checked for its
// execute bit.
const QByteArray ClientBytes = "#!/bin/sh\necho new client\n";
const QByteArray DownloadBytes = "#!/bin/sh\necho new download program\n";
// The program copies' times, one with milliseconds, as the client compares them exactly.
const qint64 ClientTime = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
const qint64 DownloadTime = QDateTime(QDate(2024, 5, 2), QTime(9, 30, 15, 123), Qt::UTC).toMSecsSinceEpoch();

// The program's path comes from MV_DOWNLOAD_PROGRAM when the build defines it, and from the build
// folder otherwise. initTestCase fails when no file is there.
QString DownloadProgram()
{
#ifdef MV_DOWNLOAD_PROGRAM
    return QStringLiteral(MV_DOWNLOAD_PROGRAM);
#else
    return QStringLiteral(MV_BUILD_DIR "/tools/download/Download");
#endif
}

// The secret half of the development key pair the program was built to trust; empty when the build
// trusts a deployment's key, whose secret half the tests do not have.
QByteArray DevKey()
{
    // The key file's path is fixed at build time. If the file cannot be opened, the key stays
    // empty and initTestCase skips every test.
    QFile f(QStringLiteral(MV_UPDATE_DEV_KEY));
    QByteArray key;
    QString error;
    if (f.open(QIODevice::ReadOnly))
        UpdateSignature::SecretKeyFromText(f.readAll(), key, error);
    return key;
}

// Wraps manifest bytes in the signed envelope: a JSON object whose "manifest" member holds them in
// base64 next to a "signature" member. The altered and cut rows of failuresLeaveOldFiles_data rely
// on this layout.
QByteArray Sealed(const QByteArray &manifest) { return UpdateSignature::Seal(manifest, DevKey()); }

// Lower-case hex, the only form the manifest's sha256 members may take; an upper-case checksum is
// refused.
QByteArray Sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Creates the parent folders, then requires every byte to be written and flushed. A negative mtime
// keeps the time the write gave; any other value is set as milliseconds since the epoch, UTC. Any
// failing step returns false.
bool WriteFile(const QString &path, const QByteArray &bytes, qint64 mtime = -1)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    return mtime < 0 || f.setFileTime(QDateTime::fromMSecsSinceEpoch(mtime, Qt::UTC), QFileDevice::FileModificationTime);
}

// A missing or unreadable file reads as empty, the same as an empty file.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file as Difference compares it: the SHA-256 of its bytes and its modification time in
// milliseconds. A rewrite with equal bytes therefore still shows by its time.
struct TFileState
{
    QByteArray Sha;
    qint64 MTime = 0;
};

// Every file under a folder, hidden ones included, so that a left-over temporary shows too.
using TSnapshot = QMap<QString, TFileState>;

// Keys are paths relative to dir with '/' between folders, kept sorted by QMap, so snapshots of
// two different folders compare key by key.
TSnapshot Snapshot(const QString &dir)
{
    TSnapshot s;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        s.insert(QDir(dir).relativeFilePath(path), {Sha(ReadFile(path)), it.fileInfo().lastModified().toMSecsSinceEpoch()});
    }
    return s;
}

// The first difference between two snapshots, or an empty text.
QString Difference(const TSnapshot &got, const TSnapshot &want)
{
    for (auto it = want.begin(); it != want.end(); ++it) {
        if (!got.contains(it.key()))
            return QStringLiteral("missing: ") + it.key();
        if (got.value(it.key()).Sha != it->Sha)
            return QStringLiteral("other content: ") + it.key();
        if (got.value(it.key()).MTime != it->MTime)
            return QStringLiteral("other time: %1 (%2, not %3)").arg(it.key()).arg(got.value(it.key()).MTime).arg(it->MTime);
    }
    for (auto it = got.begin(); it != got.end(); ++it)
        if (!want.contains(it.key()))
            return QStringLiteral("unexpected: ") + it.key();
    return QString();
}

// The outcome of one run of the download program. Finished is set only when it started and exited
// normally, and Crashed when a signal ended it. Both output streams are kept for Describe's
// failure text.
struct TRun
{
    bool Finished = false;
    bool Crashed = false;
    int Code = -1;
    QString Out, Err;
    QString Describe() const { return QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3").arg(Code).arg(Out, Err); }
};

// Runs the download program in its console mode while this process's event loop keeps serving the
// in-process gateway; started, if given, is called once the program runs and may end it early.
TRun RunDownload(const QString &dir, const QStringList &args, const std::function<void(QProcess &)> &started = {})
{
    QProcess p;
    // The program works on its working directory, so each test's temporary folder is the data set
    // it updates.
    p.setWorkingDirectory(dir);
    // A nested event loop is used rather than waitForFinished because the in-process gateways run
    // on this thread and could not answer while it blocked.
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // Of the errors, only a failed start ends the loop, since no finished signal follows it.
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer guard; // a guard against a hang, not a measurement
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(180000);
    // "--quiet" always comes first, so every run uses the console mode whose output the tests
    // read.
    p.start(DownloadProgram(), QStringList{QStringLiteral("--quiet")} + args);
    // The callback runs once the program has started. It may spin the event loop itself, as
    // QTRY_VERIFY does, and may end the program.
    if (started && p.waitForStarted())
        started(p);
    // The loop runs only while the program is still running. Once the program has ended, its
    // finished signal has already been delivered and the loop would sit until the guard fires.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    TRun r;
    // A program still running here means the guard fired. It is killed, and the run is reported as
    // not finished with a reason in Err.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        r.Err = QStringLiteral("the download program did not end");
        return r;
    }
    // A failed start leaves exitStatus at NormalExit, hence the explicit error check.
    r.Finished = p.error() != QProcess::FailedToStart && p.exitStatus() == QProcess::NormalExit;
    r.Crashed = p.exitStatus() == QProcess::CrashExit;
    r.Code = p.exitCode();
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err += QString::fromUtf8(p.readAllStandardError());
    return r;
}


// The files a faulty gateway offers; Data/lhb.dat, listed last, is the one that goes wrong.
QList<QPair<QString, QByteArray>> NewFiles()
{
    QByteArray lhb;
    for (int i = 0; i < 4000; ++i)
        lhb += char('a' + i % 26);
    return {{QStringLiteral("Data/code.dat"), "new code table"},
            {SzDay + "000001.day", QByteArray(400, 'z')},
            {ShDay + "600001.day", QByteArray(80, 's')},
            {QStringLiteral("Data/lhb.dat"), lhb}};
}

const qint64 ManifestTime = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

// Every entry's mtime is ManifestTime whatever made is. made sets only the manifest's own time,
// which oldManifestRefused varies to build older and newer manifests over the same files. The one
// program listed is the client copy.
QByteArray NewManifest(qint64 made = ManifestTime)
{
    TUpdateManifest m;
    m.Time = made;
    const qint64 time = ManifestTime;
    for (const auto &f : NewFiles())
        m.Files.append({f.first, f.second.size(), Sha(f.second), time, QString()});
    m.Programs.append({QStringLiteral("Update/Client"), ClientBytes.size(), Sha(ClientBytes), time, QStringLiteral("client")});
    return ManifestToJson(m);
}

// One manifest entry written by hand, for manifests a real gateway would never send.
QByteArray Entry(const QByteArray &path, const QByteArray &size = "4", const QByteArray &sha = QByteArray(64, 'a'),
                 const QByteArray &extra = QByteArray())
{
    return "{\"path\":\"" + path + "\",\"size\":" + size + ",\"sha256\":\"" + sha + "\",\"mtime\":1700000000000" + extra + "}";
}

// Always format 2 with a fixed positive time, so only the entries can make such a manifest bad.
QByteArray Manifest(const QByteArray &files, const QByteArray &programs = QByteArray())
{
    return "{\"format\":2,\"time\":1700000000000,\"files\":[" + files + "],\"programs\":[" + programs + "]}";
}

// An old data set in the working folder that no failed update may touch.
void WriteOldFiles(const QString &dir)
{
    const qint64 old = QDateTime(QDate(2023, 1, 2), QTime(3, 4), Qt::UTC).toMSecsSinceEpoch();
    QVERIFY(WriteFile(dir + "/Data/code.dat", "old code", old));
    QVERIFY(WriteFile(dir + "/Data/lhb.dat", "old lhb", old));
    QVERIFY(WriteFile(dir + "/" + SzDay + "000001.day", "old bars", old));
    QVERIFY(WriteFile(dir + "/Setting/Client.upd", "old client", old));
}

} // namespace

// Runs against one in-process TGateway serving m_root, created once in initTestCase. Tests that
// need other answers start their own TFakeGateway, and each run of the program gets a fresh
// temporary working folder.
class TestDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullThenNothingThenPart();
    void failuresLeaveOldFiles_data();
    void failuresLeaveOldFiles();
    void writeFailuresLeaveOldFiles_data();
    void writeFailuresLeaveOldFiles();
    void unreachableGateway();
    void oldManifestRefused();
    void interruptedRunLeavesSetWhole();
    void linksAreNotWrittenThrough();
    void secondProgramRefused();
    void arguments_data();
    void arguments();
    void builtInAddress();
    void manifestRoute();
    void fileRouteRefuses_data();
    void fileRouteRefuses();
    void nothingToOffer();

private:
    // The address of the real in-process gateway, on the port it got when asked to listen on 0.
    QString UpdateUrl() const { return QStringLiteral("http://127.0.0.1:%1%2&a=update").arg(m_gateway->Port()).arg(Go); }
    // GET or another method on the in-process gateway.
    int Fetch(const QString &pathAndQuery, QByteArray *body = nullptr, QByteArray *type = nullptr,
              const QByteArray &method = "GET", TGateway *gateway = nullptr);

    // The served data set, which lives as long as the test object, across all tests.
    QTemporaryDir m_root;
    TSnapshot m_dataSet; // what WriteDemo wrote, without the holdings file: the files a full update brings
    // Created only after m_root holds the data set, the program copies and the decoy files.
    std::unique_ptr<TGateway> m_gateway;
    // One access manager shared by every Fetch.
    QNetworkAccessManager m_net;
};

void TestDownload::initTestCase()
{
    // Fails at once when the program is not built, rather than letting each test fail on a missing
    // file.
    QVERIFY2(QFile::exists(DownloadProgram()), qPrintable(DownloadProgram() + " is not built"));
    if (DevKey().isEmpty())
        QSKIP("the download program trusts a deployment's key; these tests sign with the development key");
    // The program must trust the public half of the development key; otherwise every manifest
    // sealed here would be refused.
    QCOMPARE(UpdateSignature::PublicKeyOf(DevKey()), TDownloader::BuiltInPublicKey());
    QVERIFY(m_root.isValid());
    TDemoOptions options;
    options.OutDir = m_root.path();
    // A fixed seed and end date make WriteDemo write the same data set on every run.
    options.Seed = 7;
    options.End = QDate(2024, 6, 28);
    TDemoSummary summary;
    QString error;
    QVERIFY2(WriteDemo(options, summary, error), qPrintable(error));
    // The snapshot is taken before the program copies and decoys below are added. m_dataSet is
    // therefore exactly the demo set minus the holdings file, which the gateway does not offer.
    m_dataSet = Snapshot(m_root.path());
    QVERIFY(m_dataSet.remove(QStringLiteral("Data/ggcg.json")) == 1);
    // The set has bar files in all three places: both market folders and the working directory.
    for (const QString &folder : {ShDay, SzDay, QString()}) {
        const auto found = std::find_if(m_dataSet.keyBegin(), m_dataSet.keyEnd(), [&](const QString &k) {
            return k.startsWith(folder) && k.endsWith(u".day") && !k.mid(folder.size()).contains(u'/');
        });
        QVERIFY2(found != m_dataSet.keyEnd(), qPrintable(folder));
    }

    QVERIFY(WriteFile(m_root.filePath("Update/Client"), ClientBytes, ClientTime));
    QVERIFY(WriteFile(m_root.filePath("Update/Download"), DownloadBytes, DownloadTime));
    // Files the route must not offer: a link out of the data set, a hidden name, a name of another kind.
    QVERIFY(QFile::link(m_root.filePath("Data/ggcg.json"), m_root.filePath(ShDay + "999999.day")));
    QVERIFY(WriteFile(m_root.filePath(ShDay + ".600000.day"), "hidden"));
    QVERIFY(WriteFile(m_root.filePath(ShDay + "600000.txt"), "text"));
    QVERIFY(WriteFile(m_root.filePath("Update/Other"), "other"));

    // Port 0 lets the system choose a free port, and the key is set before the gateway listens.
    m_gateway = std::make_unique<TGateway>(m_root.path());
    m_gateway->SetSigningKey(DevKey());
    QVERIFY2(m_gateway->Listen(0, error), qPrintable(error));
}

int TestDownload::Fetch(const QString &pathAndQuery, QByteArray *body, QByteArray *type, const QByteArray &method,
                        TGateway *gateway)
{
    // Uses the given gateway, or m_gateway when none is given.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg((gateway ? gateway : m_gateway.get())->Port()).arg(pathAndQuery)));
    request.setTransferTimeout(60000); // a guard against a hang, not a measurement
    // sendCustomRequest lets the rows send POST as well as GET through the same code.
    QNetworkReply *reply = m_net.sendCustomRequest(request, method);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never signal again, so the loop runs only otherwise.
    if (!reply->isFinished())
        loop.exec();
    // A reply without an HTTP status, such as one whose connection failed, gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (body)
        *body = reply->readAll();
    if (type)
        *type = reply->rawHeader("Content-Type");
    reply->deleteLater();
    return status;
}

// Three runs on one working folder. A full update into an empty folder, then a run that must find
// nothing to fetch, then a run after local damage that must fetch only the damaged files. After
// each run the folder must equal the data set plus the two program copies, placed in Setting under
// .upd names with the gateway's times.
void TestDownload::fullThenNothingThenPart()
{
    QTemporaryDir work;
    TSnapshot want = m_dataSet;
    want.insert(QStringLiteral("Setting/Client.upd"), {Sha(ClientBytes), ClientTime});
    want.insert(QStringLiteral("Setting/Download.upd"), {Sha(DownloadBytes), DownloadTime});

    // The time of the manifest applied is kept beside the data; it is the gateway's, whatever the file times.
    const auto applied = [&] {
        TSnapshot s = Snapshot(work.path());
        const bool kept = s.remove(QStringLiteral("Setting/Manifest.time")) == 1
            && ReadFile(work.filePath("Setting/Manifest.time")).trimmed().toLongLong() > 0;
        return kept ? s : TSnapshot();
    };
    TRun r = RunDownload(work.path(), {UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 0, qPrintable(r.Describe()));
    QString diff = Difference(applied(), want);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The count includes the two program copies, since want holds them.
    QVERIFY2(r.Out.contains(QStringLiteral("%1 of %1 files to fetch").arg(want.size())), qPrintable(r.Out));
    // Progress lines start at 0 % with Data/code.dat.
    QVERIFY2(r.Out.contains(QStringLiteral("[  0%] Data/code.dat")), qPrintable(r.Out));
    QVERIFY2(r.Out.contains(QStringLiteral("[100%]")), qPrintable(r.Out));
    QVERIFY2(r.Out.contains(QStringLiteral("Update/Download -> Setting/Download.upd")), qPrintable(r.Out));
    // The client's update script copies the new program into place and starts it.
    for (const char *copy : {"Setting/Client.upd", "Setting/Download.upd"})
        QVERIFY(QFileInfo(work.filePath(copy)).permission(QFileDevice::ExeOwner));

    r = RunDownload(work.path(), {UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 0, qPrintable(r.Describe()));
    QVERIFY2(r.Out.contains(QStringLiteral("everything is up to date (%1 files)").arg(want.size())), qPrintable(r.Out));
    // No '%' appears at all: a run with nothing to fetch prints no progress lines.
    QVERIFY2(!r.Out.contains(u'%'), qPrintable(r.Out));
    diff = Difference(applied(), want);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // One bar file changed, one missing, and a program copy with the same bytes but another time.
    QString shBar, rootBar;
    // The first file in the SH bar folder and the first top-level file, in key order.
    for (const QString &k : m_dataSet.keys()) {
        if (shBar.isEmpty() && k.startsWith(ShDay))
            shBar = k;
        if (rootBar.isEmpty() && !k.contains(u'/'))
            rootBar = k;
    }
    QVERIFY(WriteFile(work.filePath(shBar), ReadFile(work.filePath(shBar)) + "x"));
    QVERIFY(QFile::remove(work.filePath(rootBar)));
    // Only the time changes here, and this copy is not one of the 2 files fetched. The comparison
    // that follows still requires its time to be DownloadTime again.
    QVERIFY(WriteFile(work.filePath("Setting/Download.upd"), DownloadBytes, DownloadTime + 1000));
    r = RunDownload(work.path(), {UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 0, qPrintable(r.Describe()));
    QVERIFY2(r.Out.contains(QStringLiteral("2 of %1 files to fetch").arg(want.size())), qPrintable(r.Out));
    // Both damaged files are named in the output.
    QVERIFY2(r.Out.contains(shBar) && r.Out.contains(rootBar), qPrintable(r.Out));
    diff = Difference(applied(), want);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestDownload::failuresLeaveOldFiles_data()
{
    // Each row runs the program once against a fake gateway; manifestStatus is the status of the
    // manifest answer.
    QTest::addColumn<int>("manifestStatus");
    QTest::addColumn<QByteArray>("manifest"); // empty: the good manifest of NewFiles; signed unless the row says
    QTest::addColumn<QString>("lhb");         // how Data/lhb.dat is served
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("seal");        // how the manifest is wrapped

    const QByteArray good;
    QByteArray otherPublic, otherSecret;
    QVERIFY(UpdateSignature::MakeKeyPair(otherPublic, otherSecret));
    // The good manifest signed with the development key, which several rows below spoil in
    // different ways.
    const QByteArray sealed = Sealed(NewManifest());
    // The signed bytes with one changed (a size of 4000 listed as 4001), the signature kept.
    QJsonObject altered = QJsonDocument::fromJson(sealed).object();
    altered.insert(QStringLiteral("manifest"),
                   QString::fromLatin1(QByteArray::fromBase64(altered.value(u"manifest").toString().toLatin1())
                                           .replace("\"size\":4000", "\"size\":4001").toBase64()));
    QTest::newRow("unsigned manifest") << 200 << NewManifest() << "" << "refused: the manifest is not signed" << "raw";
    QTest::newRow("altered manifest") << 200 << QJsonDocument(altered).toJson() << "" << "the signature does not verify"
                                      << "raw";
    // A valid signature, but made with a freshly generated key the program does not trust.
    QTest::newRow("signed with another key") << 200 << UpdateSignature::Seal(NewManifest(), otherSecret) << ""
                                             << "the signature does not verify" << "raw";
    // Four more base64 characters at the start of the signature add three bytes to what it decodes
    // to.
    QTest::newRow("signature cut") << 200 << QByteArray(sealed).replace("\"signature\":\"", "\"signature\":\"AAAA") << ""
                                   << "not 64 bytes of base64" << "raw";
    // The first half of the envelope text does not parse as JSON.
    QTest::newRow("envelope not JSON") << 200 << sealed.left(sealed.size() / 2) << "" << "refused: not JSON" << "raw";
    // These rows sign the good manifest and spoil only the transfer of Data/lhb.dat. For a cut
    // body the error is expected to name the request, whose query holds the path percent-encoded.
    QTest::newRow("connection cut in the body") << 200 << good << "cut" << "f=Data%2Flhb.dat" << "signed";
    QTest::newRow("bytes differ from the manifest") << 200 << good << "other"
                                                   << "checksum mismatch for Data/lhb.dat" << "signed";
    QTest::newRow("body shorter than listed") << 200 << good << "short" << "sent 2000 of the 4000 bytes of Data/lhb.dat"
                                              << "signed";
    QTest::newRow("body longer than listed") << 200 << good << "long" << "more than the 4000 bytes" << "signed";
    QTest::newRow("listed file missing") << 200 << good << "missing" << "HTTP 404" << "signed";

    // Signed manifests that are still bad: the rules hold whoever signed them.
    const QByteArray sha(64, 'a');
    QTest::newRow("manifest answered 500") << 500 << QByteArray("oops") << "" << "HTTP 500" << "raw";
    QTest::newRow("manifest not JSON") << 200 << QByteArray("{\"format\":2,\"files\":[") << "" << "bad manifest" << "signed";
    // A single blank keeps the row from taking the good manifest, which an empty column selects.
    // Trimming then seals an empty manifest.
    QTest::newRow("manifest empty") << 200 << QByteArray() + " " << "" << "bad manifest" << "signed";
    QTest::newRow("manifest an array") << 200 << QByteArray("[1,2]") << "" << "not a JSON object" << "signed";
    QTest::newRow("unknown format") << 200 << QByteArray("{\"format\":3,\"time\":1,\"files\":[]}") << ""
                                    << "unknown one" << "signed";
    // Format 1 is refused like any unknown format, even when signed.
    QTest::newRow("earlier unsigned format") << 200 << QByteArray("{\"format\":1,\"files\":[]}") << "" << "unknown one"
                                             << "signed";
    QTest::newRow("no time") << 200 << QByteArray("{\"format\":2,\"files\":[]}") << "" << "no valid time" << "signed";
    QTest::newRow("no files list") << 200 << QByteArray("{\"format\":2,\"time\":1}") << "" << "no files list" << "signed";
    // Paths with a parent segment are refused even when they would resolve to a place inside the
    // working folder.
    QTest::newRow("parent folder in a path") << 200 << Manifest(Entry("Data/../Setting/Run.dat")) << ""
                                             << "no valid relative path" << "signed";
    QTest::newRow("parent folder in a bar path") << 200 << Manifest(Entry("Data/国内股票-上证证券/day/../../../x.day")) << ""
                                                 << "no valid relative path" << "signed";
    QTest::newRow("absolute path") << 200 << Manifest(Entry("/tmp/600001.day")) << "" << "no valid relative path" << "signed";
    // In the C++ text "\\\\" is two backslashes, which JSON reads as one, so the path is
    // Data\code.dat.
    QTest::newRow("backslash path") << 200 << Manifest(Entry("Data\\\\code.dat")) << "" << "no valid relative path" << "signed";
    QTest::newRow("drive path") << 200 << Manifest(Entry("C:/600001.day")) << "" << "no valid relative path" << "signed";
    // Only data files may be listed: a settings file, the program itself and a hidden bar name are
    // refused even though their syntax is valid.
    QTest::newRow("not a data file") << 200 << Manifest(Entry("Setting/Run.dat")) << "" << "not a data file" << "signed";
    QTest::newRow("the program itself") << 200 << Manifest(Entry("Download.exe")) << "" << "not a data file" << "signed";
    QTest::newRow("hidden bar name") << 200 << Manifest(Entry(".600001.day")) << "" << "not a data file" << "signed";
    // The checksum must be 64 lower-case hex digits: "xyz" and 64 'A's both fail.
    QTest::newRow("bad checksum text") << 200 << Manifest(Entry("Data/code.dat", "4", "xyz")) << "" << "no valid sha256" << "signed";
    QTest::newRow("upper-case checksum") << 200 << Manifest(Entry("Data/code.dat", "4", QByteArray(64, 'A'))) << ""
                                         << "no valid sha256" << "signed";
    // The size must be a non-negative JSON integer: -1, 1.5 and the string "4" all fail.
    QTest::newRow("negative size") << 200 << Manifest(Entry("Data/code.dat", "-1")) << "" << "no valid size" << "signed";
    QTest::newRow("fractional size") << 200 << Manifest(Entry("Data/code.dat", "1.5")) << "" << "no valid size" << "signed";
    QTest::newRow("size as text") << 200 << Manifest(Entry("Data/code.dat", "\"4\"")) << "" << "no valid size" << "signed";
    // A path may appear only once, among files and among programs alike.
    QTest::newRow("path listed twice") << 200 << Manifest(Entry("Data/code.dat") + "," + Entry("Data/code.dat")) << ""
                                       << "listed twice" << "signed";
    // A program entry must name a program the downloader knows, and "evil" is not one.
    QTest::newRow("unknown program") << 200 << Manifest(QByteArray(), Entry("Update/Evil", "4", sha, ",\"name\":\"evil\""))
                                     << "" << "names no known program" << "signed";
    QTest::newRow("program listed twice")
        << 200
        << Manifest(QByteArray(), Entry("Update/Client", "4", sha, ",\"name\":\"client\"") + ","
                                      + Entry("Update/Client", "4", sha, ",\"name\":\"client\""))
        << "" << "listed twice" << "signed";
}

void TestDownload::failuresLeaveOldFiles()
{
    QFETCH(int, manifestStatus);
    QFETCH(QByteArray, manifest);
    QFETCH(QString, lhb);
    QFETCH(QString, says);
    QFETCH(QString, seal);

    QTemporaryDir work;
    WriteOldFiles(work.path());
    const TSnapshot before = Snapshot(work.path());
    // An empty manifest column means the good manifest; any other is trimmed before it may be
    // sealed.
    const QByteArray inner = manifest.isEmpty() ? NewManifest() : manifest.trimmed();
    const QByteArray body = seal == u"signed" ? Sealed(inner) : inner;
    const QList<QPair<QString, QByteArray>> files = NewFiles();
    TFakeGateway fake;
    // A wrong sn or a gives 404, and a request without f gets the manifest with the row's status.
    // Otherwise f, decoded, selects the file to serve.
    fake.Answer = [&](const QUrlQuery &q) {
        if (q.queryItemValue(QStringLiteral("sn")) != u"lhb" || q.queryItemValue(QStringLiteral("a")) != u"update")
            return Http(404, "wrong address");
        if (!q.hasQueryItem(QStringLiteral("f")))
            return Http(manifestStatus, body);
        const QString f = q.queryItemValue(QStringLiteral("f"), QUrl::FullyDecoded);
        if (f == u"Update/Client")
            return Http(200, ClientBytes);
        for (const auto &file : files) {
            if (file.first != f)
                continue;
            if (f != u"Data/lhb.dat")
                return Http(200, file.second);
            // 2000 bytes, half of the 4000, which is the count the "short" row's message names.
            const QByteArray half = file.second.left(file.second.size() / 2);
            if (lhb == u"cut")
                return Http(200, half, file.second.size());
            if (lhb == u"other")
                return Http(200, QByteArray(file.second).replace('q', 'Q'));
            if (lhb == u"short")
                return Http(200, half);
            if (lhb == u"long")
                return Http(200, file.second + file.second.left(1000));
            return Http(404, "gone");
        }
        return Http(404, "not listed");
    };
    QVERIFY(fake.Listen());

    const TRun r = RunDownload(work.path(), {fake.UpdateUrl()});
    // Every row must exit with 1 and put the reason and "nothing was changed" on stderr, with no
    // "updated" on stdout. Then every old file must keep its bytes and time, and no new file may
    // appear.
    QVERIFY2(r.Finished && r.Code == 1, qPrintable(r.Describe()));
    QVERIFY2(r.Err.contains(says), qPrintable(r.Describe()));
    QVERIFY2(r.Err.contains(QStringLiteral("nothing was changed")), qPrintable(r.Describe()));
    QVERIFY2(!r.Out.contains(QStringLiteral("updated")), qPrintable(r.Describe()));
    const QString diff = Difference(Snapshot(work.path()), before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestDownload::writeFailuresLeaveOldFiles_data()
{
    QTest::addColumn<QString>("blocker"); // a folder path that is made a file, or a file path made a folder
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<QString>("says");

    // The SH bar folder's path is taken by a plain file.
    QTest::newRow("bar folder is a file") << QStringLiteral("Data/国内股票-上证证券") << true << "cannot create the folder";
    QTest::newRow("table is a folder") << QStringLiteral("Data/lhb.dat") << false << "it is not a file";
    QTest::newRow("program copy is a folder") << QStringLiteral("Setting/Download.upd") << false << "it is not a file";
}

// Uses the real gateway, which serves good files, so the failure comes from the working folder and
// not from the transfer.
void TestDownload::writeFailuresLeaveOldFiles()
{
    QFETCH(QString, blocker);
    QFETCH(bool, asFile);
    QFETCH(QString, says);

    QTemporaryDir work;
    // Old copies of files that come before and after the blocked one in the manifest.
    QString rootBar;
    for (const QString &k : m_dataSet.keys())
        if (rootBar.isEmpty() && !k.contains(u'/'))
            rootBar = k;
    QVERIFY(WriteFile(work.filePath(rootBar), "old bars"));
    QVERIFY(WriteFile(work.filePath("Data/code.dat"), "old code"));
    QVERIFY(WriteFile(work.filePath("Setting/Client.upd"), "old client"));
    if (asFile)
        QVERIFY(WriteFile(work.filePath(blocker), "in the way"));
    else
        QVERIFY(QDir().mkpath(work.filePath(blocker + "/inside")));
    const TSnapshot before = Snapshot(work.path());

    const TRun r = RunDownload(work.path(), {UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 1, qPrintable(r.Describe()));
    QVERIFY2(r.Err.contains(says), qPrintable(r.Describe()));
    // None of the old copies, whether before or after the blocked file in the manifest, may be
    // replaced, and no file may be added.
    const QString diff = Difference(Snapshot(work.path()), before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// A port that was listened on and then closed again, so nothing listens there and the connection
// is refused.
void TestDownload::unreachableGateway()
{
    QTemporaryDir work;
    WriteOldFiles(work.path());
    const TSnapshot before = Snapshot(work.path());
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    const TRun r = RunDownload(work.path(), {QStringLiteral("http://127.0.0.1:%1%2&a=update").arg(port).arg(Go)});
    QVERIFY2(r.Finished && r.Code == 1, qPrintable(r.Describe()));
    QVERIFY2(r.Err.contains(QStringLiteral("cannot fetch")) && r.Err.contains(QStringLiteral("refused")), qPrintable(r.Describe()));
    const QString diff = Difference(Snapshot(work.path()), before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestDownload::oldManifestRefused()
{
    // A manifest signed with the right key but made before the one applied last is a replay: refused.
    QTemporaryDir work;
    const QList<QPair<QString, QByteArray>> files = NewFiles();
    // made is captured by reference, so changing it below changes the manifest the next run gets.
    qint64 made = ManifestTime;
    TFakeGateway fake;
    fake.Answer = [&](const QUrlQuery &q) {
        if (!q.hasQueryItem(QStringLiteral("f")))
            return Http(200, Sealed(NewManifest(made)));
        const QString f = q.queryItemValue(QStringLiteral("f"), QUrl::FullyDecoded);
        if (f == u"Update/Client")
            return Http(200, ClientBytes);
        for (const auto &file : files)
            if (file.first == f)
                return Http(200, file.second);
        return Http(404, "not listed");
    };
    QVERIFY(fake.Listen());
    TRun r = RunDownload(work.path(), {fake.UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 0, qPrintable(r.Describe()));
    // The state file holds the applied manifest's time, in milliseconds, as decimal text.
    QCOMPARE(ReadFile(work.filePath("Setting/Manifest.time")).trimmed(), QByteArray::number(ManifestTime));

    // The same manifest again is no replay of an older state: it is checked and finds nothing to do.
    r = RunDownload(work.path(), {fake.UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 0 && r.Out.contains(QStringLiteral("up to date")), qPrintable(r.Describe()));

    // An older one, even listing other bytes, changes nothing.
    QVERIFY(WriteFile(work.filePath("Data/code.dat"), "changed here"));
    const TSnapshot before = Snapshot(work.path());
    made = ManifestTime - 1;
    r = RunDownload(work.path(), {fake.UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 1, qPrintable(r.Describe()));
    QVERIFY2(r.Err.contains(QStringLiteral("before the one applied last")) && r.Err.contains(QStringLiteral("nothing was changed")),
             qPrintable(r.Describe()));
    const QString diff = Difference(Snapshot(work.path()), before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // A newer one is applied.
    made = ManifestTime + 1000;
    r = RunDownload(work.path(), {fake.UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 0 && r.Out.contains(QStringLiteral("1 files updated")), qPrintable(r.Describe()));
    QCOMPARE(ReadFile(work.filePath("Data/code.dat")), QByteArray("new code table"));
}

void TestDownload::interruptedRunLeavesSetWhole()
{
    // The transfer of Data/lhb.dat stalls half way; the program is killed there, as by a power cut or
    // the user: the old files stay, and the next run cleans up its temporaries and completes.
    QTemporaryDir work;
    WriteOldFiles(work.path());
    const TSnapshot before = Snapshot(work.path());
    const QList<QPair<QString, QByteArray>> files = NewFiles();
    // Read by reference in both callbacks, so clearing it below makes the second run get whole
    // files.
    bool stall = true;
    TFakeGateway fake;
    fake.Answer = [&](const QUrlQuery &q) {
        if (!q.hasQueryItem(QStringLiteral("f")))
            return Http(200, Sealed(NewManifest()));
        const QString f = q.queryItemValue(QStringLiteral("f"), QUrl::FullyDecoded);
        if (f == u"Update/Client")
            return Http(200, ClientBytes);
        for (const auto &file : files)
            if (file.first == f)
                return stall && f == u"Data/lhb.dat" ? Http(200, file.second.left(1500), file.second.size())
                                                     : Http(200, file.second);
        return Http(404, "not listed");
    };
    // Hold is asked about each request and says yes only for Data/lhb.dat while stalling.
    fake.Hold = [&](const QUrlQuery &q) { return stall && q.queryItemValue(QStringLiteral("f"), QUrl::FullyDecoded) == u"Data/lhb.dat"; };
    QVERIFY(fake.Listen());

    // Exactly one hidden temporary of Data/lhb.dat under Data shows the transfer has reached the
    // stall.
    const auto partial = [&] {
        const QStringList found = QDir(work.filePath("Data")).entryList({QStringLiteral(".lhb.dat.*.part")},
                                                                       QDir::Files | QDir::Hidden);
        return found.size() == 1;
    };
    TRun r = RunDownload(work.path(), {fake.UpdateUrl()}, [&](QProcess &p) {
        // QTRY spins the event loop while it waits, so the fake gateway keeps serving. SIGKILL
        // then ends the program without letting it clean up.
        QTRY_VERIFY_WITH_TIMEOUT(partial(), 60000); // a guard against a hang, not a measurement
        ::kill(pid_t(p.processId()), SIGKILL);
    });
    // Ended by a signal, the run counts as crashed, not finished.
    QVERIFY2(r.Crashed, qPrintable(r.Describe()));
    TSnapshot after = Snapshot(work.path());
    QStringList leftovers;
    for (const QString &k : after.keys())
        if (k.endsWith(QStringLiteral(".part")))
            leftovers << k;
    // The temporaries must be there, showing the kill came in the middle of the transfer. They and
    // the lock are then left out, and everything else must match the old files.
    QVERIFY2(!leftovers.isEmpty(), "the killed run left its temporaries");
    for (const QString &k : std::as_const(leftovers))
        after.remove(k);
    after.remove(QStringLiteral("Setting/Download.lock")); // a lock of a process that is gone is stale
    QString diff = Difference(after, before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // The second run gets whole files, and it must leave no temporary and no lock behind.
    stall = false;
    r = RunDownload(work.path(), {fake.UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 0, qPrintable(r.Describe()));
    after = Snapshot(work.path());
    for (const QString &k : after.keys())
        QVERIFY2(!k.endsWith(QStringLiteral(".part")) && !k.endsWith(QStringLiteral(".lock")), qPrintable(k));
    for (const auto &file : files)
        QCOMPARE(ReadFile(work.filePath(file.first)), file.second);
}

void TestDownload::linksAreNotWrittenThrough()
{
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    QVERIFY(WriteFile(victim, "precious"));
    // The bytes and time of the file outside, taken before any run and compared at the end.
    const TFileState kept{Sha("precious"), QFileInfo(victim).lastModified().toMSecsSinceEpoch()};

    // A link at a target: refused with the reason, nothing changed, the file it points to untouched.
    {
        QTemporaryDir work;
        QVERIFY(QDir().mkpath(work.filePath("Data")));
        // Data/code.dat is a link to the file outside the working folder.
        QVERIFY(QFile::link(victim, work.filePath("Data/code.dat")));
        const TRun r = RunDownload(work.path(), {UpdateUrl()});
        QVERIFY2(r.Finished && r.Code == 1, qPrintable(r.Describe()));
        QVERIFY2(r.Err.contains(QStringLiteral("cannot replace Data/code.dat: it is a symbolic link")), qPrintable(r.Describe()));
        QVERIFY(QFileInfo(work.filePath("Data/code.dat")).isSymLink());
        // No new file such as Data/lhb.dat may appear after the refusal.
        QVERIFY(!QFile::exists(work.filePath("Data/lhb.dat")));
    }
    // Links planted at the temporary names an earlier version used, and at the state file: the update
    // writes fresh files, removes the planted temporaries as leftovers, and does not write the state
    // through its link.
    {
        QTemporaryDir work;
        QVERIFY(QDir().mkpath(work.filePath("Data")) && QDir().mkpath(work.filePath("Setting")));
        QVERIFY(QFile::link(victim, work.filePath("Data/.code.dat.part")));
        QVERIFY(QFile::link(victim, work.filePath("Setting/.Client.upd.part")));
        QVERIFY(QFile::link(victim, work.filePath("Setting/Manifest.time")));
        // Here the run succeeds, with a warning about the state file.
        const TRun r = RunDownload(work.path(), {UpdateUrl()});
        QVERIFY2(r.Finished && r.Code == 0, qPrintable(r.Describe()));
        QVERIFY2(r.Err.contains(QStringLiteral("Manifest.time: it is a symbolic link")), qPrintable(r.Describe()));
        QVERIFY(!QFileInfo(work.filePath("Data/code.dat")).isSymLink());
        QCOMPARE(Sha(ReadFile(work.filePath("Data/code.dat"))), Sha(ReadFile(m_root.filePath("Data/code.dat"))));
        // exists follows links and is false for a dangling one, so isSymLink is checked too: the
        // planted link must be gone.
        QVERIFY(!QFileInfo::exists(work.filePath("Data/.code.dat.part")) && !QFileInfo(work.filePath("Data/.code.dat.part")).isSymLink());
        // The client copy is executable as a real file of its own.
        QCOMPARE(QFileInfo(work.filePath("Setting/Client.upd")).permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
    }
    QCOMPARE(Sha(ReadFile(victim)), kept.Sha);
    QCOMPARE(QFileInfo(victim).lastModified().toMSecsSinceEpoch(), kept.MTime);
    // The file outside must not have gained the execute bit through the link.
    QCOMPARE(QFileInfo(victim).permissions() & QFileDevice::ExeOwner, QFileDevice::Permissions());
}

void TestDownload::secondProgramRefused()
{
    QTemporaryDir work;
    QVERIFY(QDir().mkpath(work.filePath("Setting")));
    QLockFile held(work.filePath("Setting/Download.lock"));
    // The test process itself holds the lock, and tryLock(0) returns at once. The program must
    // give up with exit 1 before it creates the Data folder.
    QVERIFY(held.tryLock(0));
    const TRun r = RunDownload(work.path(), {UpdateUrl()});
    QVERIFY2(r.Finished && r.Code == 1, qPrintable(r.Describe()));
    QVERIFY2(r.Err.contains(QStringLiteral("another program (an import or the download program) is updating")), qPrintable(r.Describe()));
    QVERIFY(!QFile::exists(work.filePath("Data")));
}

void TestDownload::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");

    QTest::newRow("two") << QStringList{"http://127.0.0.1:1/", "x"} << 2 << "usage: Download [--quiet] [URL]";
    QTest::newRow("unknown option") << QStringList{"--fast"} << 2 << "usage: Download [--quiet] [URL]";
    QTest::newRow("ftp") << QStringList{"ftp://127.0.0.1/MV/SDA/Go.asp?sn=lhb&a=update"} << 2 << "not an http or https address";
    QTest::newRow("file") << QStringList{"file:///etc/passwd"} << 2 << "not an http or https address";
    QTest::newRow("no scheme") << QStringList{"127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=update"} << 2
                               << "not an http or https address";
    QTest::newRow("no host") << QStringList{"http:///MV/SDA/Go.asp"} << 2 << "not an http or https address";
    QTest::newRow("empty") << QStringList{""} << 2 << "not an http or https address";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "usage: Download [--quiet] [URL]";
}

void TestDownload::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir work;
    const TRun r = RunDownload(work.path(), args);
    QVERIFY2(r.Finished && r.Code == code, qPrintable(r.Describe()));
    QVERIFY2((code == 0 ? r.Out : r.Err).contains(says), qPrintable(r.Describe()));
    // Every row, help included, leaves the working folder empty, hidden entries included: no lock
    // and no Setting folder.
    QVERIFY(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestDownload::builtInAddress()
{
    // Without an address the program reads the one it was built with, the client's url.update.
    TMVJson json;
    BuildDefaultTree(json);
    QTemporaryDir work;
    const TRun r = RunDownload(work.path(), {});
    // Both exit codes are accepted because only the printed address is checked, against url.update
    // of the default tree.
    QVERIFY2(r.Finished && (r.Code == 0 || r.Code == 1), qPrintable(r.Describe()));
    QVERIFY2(r.Out.contains(QStringLiteral("reading the manifest from ") + json.S(QStringLiteral("url.update"))),
             qPrintable(r.Describe()));
}

void TestDownload::manifestRoute()
{
    QByteArray body, type;
    QCOMPARE(Fetch(Go + "&a=update", &body, &type), 200);
    // Only the prefix is compared, so a charset suffix still passes.
    QVERIFY2(type.startsWith("application/json"), type.constData());
    TUpdateManifest m;
    QString error;
    QByteArray bytes;
    // The answer is opened with the program's built-in key, as the program itself would open it.
    QVERIFY2(UpdateSignature::Open(body, TDownloader::BuiltInPublicKey(), bytes, error), qPrintable(error));
    QVERIFY2(ParseManifest(bytes, m, error), qPrintable(error));
    QVERIFY(m.Time > 0);

    TSnapshot listed;
    for (const TUpdateEntry &e : m.Files) {
        // Data entries carry no program name.
        QVERIFY2(e.Program.isEmpty(), qPrintable(e.Path));
        QCOMPARE(e.Size, QFileInfo(m_root.filePath(e.Path)).size());
        listed.insert(e.Path, {e.Sha256, e.MTime});
    }
    // The files listed must be exactly the demo set, with the same SHA and time: none of the
    // decoys and not the holdings file.
    const QString diff = Difference(listed, m_dataSet);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Only the two known copies are listed, the client first; Update/Other is not.
    QCOMPARE(m.Programs.size(), 2);
    QCOMPARE(m.Programs.at(0).Program, QStringLiteral("client"));
    QCOMPARE(m.Programs.at(0).Path, QStringLiteral("Update/Client"));
    QCOMPARE(m.Programs.at(0).Size, ClientBytes.size());
    QCOMPARE(m.Programs.at(0).Sha256, Sha(ClientBytes));
    QCOMPARE(m.Programs.at(0).MTime, ClientTime);
    QCOMPARE(m.Programs.at(1).Program, QStringLiteral("download"));
    QCOMPARE(m.Programs.at(1).Path, QStringLiteral("Update/Download"));
    QCOMPARE(m.Programs.at(1).MTime, DownloadTime);

    // Each listed file is served with exactly its bytes.
    for (const QString &path : {m.Files.first().Path, m.Files.last().Path, m_dataSet.lastKey(), QStringLiteral("Update/Download")}) {
        QByteArray bytes;
        QCOMPARE(Fetch(Go + "&a=update&f=" + QString::fromLatin1(QUrl::toPercentEncoding(path)), &bytes, &type), 200);
        QCOMPARE(type, QByteArray("application/octet-stream"));
        QVERIFY2(bytes == ReadFile(m_root.filePath(path)), qPrintable(path));
    }
}

void TestDownload::fileRouteRefuses_data()
{
    // Only GET of a listed path is served. Any other path gives 404, a repeated f gives 400, and
    // another method gives 405, even on the manifest itself.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");

    const QByteArray get = "GET";
    QTest::newRow("holdings file") << "f=Data/ggcg.json" << get << 404;
    QTest::newRow("parent folder") << "f=../etc/passwd" << get << 404;
    QTest::newRow("parent inside the data set") << "f=Data/%E5%9B%BD%E5%86%85%E8%82%A1%E7%A5%A8-%E4%B8%8A%E8%AF%81%E8%AF%81%E5%88%B8/day/../../code.dat"
                                                << get << 404;
    QTest::newRow("encoded parent") << "f=..%2FData%2Fcode.dat" << get << 404;
    QTest::newRow("absolute path") << "f=/etc/passwd" << get << 404;
    QTest::newRow("encoded absolute path") << "f=%2Fetc%2Fhostname" << get << 404;
    QTest::newRow("absolute bar name") << "f=/600001.day" << get << 404;
    QTest::newRow("backslash") << "f=Data%5Ccode.dat" << get << 404;
    QTest::newRow("dot segment") << "f=./Data/code.dat" << get << 404;
    QTest::newRow("double slash") << "f=Data//code.dat" << get << 404;
    QTest::newRow("link out of the data set") << "f=Data/%E5%9B%BD%E5%86%85%E8%82%A1%E7%A5%A8-%E4%B8%8A%E8%AF%81%E8%AF%81%E5%88%B8/day/999999.day"
                                              << get << 404;
    QTest::newRow("hidden name") << "f=Data/%E5%9B%BD%E5%86%85%E8%82%A1%E7%A5%A8-%E4%B8%8A%E8%AF%81%E8%AF%81%E5%88%B8/day/.600000.day"
                                 << get << 404;
    QTest::newRow("other kind of file") << "f=Data/%E5%9B%BD%E5%86%85%E8%82%A1%E7%A5%A8-%E4%B8%8A%E8%AF%81%E8%AF%81%E5%88%B8/day/600000.txt"
                                        << get << 404;
    QTest::newRow("unlisted update file") << "f=Update/Other" << get << 404;
    QTest::newRow("data file not present") << "f=123456.day" << get << 404;
    QTest::newRow("empty") << "f=" << get << 404;
    QTest::newRow("repeated f") << "f=Data/code.dat&f=Data/lhb.dat" << get << 400;
    QTest::newRow("POST a listed file") << "f=Data/code.dat" << QByteArray("POST") << 405;
    QTest::newRow("POST the manifest") << QString() << QByteArray("POST") << 405;
}

void TestDownload::fileRouteRefuses()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QByteArray body;
    QCOMPARE(Fetch(Go + "&a=update" + (query.isEmpty() ? QString() : u'&' + query), &body, nullptr, method), status);
    // An error body starts with the status number and a blank.
    QVERIFY2(body.startsWith(QByteArray::number(status) + ' '), body.constData()); // an error text, never a file
}

void TestDownload::nothingToOffer()
{
    QTemporaryDir empty;
    QVERIFY(WriteFile(empty.filePath("Data/ggcg.json"), "{}"));
    TGateway gateway(empty.path());
    QString error;
    QVERIFY2(gateway.Listen(0, error), qPrintable(error));
    // A folder holding only the holdings file has nothing to offer, so the gateway answers 404.
    QCOMPARE(Fetch(Go + "&a=update", nullptr, nullptr, "GET", &gateway), 404);

    // Program copies alone are offered as such.
    QVERIFY(WriteFile(empty.filePath("Update/Download"), DownloadBytes, DownloadTime));
    QByteArray body;
    // With something to offer but no signing key the gateway answers 503, and its text mentions
    // the --key option.
    QCOMPARE(Fetch(Go + "&a=update", &body, nullptr, "GET", &gateway), 503); // no key to sign with
    QVERIFY2(body.contains("--key"), body.constData());
    // The key can be set while the gateway is already listening.
    gateway.SetSigningKey(DevKey());
    QCOMPARE(Fetch(Go + "&a=update", &body, nullptr, "GET", &gateway), 200);
    TUpdateManifest m;
    QByteArray bytes;
    QVERIFY2(UpdateSignature::Open(body, TDownloader::BuiltInPublicKey(), bytes, error), qPrintable(error));
    QVERIFY2(ParseManifest(bytes, m, error), qPrintable(error));
    // No data files, and one program: the download copy.
    QVERIFY(m.Files.isEmpty());
    QCOMPARE(m.Programs.size(), 1);
    QCOMPARE(m.Programs.first().Program, QStringLiteral("download"));
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
