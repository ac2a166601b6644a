/*
 * Polls the download program's lock file once per second to show or hide a status-bar note, and
 * when an update ends compares the size and last-write time of four data tables with those
 * recorded earlier. Started marks an update the client launched and opens a grace period in which
 * a missing lock does not yet count as the end. Poll shows the note once the lock is seen and
 * calls End when it is gone. End emits Ended and, only if tables changed after images were loaded,
 * shows a message; m_loaded keeps the fingerprints End compares against.
 */
#include "UpdateWatch.h"

#include "app/Json.h"
#include "app/MV_Pub.h"
#include "app/DataLock.h"
#include "data/Stock.h"
#include "kit/Skin.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <signal.h>
#endif

TUpdateWatch::TUpdateWatch(QMainWindow *window) : QObject(window)
{
    m_note = new QLabel(QStringLiteral("数据更新中……"));
    m_note->setObjectName(QStringLiteral("UpdateNote"));
    m_note->setStyleSheet(QStringLiteral("color: #dddd00; padding: 0 6px;"));
    window->statusBar()->insertPermanentWidget(1, m_note); // left of the search box and the gauge
    m_note->hide();
    // The fingerprints at construction are the baseline the first End compares with.
    m_loaded = Tables();
    m_timer.setInterval(PollMs);
    connect(&m_timer, &QTimer::timeout, this, &TUpdateWatch::Poll);
    m_timer.start();
}

QLabel *TUpdateWatch::Note() const
{
    return m_note;
}

bool TUpdateWatch::LockHeld(const QString &lockFile)
{
    qint64 pid = 0;
    QString host, app;
    QLockFile lock(lockFile);
    // Only read: taking the lock, even for a moment, could make a download program starting at that
    // moment believe another update runs.
    if (!lock.getLockInfo(&pid, &host, &app))
        return false;
#ifdef Q_OS_UNIX
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true; // another machine's process cannot be looked at: taken as running
    // Signal 0 only asks whether the process exists; EPERM means it exists under another user, so
    // it still counts as alive, and a pid of 0 or less never does.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    // Elsewhere any readable lock info is taken as a running update.
    return true;
#endif
}

QHash<QString, QString> TUpdateWatch::Tables() const
{
    QHash<QString, QString> tables;
    for (const char *key : {"data.code", "data.finance", "data.lhb", "data.yyb"}) {
        const QFileInfo info(NativePath(Json.S(QString::fromLatin1(key))));
        tables.insert(QString::fromLatin1(key),
                      info.exists() ? QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
                                    : QString());
    }
    return tables;
}

void TUpdateWatch::Started()
{
    m_waiting = true;
    m_startedAt = QDateTime::currentMSecsSinceEpoch();
    m_running = true;
    m_note->show();
}

void TUpdateWatch::Poll()
{
    // The message box in End runs its own event loop, so the timer keeps firing; skipping here
    // keeps End from running again underneath it.
    if (m_telling)
        return;
    const bool held = LockHeld(TDataLock::LockPath(QStringLiteral(".")));
    if (held) {
        m_waiting = false;
        if (!m_running) {
            m_running = true;
            m_note->show();
        }
        return;
    }
    // Within StartGraceMs of Started, an absent lock means the program has not taken it yet, not
    // that it has finished.
    if (m_waiting && QDateTime::currentMSecsSinceEpoch() - m_startedAt < StartGraceMs)
        return;
    m_waiting = false;
    if (m_running)
        End();
}

void TUpdateWatch::End()
{
    m_running = false;
    m_note->hide();
    const QHash<QString, QString> now = Tables();
    // With no image loaded there is nothing stale to warn about.
    const bool loaded = Stock.Code.Size() > 0 || Stock.Lhb.Size() > 0 || Stock.Yyb.Size() > 0;
    const bool changed = loaded && now != m_loaded;
    if (!loaded)
        m_loaded = now; // the images will be read from the new tables
    emit Ended(changed);
    if (changed) {
        m_loaded = now;
        m_telling = true;
        SkinKit.ShowInfo(QStringLiteral("数据已更新：新的数据在重新启动客户端后生效。"));
        m_telling = false;
    }
}
