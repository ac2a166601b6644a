/*
 * Handles the local side of an update. It decides whether a file already matches its manifest
 * entry, comparing the size first so that a different length skips hashing. It stamps modification
 * times from UTC milliseconds and deletes the hidden '.part' temporaries left beside target files.
 * It also keeps the time of the last applied manifest as a decimal millisecond count in a small
 * state file.
 */
#include "DownloadLocal.h"

#include "app/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace DownloadLocal {

bool SameContent(const QString &path, const TUpdateEntry &entry)
{
    if (QFileInfo(path).size() != entry.Size)
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && UpdateRules::Sha256Hex(f) == entry.Sha256;
}

bool SetTime(QFile &file, qint64 msecs)
{
    return file.setFileTime(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC), QFileDevice::FileModificationTime);
}

bool SetTime(const QString &path, qint64 msecs)
{
    QFile f(path);
    // setFileTime needs an open file, so the file is opened for writing; a file that cannot be
    // opened reports false.
    return f.open(QIODevice::ReadWrite) && SetTime(f, msecs);
}

void RemoveLeftovers(const QStringList &targets)
{
    // Group 1 is the target's name. The optional dot with eight letters or digits is the random
    // part, so both '.a.dat.Ab12Cd34.part' and '.a.dat.part' give 'a.dat'.
    static const QRegularExpression temp(QStringLiteral("^\\.(.+?)(\\.[A-Za-z0-9]{8})?\\.part$"));
    QHash<QString, QSet<QString>> names; // folder -> target file names in it
    for (const QString &t : targets) {
        const QFileInfo info(t);
        names[info.path()].insert(info.fileName());
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QDir dir(it.key());
        // Hidden is needed for the leading dot to be listed; the regular expression then narrows
        // the matches.
        const QStringList found = dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : found) {
            const QRegularExpressionMatch m = temp.match(name);
            // Only a temporary whose base name is a target in this same folder is removed.
            if (m.hasMatch() && it->contains(m.captured(1)))
                QFile::remove(dir.filePath(name)); // a link is removed itself, never its target
        }
    }
}

qint64 LastApplied(const QString &stateFile)
{
    QFile f(stateFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // Trimming drops the newline SetLastApplied writes. A missing file, a value that does not
    // parse, or zero and below all read as 0.
    const qint64 t = f.read(64).trimmed().toLongLong(&ok);
    return ok && t > 0 ? t : 0;
}

bool SetLastApplied(const QString &stateFile, qint64 msecs, QString &error)
{
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(QFileInfo(stateFile).path())) {
        error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(QFileInfo(stateFile).path()));
        return false;
    }
    return SafeFile::WriteFile(stateFile, QByteArray::number(msecs) + '\n', error);
}

} // namespace DownloadLocal
