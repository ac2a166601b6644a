/*
 * Opens files through POSIX calls, keeps them only when fstat shows a regular file, and reads them
 * by position with pread; StampOf makes the same test by path without opening. Open closes any
 * earlier file first, so a TRawFile holds at most one descriptor, given back by Close or the
 * destructor.
 */
#include "RawFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileStamp StampOfStat(const struct stat &st)
{
    TFileStamp s;
    // Anything not regular keeps the default stamp, whose Size of -1 makes it invalid.
    if (!S_ISREG(st.st_mode))
        return s;
    s.Device = quint64(st.st_dev);
    s.Inode = quint64(st.st_ino);
    s.Size = qint64(st.st_size);
    s.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    return s;
}

} // namespace

QByteArray FileNameBytes(const QString &nativePath)
{
    return QFile::encodeName(nativePath);
}

TFileStamp StampOf(const QByteArray &nativePath)
{
    struct stat st;
    if (nativePath.isEmpty() || ::stat(nativePath.constData(), &st) != 0)
        return TFileStamp();
    return StampOfStat(st);
}

TRawFile::~TRawFile()
{
    Close();
}

bool TRawFile::Open(const QByteArray &nativePath)
{
    Close();
    if (nativePath.isEmpty())
        return false;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    int fd;
    do
        fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    // The stamp comes from the open descriptor, so it describes the file being read even if the
    // path is replaced afterwards.
    const TFileStamp stamp = ::fstat(fd, &st) == 0 ? StampOfStat(st) : TFileStamp();
    if (!stamp.Valid()) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_stamp = stamp;
    return true;
}

void TRawFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_stamp = TFileStamp();
}

bool TRawFile::ReadAt(qint64 offset, void *out, qint64 n) const
{
    if (m_fd < 0 || offset < 0 || n < 0)
        return false;
    char *p = static_cast<char *>(out);
    while (n > 0) {
        // Each call reads at most 1 GiB; a short read continues at the advanced offset.
        const ssize_t got = ::pread(m_fd, p, size_t(qMin<qint64>(n, 1 << 30)), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // an error, or the file is shorter than it was
        p += got;
        offset += got;
        n -= got;
    }
    return true;
}
