/*
 * Builds the update offer under a root folder and opens the files it lists. Manifest gathers the
 * table files and the *.day files of the bar folders that the rules accept, plus each program copy
 * present, and describes each one through Describe, whose cache rehashes a file only when its size
 * or times change. The manifest is rebuilt only when TGatewayWatch reports a change, and it gets a
 * new time only when its entries differ. Envelope signs it once per version, and SetSigningKey
 * drops the signed copy. Open serves only paths the rules accept, reached without any link.
 */
#include "GatewayUpdate.h"

#include "UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// True when every component of path below root exists and is no link: folders, and a regular file last.
bool PlainBelow(const QString &root, const QString &path, bool file)
{
    // Example: root "/r" with path "Data/x.day" and file true needs "/r/Data" to be a folder and
    // "/r/Data/x.day" a regular file, neither of them a link; an empty path has no parts and
    // passes.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString at = root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        at = QDir(at).filePath(parts.at(i));
        const QFileInfo info(at);
        const bool last = i + 1 == parts.size();
        // With file true the last part must be a regular file; every other part, and the last one
        // when file is false, must be a folder.
        if (info.isSymLink() || !info.exists() || (last && file ? !info.isFile() : !info.isDir()))
            return false;
    }
    return true;
}

// Opens a regular file for reading without following a link at its name and without waiting on a
// special file (a FIFO would block an ordinary open).
QSharedPointer<QFile> OpenPlainFile(const QString &path)
{
    auto f = QSharedPointer<QFile>::create(path);
#ifdef Q_OS_UNIX
    // O_NOFOLLOW refuses a link at the name and O_NONBLOCK keeps a FIFO from blocking. fstat then
    // checks the descriptor already open, so the file that is checked is the one that is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st{};
    if (fd < 0)
        return {};
    // On success QFile owns the descriptor and closes it; on any failure the descriptor is closed
    // here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
#else
    // On this branch only the name itself is checked for a link before an ordinary open.
    if (QFileInfo(path).isSymLink() || !f->open(QIODevice::ReadOnly))
        return {};
#endif
    return f;
}

bool SameEntries(const QList<TUpdateEntry> &a, const QList<TUpdateEntry> &b)
{
    // Entries are compared one by one in order, so the same files listed in another order count as
    // a change.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Path != b[i].Path || a[i].Size != b[i].Size || a[i].Sha256 != b[i].Sha256 || a[i].MTime != b[i].MTime
            || a[i].Program != b[i].Program)
            return false;
    return true;
}

QStringList WatchedFolders()
{
    QStringList folders = UpdateRules::BarFolders();
    for (const QString &table : UpdateRules::TablePaths())
        folders << QFileInfo(table).path();
    for (const QString &name : UpdateRules::ProgramNames())
        folders << QFileInfo(UpdateRules::ProgramSource(name)).path();
    folders.removeDuplicates();
    // A top-level file's folder is "." and an empty one means the root; both are dropped because
    // TGatewayWatch always watches the root.
    folders.removeAll(QString());
    folders.removeAll(QStringLiteral("."));
    return folders;
}

} // namespace

TGatewayUpdate::TGatewayUpdate(const QString &rootDir)
    : m_root(rootDir), m_watch(std::make_unique<TGatewayWatch>(rootDir, WatchedFolders()))
{
}

void TGatewayUpdate::SetSigningKey(const QByteArray &secretKey)
{
    // A new key makes the old signed envelope stale, and the next Envelope call signs again.
    m_secretKey = secretKey;
    m_envelope.clear();
}

bool TGatewayUpdate::Listed(const QString &path) const
{
    if (UpdateRules::IsDataPath(path))
        return true;
    for (const QString &name : UpdateRules::ProgramNames())
        if (path == UpdateRules::ProgramSource(name))
            return true;
    return false;
}

QSharedPointer<QFile> TGatewayUpdate::Open(const QString &path) const
{
    // Listed checks the path against the rules before the disk is touched; PlainBelow then refuses
    // links in the folders on the way, and OpenPlainFile refuses a link at the name.
    if (!Listed(path) || !PlainBelow(m_root, path, true))
        return {};
    return OpenPlainFile(QDir(m_root).filePath(path));
}

bool TGatewayUpdate::Describe(const QString &path, TUpdateEntry &entry, QString &warning)
{
    const QFileInfo info(QDir(m_root).filePath(path));
    // operator[] inserts an empty entry for a new path, and its empty hash forces the first
    // hashing.
    TCached &c = m_hashes[path];
    if (c.Sha256.isEmpty() || c.Size != info.size() || c.Time != info.lastModified()
        || c.Changed != info.metadataChangeTime()) {
        const QSharedPointer<QFile> f = OpenPlainFile(info.filePath());
        const QByteArray sha = f ? UpdateRules::Sha256Hex(*f) : QByteArray();
        if (sha.isEmpty()) {
            // A failed read drops the entry, so no stale hash is kept for the path.
            m_hashes.remove(path);
            warning = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(info.filePath()),
                                                              f ? f->errorString() : QStringLiteral("not a plain file"));
            return false;
        }
        c = {info.size(), info.lastModified(), info.metadataChangeTime(), sha};
    }
    entry.Path = path;
    entry.Size = c.Size;
    entry.Sha256 = c.Sha256;
    entry.MTime = c.Time.toMSecsSinceEpoch();
    return true;
}

const TUpdateManifest &TGatewayUpdate::Manifest(QStringList &warnings)
{
    // Without a change since the last call, the previous manifest and its signed envelope are
    // reused.
    if (!m_watch->Changed())
        return m_manifest;
    ++m_builds;
    QStringList paths;
    for (const QString &table : UpdateRules::TablePaths())
        if (PlainBelow(m_root, table, true))
            paths << table;
    for (const QString &folder : UpdateRules::BarFolders()) {
        // The empty folder stands for the root itself and needs no check.
        if (!folder.isEmpty() && !PlainBelow(m_root, folder, false))
            continue; // a linked folder leads outside the root
        const QDir dir(QDir(m_root).filePath(folder));
        const QStringList names = dir.entryList({QStringLiteral("*.day")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QString &name : names) {
            const QString path = folder.isEmpty() ? name : folder + u'/' + name;
            if (UpdateRules::IsDataPath(path))
                paths << path;
        }
    }
    TUpdateManifest m;
    QString warning;
    for (const QString &path : std::as_const(paths)) {
        TUpdateEntry e;
        if (Describe(path, e, warning))
            m.Files << e;
        else
            warnings << warning;
    }
    for (const QString &name : UpdateRules::ProgramNames()) {
        const QString source = UpdateRules::ProgramSource(name);
        TUpdateEntry e;
        // A missing program copy is left out silently; only an unreadable one adds a warning.
        if (!PlainBelow(m_root, source, true))
            continue;
        if (!Describe(source, e, warning)) {
            warnings << warning;
            continue;
        }
        e.Program = name;
        m.Programs << e;
    }
    // The time says when the offer last changed; it never goes back, so a client can refuse an older one.
    if (SameEntries(m.Files, m_manifest.Files) && SameEntries(m.Programs, m_manifest.Programs) && m_manifest.Time > 0)
        return m_manifest;
    // Example: if the last time was 1000 and the clock reads 900, the new time is 1001.
    m.Time = qMax(QDateTime::currentMSecsSinceEpoch(), m_manifest.Time + 1);
    m_manifest = m;
    // The old envelope signed the previous manifest; Envelope seals this one when it is next
    // asked.
    m_envelope.clear();
    return m_manifest;
}

QByteArray TGatewayUpdate::Envelope(QStringList &warnings)
{
    // Manifest runs first to bring the offer up to date, so the envelope matches what the root
    // holds now.
    const TUpdateManifest &m = Manifest(warnings);
    if (m_envelope.isEmpty() && CanSign())
        m_envelope = UpdateSignature::Seal(ManifestToJson(m), m_secretKey);
    return m_envelope;
}
