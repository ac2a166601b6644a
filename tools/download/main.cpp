// Download: the client's download program. Started with the update address (or without one: then the
// address it was built with, the client's url.update), it brings the data files and the new program
// copies of its working directory up to the gateway's, in a small window; --quiet runs the same update
// on the console, for scripts.
#include "Downloader.h"
#include "frmDownload.h"

#include "app/Config.h"
#include "app/Json.h"
#include "kit/Skin.h"

#include <QApplication>
#include <QTextStream>
#include <QUrl>

namespace {

// Shown on standard output for --help and after the message on standard error for bad arguments.
const char *Usage = "usage: Download [--quiet] [URL]\n"
                    "  URL      the update address of the service gateway, such as\n"
                    "           http://127.0.0.1:8610/MV/SDA/Go.asp?sn=lhb&a=update\n"
                    "           (default: the address this program was built with)\n"
                    "  --quiet  no window: progress on standard output, errors on standard error\n"
                    "Brings the data files and program copies of the working directory up to date.\n";

QString BuiltInAddress()
{
    // Builds the default configuration tree and reads its url.update value. No configuration file
    // is consulted.
    TMVJson json;
    BuildDefaultTree(json);
    return json.S(QStringLiteral("url.update"));
}

// The console mode's lines, as scripts and the tests read them.
int RunConsole(const QUrl &address)
{
    QTextStream out(stdout), err(stderr);
    TDownloader engine;
    // Each line is flushed at once, so a script reading a pipe sees progress as it happens and not
    // only at exit.
    QObject::connect(&engine, &TDownloader::Reading, [&](const QUrl &url) {
        out << "Download: reading the manifest from " << url.toDisplayString(QUrl::RemoveUserInfo) << "\n";
        out.flush();
    });
    QObject::connect(&engine, &TDownloader::Planned, [&](int fetch, int total, qint64 bytes) {
        if (fetch == 0)
            out << "Download: everything is up to date (" << total << " files)\n";
        else
            out << "Download: " << fetch << " of " << total << " files to fetch, " << bytes << " bytes\n";
        out.flush();
    });
    QObject::connect(&engine, &TDownloader::Staged, [&](const TUpdateEntry &e, const QString &target, qint64 done, qint64 total) {
        // The percentage is of bytes, not files. A zero total counts as 100. For example, 512 of
        // 2048 bytes prints "[ 25%]", padded to three places.
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        out << QStringLiteral("[%1%] ").arg(percent, 3) << e.Path;
        // The target is shown only when the entry is stored under a name other than its manifest
        // path.
        if (target != e.Path)
            out << " -> " << target;
        out << " (" << e.Size << " bytes)\n";
        out.flush();
    });
    QObject::connect(&engine, &TDownloader::Warning, [&](const QString &text) {
        err << "Download: warning: " << text << "\n";
        err.flush();
    });
    // Warnings do not affect the exit code. Only a failed result gives 1, and an up-to-date run
    // adds no further line.
    const TDownloader::TResult r = engine.Run(address);
    if (!r.Ok()) {
        err << "Download: error: " << r.Error << "\n";
        return 1;
    }
    if (r.Updated > 0)
        out << "Download: " << r.Updated << " files updated\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // --quiet is accepted anywhere among the arguments. Arguments are checked before any
    // application object exists.
    const bool quiet = args.removeAll(QStringLiteral("--quiet")) > 0;
    if (args.size() == 1 && (args.first() == u"--help" || args.first() == u"-h")) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    QTextStream err(stderr);
    if (args.size() > 1 || (args.size() == 1 && args.first().startsWith(u'-'))) {
        err << "Download: expected at most one argument, the update address\n" << Usage;
        return 2;
    }
    const QString text = args.isEmpty() ? BuiltInAddress() : args.first();
    const QUrl address(text);
    const QString scheme = address.scheme().toLower();
    // Only absolute http or https addresses with a host pass. A relative or file address is
    // refused with exit code 2.
    if (!address.isValid() || (scheme != u"http" && scheme != u"https") || address.host().isEmpty()) {
        err << "Download: not an http or https address: " << text << "\n" << Usage;
        return 2;
    }
    if (quiet) {
        // The console mode needs no GUI, so a core application is enough.
        QCoreApplication app(argc, argv);
        return RunConsole(address);
    }
    QApplication app(argc, argv);
    InitSkinApplication();
    TFormDownload window(address);
    window.show();
    window.Start();
    const int rc = app.exec();
    // The exit code is 0 only when the event loop ended normally and the update succeeded. A
    // cancelled or failed run gives 1.
    return rc == 0 && window.Result().Ok() ? 0 : 1;
}
