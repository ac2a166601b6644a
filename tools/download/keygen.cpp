// mv-keygen: makes the Ed25519 key pair that signs update manifests. The gateway signs with the secret
// key file (mv-gateway --key FILE); the download program is built with the public key
// (-DMV_UPDATE_PUBLIC_KEY=<the public file's digits>).
#include "UpdateSignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Creates a new file (never over an existing one or through a link) with the given permissions.
bool WriteNew(const QString &path, const QByteArray &text, QFileDevice::Permissions permissions, QString &error)
{
    // NewOnly makes the open fail when the path already exists. The permissions are set before any
    // key bytes are written. A failed write deletes the half-written file.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = QStringLiteral("cannot create %1: %2").arg(path, f.errorString());
        return false;
    }
    if (!f.setPermissions(permissions) || f.write(text) != text.size() || !f.flush()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        f.close();
        f.remove();
        return false;
    }
    return true;
}

QByteArray ReadSmall(const QString &path)
{
    QFile f(path);
    // Reads at most 4096 bytes. A missing or unreadable file gives empty text, which the key
    // parsers then reject.
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const char *usage = "usage: mv-keygen [--keep] SECRET_FILE PUBLIC_FILE\n"
                        "  Makes a key pair that signs update manifests: SECRET_FILE (mode 0600) for mv-gateway --key,\n"
                        "  PUBLIC_FILE for building the download program (-DMV_UPDATE_PUBLIC_KEY=...).\n"
                        "  Existing files are never replaced; --keep accepts an existing matching pair.\n";
    // --keep is removed wherever it appears, so the two file arguments may come before or after
    // it.
    QStringList args = app.arguments().mid(1);
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    if (args.size() == 1 && (args.first() == u"--help" || args.first() == u"-h")) {
        out << usage;
        return 0;
    }
    // Exit code 2 means wrong usage, 1 means a failure with the key files, and 0 means success.
    if (args.size() != 2 || args.at(0).startsWith(u'-') || args.at(1).startsWith(u'-')) {
        err << usage;
        return 2;
    }
    const QString secretFile = args.at(0), publicFile = args.at(1);
    QString error;
    // QFileInfo::exists is false for a link whose target is missing, so links are counted
    // separately. Otherwise a dangling link would count as a free path.
    const bool haveSecret = QFileInfo::exists(secretFile) || QFileInfo(secretFile).isSymLink();
    const bool havePublic = QFileInfo::exists(publicFile) || QFileInfo(publicFile).isSymLink();
    // With --keep and both files present, nothing is written. The pair passes only if the secret
    // key is well-formed and its derived public key equals the public file's key.
    if (keep && haveSecret && havePublic) {
        QByteArray sk, pk;
        if (UpdateSignature::SecretKeyFromText(ReadSmall(secretFile), sk, error)
            && UpdateSignature::PublicKeyFromText(ReadSmall(publicFile), pk, error)
            && UpdateSignature::PublicKeyOf(sk) == pk) {
            out << pk.toHex() << "\n";
            return 0;
        }
        err << "mv-keygen: " << secretFile << " and " << publicFile << " are not a matching key pair"
            << (error.isEmpty() ? QString() : QStringLiteral(": ") + error) << "\n";
        return 1;
    }
    // A single existing file is never completed into a pair. Its name is reported and the program
    // stops.
    if (haveSecret || havePublic) {
        err << "mv-keygen: " << (haveSecret ? secretFile : publicFile) << " exists; it is not replaced\n";
        return 1;
    }
    QByteArray pk, sk;
    if (!UpdateSignature::MakeKeyPair(pk, sk)) {
        err << "mv-keygen: the cryptography library cannot start\n";
        return 1;
    }
    // The secret file gets owner-only read and write (0600); the public file is also readable by
    // group and others (0644). If either write fails, the secret file is deleted, so no half of a
    // new pair stays behind.
    if (!WriteNew(secretFile, sk.toHex() + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner, error)
        || !WriteNew(publicFile, pk.toHex() + '\n',
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
                     error)) {
        QFile::remove(secretFile);
        err << "mv-keygen: " << error << "\n";
        return 1;
    }
    // The public digits go to standard output, ready to be used for the build's
    // MV_UPDATE_PUBLIC_KEY.
    out << pk.toHex() << "\n";
    return 0;
}
