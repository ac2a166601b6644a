#pragma once
// The lock of a working folder's data set: one program at a time writes it (the download program, an
// import). It is the lock file Setting/Download.lock in that folder, held while the program runs.

#include <QString>

#include <memory>

class QLockFile;

class TDataLock
{
public:
    // root: the working folder.
    explicit TDataLock(const QString &root);
    ~TDataLock();
    // Takes the lock without waiting; false with an error text when another program holds it or the lock
    // file cannot be made. A lock left by a program that died is taken over.
    bool TryLock(QString &error);
    // After a failed TryLock: true when another program held the lock (not a failure to make it).
    bool HeldByOther() const { return m_heldByOther; }
    static QString LockPath(const QString &root);

private:
    QString m_root;
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldByOther = false;
};
