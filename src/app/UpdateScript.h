#pragma once
// The update script that replaces a program file once the program holding it has ended: a Windows
// batch as the product has always written it, or the equivalent POSIX shell script.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TUpdatePaths
{
    QString S; // the file to replace (full path)
    QString T; // the new copy (full path)
    QString D; // the folder of S, with its final separator
};

// The Windows batch: CR LF lines in the system code page (GBK).
QByteArray BuildUpdateBatch(const TUpdatePaths &p, bool isStart);
// What holds S while it runs, for the POSIX script to wait on: a process (the client itself, for its
// self-update at exit) or the lock a running download program holds (for a new download program).
struct TScriptWait
{
    qint64 Pid = 0;
    QString LockFile; // full path of the data set's lock (TDataLock), which a QLockFile also flock()s
};
// The POSIX script. On POSIX a file in use can be replaced, so the script itself waits until S is
// free: while the process lives, or while a program holds the lock (at once when nothing holds S).
// It copies T beside S under a fresh name, keeping T's time and mode, renames that over S (a link at
// S is replaced, never written through), starts S from its folder with startArgs when asked, and
// deletes itself. Every path and argument is single-quoted, so no character can break out of its word.
QByteArray BuildUpdateShell(const TUpdatePaths &p, bool isStart, const TScriptWait &wait,
                            const QStringList &startArgs = QStringList());
// A text as one single-quoted shell word.
QString ShellQuote(const QString &s);
