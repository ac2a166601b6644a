#pragma once
// Writing files without following links: a new file is always created under a fresh random name with
// exclusive creation (which fails on any existing name, a link included) and then renamed over its
// target (FileReplace's ReplaceFile, which replaces a link at the target itself, never writing through
// it), and a target that is a symbolic link is refused, so that no write lands outside the folder.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QFile;

namespace SafeFile {

// True when path itself is a symbolic link (the link is not followed).
bool IsLink(const QString &path);

// An empty text when a file may be written at path: nothing there, or a regular file that is no link;
// otherwise the reason ("it is a symbolic link, ...").
QString CheckTarget(const QString &path);

// Creates and opens for writing a new file beside target, named ".<name>.<random>.part", with exclusive
// creation; false with a reason when no such file can be made.
bool CreateTemp(const QString &target, QFile &file, QString &error);

// Sets the permissions of an open file through its handle.
bool SetPermissions(QFile &file, QFileDevice::Permissions permissions);

// Writes bytes to path through a temporary beside it renamed over it, with the given permissions
// (the temporary's own when none); refuses a path that is a link or no regular file.
bool WriteFile(const QString &path, const QByteArray &bytes, QString &error,
               QFileDevice::Permissions permissions = QFileDevice::Permissions());

} // namespace SafeFile
