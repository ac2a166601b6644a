#include "DataSetWriter.h"

#include "app/MV_Pub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString JournalName = QStringLiteral(".dataset.journal");

std::filesystem::path FsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Renames over an existing file in one step.
bool Replace(const QString &from, const QString &to, QString &error)
{
    std::error_code ec;
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec)
        error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

bool FlushToDisk(QFile &f)
{
    if (!f.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(f.handle()) == 0;
#else
    return ::fdatasync(f.handle()) == 0;
#endif
}

// Pushes everything written under root to the disk with one call, so staging many files needs no sync each.
void SyncFileSystem(const QString &root)
{
#if defined(Q_OS_LINUX)
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
#elif !defined(Q_OS_WIN)
    Q_UNUSED(root);
    ::sync();
#else
    Q_UNUSED(root); // each file was committed to disk when it was staged
#endif
}

QString Relative(const QString &root, const QString &path)
{
    return QDir(root).relativeFilePath(path);
}

} // namespace

TDataSetWriter::TDataSetWriter(QString root) : m_root(std::move(root)) {}

TDataSetWriter::~TDataSetWriter()
{
    Discard();
}

QString TDataSetWriter::JournalPath() const
{
    return QDir(m_root).filePath(NativePath(QStringLiteral(".\\Data\\")) + JournalName);
}

bool TDataSetWriter::Fail(const QString &text)
{
    m_error = text;
    return false;
}

bool TDataSetWriter::Stage(const QString &configPath, const QByteArray &bytes)
{
    const QString target = QDir(m_root).filePath(NativePath(configPath));
    const QString temp = target + TempSuffix();
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return Fail(QStringLiteral("cannot create the folder of %1").arg(QDir::toNativeSeparators(target)));
    QFile f(temp);
    m_files.push_back({temp, target}); // listed first, so a half-written file is removed too
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()
#ifdef Q_OS_WIN
        || !FlushToDisk(f)
#endif
        || !f.flush()) {
        const QString reason = f.errorString();
        f.close();
        return Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(temp), reason));
    }
    f.close();
    if (f.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(temp), f.errorString()));
    return true;
}

bool TDataSetWriter::Commit()
{
    if (m_files.empty())
        return true;
    SyncFileSystem(m_root);
    // The journal lists the renames; once it is on disk the new set is decided and Recover completes it.
    QByteArray journal;
    for (const TFile &f : m_files)
        journal += Relative(m_root, f.Temp).toUtf8() + '\t' + Relative(m_root, f.Target).toUtf8() + '\n';
    QDir().mkpath(QFileInfo(JournalPath()).absolutePath());
    QFile j(JournalPath());
    if (!j.open(QIODevice::WriteOnly | QIODevice::Truncate) || j.write(journal) != journal.size() || !FlushToDisk(j)) {
        j.close();
        j.remove();
        return Fail(QStringLiteral("cannot write the journal %1: %2").arg(QDir::toNativeSeparators(JournalPath()), j.errorString()));
    }
    j.close();
    int renamed = 0;
    for (TFile &f : m_files) {
        if (StopAfterRenames >= 0 && renamed == StopAfterRenames) {
            m_files.clear(); // as after a kill: the temporary files and the journal stay
            return Fail(QStringLiteral("stopped after %1 renames").arg(renamed));
        }
        QString error;
        if (!Replace(f.Temp, f.Target, error))
            return Fail(QStringLiteral("cannot replace %1: %2; run the import again to finish").arg(QDir::toNativeSeparators(f.Target), error));
        f.Temp.clear();
        ++renamed;
    }
    m_files.clear();
    SyncFileSystem(m_root);
    QFile::remove(JournalPath());
    return true;
}

void TDataSetWriter::Discard()
{
    for (const TFile &f : m_files)
        if (!f.Temp.isEmpty())
            QFile::remove(f.Temp);
    m_files.clear();
}

bool TDataSetWriter::Recover(const QString &root, const QStringList &folders, QString &error)
{
    const TDataSetWriter probe(root);
    const QString journalPath = probe.JournalPath();
    QFile j(journalPath);
    if (j.exists()) {
        if (!j.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read the journal %1").arg(QDir::toNativeSeparators(journalPath));
            return false;
        }
        const QList<QByteArray> lines = j.readAll().split('\n');
        j.close();
        const QDir dir(root);
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() != 2)
                continue;
            const QString temp = dir.filePath(QString::fromUtf8(parts.at(0)));
            const QString target = dir.filePath(QString::fromUtf8(parts.at(1)));
            if (QFileInfo::exists(temp) && !Replace(temp, target, error)) {
                error = QStringLiteral("cannot finish the last import: %1: %2").arg(QDir::toNativeSeparators(target), error);
                return false;
            }
        }
        SyncFileSystem(root);
        QFile::remove(journalPath);
    }
    // Without a journal the last import stopped before deciding anything: its temporary files go.
    for (const QString &folder : folders) {
        const QDir dir(QDir(root).filePath(NativePath(folder)));
        const QStringList names = dir.entryList({QStringLiteral("*") + TempSuffix()}, QDir::Files | QDir::Hidden);
        for (const QString &name : names)
            QFile::remove(dir.filePath(name));
    }
    return true;
}
