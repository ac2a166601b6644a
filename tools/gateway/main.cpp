// mv-gateway: the service gateway of the client on 127.0.0.1.
#include "Gateway.h"
#include "UpdateSignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

// Reads the options in order, so a repeated --port or --root keeps its last value. It ends with
// status 0 after --help, 2 for any bad argument or key file, and 1 when the port cannot be bound;
// otherwise it runs the event loop until the application quits.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const char *usage = "usage: mv-gateway [--port N] [--root DIR] [--key FILE]\n"
                        "  --port N    TCP port on 127.0.0.1, 0 for a free one (default 8610)\n"
                        "  --root DIR  folder that holds Data/ggcg.json, the holdings data, and the data set and\n"
                        "              program copies (Update/Client, Update/Download) offered for update (default .)\n"
                        "  --key FILE  secret key that signs the update manifest (made by mv-keygen); without it\n"
                        "              the update route answers 503\n";
    quint16 port = 8610;
    QString root = QStringLiteral(".");
    QByteArray secretKey;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--help" || a == u"-h") {
            QTextStream(stdout) << usage;
            return 0;
        }
        // Every option takes a value, so an unknown word or an option given last without one stops
        // here with status 2. For example, a lone "--port" fails because i + 1 equals the argument
        // count.
        if ((a != u"--port" && a != u"--root" && a != u"--key") || i + 1 >= args.size()) {
            err << "mv-gateway: unexpected argument: " << a << "\n" << usage;
            return 2;
        }
        // The pre-increment consumes the value, and the loop's own increment then moves to the
        // next option.
        const QString v = args.at(++i);
        if (a == u"--port") {
            bool ok = false;
            const uint n = v.toUInt(&ok);
            // toUInt rejects signs and non-digits; "70000" parses but exceeds 65535 and is
            // refused, while 0 passes and asks for a free port.
            if (!ok || n > 65535) {
                err << "mv-gateway: bad port: " << v << "\n" << usage;
                return 2;
            }
            port = quint16(n);
        } else if (a == u"--key") {
            QFile f(v);
            QString why;
            if (!f.open(QIODevice::ReadOnly)) {
                err << "mv-gateway: cannot read the key file " << v << ": " << f.errorString() << "\n";
                return 2;
            }
            // At most 4096 bytes are read, so a longer file is judged on its first 4096 bytes
            // only.
            if (!UpdateSignature::SecretKeyFromText(f.read(4096), secretKey, why)) {
                err << "mv-gateway: " << v << " is no secret key: " << why << "\n";
                return 2;
            }
            // This is only a warning; the gateway still starts with the key.
            if (f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
                err << "mv-gateway: warning: the key file " << v << " can be read by others (chmod 600 it)\n";
        } else {
            if (!QFileInfo(v).isDir()) {
                err << "mv-gateway: not a folder: " << v << "\n" << usage;
                return 2;
            }
            root = v;
        }
    }
    TGateway gateway(root);
    // With no --key the key stays empty and is still set; the warning below covers that case.
    gateway.SetSigningKey(secretKey);
    QString error;
    if (!gateway.Listen(port, error)) {
        err << "mv-gateway: " << error << "\n";
        return 1;
    }
    // A missing holdings file does not stop the start; it only warns.
    if (!QFileInfo(gateway.HoldingsFile()).isFile())
        err << "mv-gateway: warning: no holdings data at " << QDir::toNativeSeparators(gateway.HoldingsFile())
            << "; the holdings lists answer 503 (write it with lhb-demo)\n";
    if (secretKey.isEmpty())
        err << "mv-gateway: warning: no signing key (--key FILE); the update route answers 503\n";
    // Port() reports the bound port, which is what shows the real number when --port 0 was given.
    err << "mv-gateway: serving http://127.0.0.1:" << gateway.Port() << "/MV/SDA/Go.asp?sn=lhb from "
        << QDir::toNativeSeparators(QFileInfo(root).absoluteFilePath()) << "\n";
    err.flush();
    return app.exec();
}
