/*
 * Replaces a whole file in one step: the target is checked, a temporary is created exclusively
 * beside it, then written, synced, given its permissions and closed, and only then renamed over
 * the target. A reader of the target sees either the old bytes or the new ones. On any failure the
 * temporary is removed and error names the target and the reason.
 */
#include "SafeFile.h"

#include "app/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace SafeFile {

namespace {

// True when something, a dangling link included, has that name.
bool Taken(const QString &path)
{
    // QFileInfo::exists follows links and is false for a dangling one, so isSymLink is asked too.
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

QString RandomPart()
{
    // The size of the array counts the terminating NUL, hence the minus one, leaving 62 letters to
    // draw from.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return s;
}

} // namespace

bool IsLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

QString CheckTarget(const QString &path)
{
    const QFileInfo info(path); // looks at the name itself: a link is not followed
    if (info.isSymLink())
        return QStringLiteral("it is a symbolic link, and no file is written through a link");
    if (!info.exists())
        return QString();
    if (!info.isFile())
        return QStringLiteral("it is not a file");
    return QString();
}

bool CreateTemp(const QString &target, QFile &file, QString &error)
{
    const QFileInfo info(target);
    const QDir dir(info.path());
    // Exclusive creation fails on any existing name, a dangling link too; a fresh name is tried then.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // A target "/d/a.txt" gives a hidden name such as "/d/.a.txt.Xy3kP9qZ.part", in the same
        // folder, so the final rename stays on one file system.
        file.setFileName(dir.filePath(u'.' + info.fileName() + u'.' + RandomPart() + QStringLiteral(".part")));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // Retrying only helps after a name collision; any other failure repeats itself, so the
        // loop stops and that error is reported.
        if (!Taken(file.fileName()))
            break; // not a taken name: the folder refuses
    }
    error = QStringLiteral("cannot create a temporary file beside %1: %2")
                .arg(QDir::toNativeSeparators(target), file.errorString());
    return false;
}

bool SetPermissions(QFile &file, QFileDevice::Permissions permissions)
{
#ifdef Q_OS_WIN
    return file.setPermissions(permissions);
#else
    // Each Qt owner, group or other flag maps to its mode bit, for example ReadOwner, WriteOwner
    // and ReadGroup give 0640.
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto &b : bits)
        if (permissions & b.first)
            mode |= b.second;
    // The mode is changed through the open handle, so it reaches the file this call created
    // whatever now has its name.
    return ::fchmod(file.handle(), mode) == 0;
#endif
}

bool WriteFile(const QString &path, const QByteArray &bytes, QString &error, QFileDevice::Permissions permissions)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString refused = CheckTarget(path);
    if (!refused.isEmpty()) {
        error = QStringLiteral("cannot write %1: %2").arg(shown, refused);
        return false;
    }
    QFile f;
    if (!CreateTemp(path, f, error))
        return false;
    QString why;
    if (f.write(bytes) != bytes.size() || !SyncToDisk(f))
        why = f.errorString();
    else if (permissions != QFileDevice::Permissions() && !SetPermissions(f, permissions))
        why = QStringLiteral("cannot set its permissions");
    // Closing can still fail, so its error is checked before the rename makes the new bytes the
    // target.
    f.close();
    if (why.isEmpty() && f.error() != QFileDevice::NoError)
        why = f.errorString();
    if (why.isEmpty() && !ReplaceFile(f.fileName(), path, why))
        why = QStringLiteral("cannot rename the temporary over it: ") + why;
    if (!why.isEmpty()) {
        // Removed on every failure after creation, so no ".part" file is left behind.
        QFile::remove(f.fileName());
        error = QStringLiteral("cannot write %1: %2").arg(shown, why);
        return false;
    }
    return true;
}

} // namespace SafeFile
