/*
 * Builds the text of the script that replaces a program file with its new copy and may restart it.
 * The batch waits by deleting S until it is gone. The shell script waits on a process or a lock,
 * then copies and renames. Each script deletes itself at the end.
 */
#include "UpdateScript.h"

#include "text/Gbk.h"

#include <QStringList>

QByteArray BuildUpdateBatch(const TUpdatePaths &p, bool isStart)
{
    QStringList lines;
    // While S is held by the running program it cannot be deleted, so the loop repeats until it
    // is.
    lines << QStringLiteral("@echo off") << QStringLiteral(":loop")
          << QStringLiteral("del \"%1\"").arg(p.S) << QStringLiteral("if exist \"%1\" goto loop").arg(p.S)
          << QStringLiteral("copy \"%1\" \"%2\"").arg(p.T, p.S);
    if (isStart)
        lines << QStringLiteral("start \"%1\" \"%2\"").arg(p.D, p.S);
    lines << QStringLiteral("del %0");
    return ToGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QString ShellQuote(const QString &s)
{
    QString out = s;
    // Each quote becomes quote, backslash quote, quote: it's gives 'it'\''s', which the shell
    // reads back as one word.
    out.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + out + u'\'';
}

QByteArray BuildUpdateShell(const TUpdatePaths &p, bool isStart, const TScriptWait &wait, const QStringList &startArgs)
{
    const QString s = ShellQuote(p.S), t = ShellQuote(p.T), d = ShellQuote(p.D);
    // D ends with its separator, so what follows it in S is the bare file name.
    QString name = p.S.mid(p.D.size());
    QStringList lines;
    lines << QStringLiteral("#!/bin/sh") << QStringLiteral("trap 'rm -f -- \"$0\"' EXIT");
    if (wait.Pid > 0)
        lines << QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done").arg(wait.Pid);
    // The lock is opened for reading only (never made); flock returns once no program holds it.
    if (!wait.LockFile.isEmpty())
        lines << QStringLiteral("( flock 9 ) 2>/dev/null 9<%1").arg(ShellQuote(wait.LockFile));
    // A real directory at S is refused, because mv would move the copy into it. The copy gets its
    // own mktemp name beside S, so mv is a rename in one folder.
    lines << QStringLiteral("if [ -d %1 ] && [ ! -L %1 ]; then exit 1; fi").arg(s)
          << QStringLiteral("tmp=$(mktemp -- %1) || exit 1").arg(ShellQuote(p.D + u'.' + name + QStringLiteral(".XXXXXX")))
          << QStringLiteral("cp -p -- %1 \"$tmp\" && mv -f -- \"$tmp\" %2 || { rm -f -- \"$tmp\"; exit 1; }").arg(t, s);
    if (isStart) {
        QString command = s;
        for (const QString &a : startArgs)
            command += u' ' + ShellQuote(a);
        lines << QStringLiteral("cd -- %1 && nohup %2 </dev/null >/dev/null 2>&1 &").arg(d, command);
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}
