#pragma once
// The download program's work on the local folder: comparing a file with its manifest entry, file
// times, the temporaries an interrupted run left behind, and the time of the manifest applied last.

#include "UpdateManifest.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace DownloadLocal {

// True when the file has the entry's size and SHA-256.
bool SameContent(const QString &path, const TUpdateEntry &entry);

bool SetTime(QFile &file, qint64 msecs);
bool SetTime(const QString &path, qint64 msecs);

// Removes the temporaries (".<name>.<random>.part", and ".<name>.part" of earlier versions) that a run
// ended by force left beside the given targets; only names of those targets are touched.
void RemoveLeftovers(const QStringList &targets);

// The time of the manifest applied last (0 when none was); the file holds it as decimal milliseconds.
qint64 LastApplied(const QString &stateFile);
bool SetLastApplied(const QString &stateFile, qint64 msecs, QString &error);

} // namespace DownloadLocal
