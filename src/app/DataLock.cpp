/*
 * Guards a working folder's data set with a QLockFile in its Setting folder. TryLock creates that
 * folder, then tries the lock once without waiting. The lock stays held while m_lock lives and is
 * released when the object is destroyed.
 */
#include "DataLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

TDataLock::TDataLock(const QString &root) : m_root(root) {}

TDataLock::~TDataLock() = default;

QString TDataLock::LockPath(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("Setting/Download.lock"));
}

bool TDataLock::TryLock(QString &error)
{
    const QString path = LockPath(m_root);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return false;
    }
    m_lock = std::make_unique<QLockFile>(path);
    // Only a lock whose program is gone counts as stale, however long an update takes.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    // Only LockFailedError means another holder; any other error means the lock file could not be
    // made.
    m_heldByOther = m_lock->error() == QLockFile::LockFailedError;
    error = m_heldByOther
        ? QStringLiteral("another program (an import or the download program) is updating %1").arg(QDir::toNativeSeparators(QDir(m_root).absolutePath()))
        : QStringLiteral("cannot create the lock file %1").arg(QDir::toNativeSeparators(path));
    // Dropped so that a failed attempt holds nothing.
    m_lock.reset();
    return false;
}
