#pragma once
// Putting files in place safely: renaming over a file in one step, pushing a file's bytes to the disk,
// and pushing everything written under a folder to the disk at once. The data-set writer uses them; the
// download program's copies of the first two can move here.

#include <QString>

class QFile;

// Renames from over to in one step, so to is never half written; false with the system's reason.
bool ReplaceFile(const QString &from, const QString &to, QString &error);
// Flushes the file and has the system write its bytes to the disk.
bool SyncToDisk(QFile &f);
// Has the system write everything written under the folder (its whole file system) to the disk with one
// call, where the platform has one; otherwise every file written must have been synced on its own.
void SyncFileSystem(const QString &folder);
