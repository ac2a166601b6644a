#include "GatewayWatch.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

TGatewayWatch::TGatewayWatch(const QString &root, const QStringList &folders) : m_root(root)
{
    m_folders << QString();
    for (const QString &f : folders) {
        const QStringList parts = f.split(u'/', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i <= parts.size(); ++i) {
            const QString path = parts.mid(0, i).join(u'/');
            if (!m_folders.contains(path))
                m_folders << path;
        }
    }
#ifdef Q_OS_LINUX
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
}

TGatewayWatch::~TGatewayWatch()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void TGatewayWatch::Renew()
{
#ifdef Q_OS_LINUX
    // Adding a watch again for a watched folder keeps it; a folder that is a link is not watched (and
    // its files are not offered either).
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM
        | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR;
    for (const QString &f : std::as_const(m_folders))
        inotify_add_watch(m_fd, QFile::encodeName(QDir(m_root).filePath(f.isEmpty() ? QStringLiteral(".") : f)).constData(),
                          mask);
#endif
}

bool TGatewayWatch::Changed()
{
    if (m_fd < 0)
        return true;
    bool changed = m_first;
    m_first = false;
#ifdef Q_OS_LINUX
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break; // nothing more queued (EAGAIN)
        changed = true; // any event, a queue overflow included
    }
#endif
    if (changed)
        Renew();
    return changed;
}
