/*
 * Thin wrappers over std::filesystem::rename and the platform's calls that push written data to
 * the disk, reporting success as a bool.
 */
#include "FileReplace.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::filesystem::path FsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    // encodeName gives the bytes the platform uses for file names.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

bool ReplaceFile(const QString &from, const QString &to, QString &error)
{
    std::error_code ec;
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec)
        error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

bool SyncToDisk(QFile &f)
{
    if (!f.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(f.handle()) == 0;
#else
    // fdatasync writes the file's data without waiting for metadata that reading it does not need.
    return ::fdatasync(f.handle()) == 0;
#endif
}

void SyncFileSystem(const QString &folder)
{
#if defined(Q_OS_LINUX)
    // syncfs pushes the whole file system holding the folder to the disk. Other Unix systems call
    // sync for every file system. Windows does nothing here, so each file must already have gone
    // through SyncToDisk.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
#elif !defined(Q_OS_WIN)
    Q_UNUSED(folder);
    ::sync();
#else
    Q_UNUSED(folder);
#endif
}
