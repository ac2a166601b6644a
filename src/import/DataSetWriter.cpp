/*
 * Stages and commits a data set's files so that after a kill either the old or the new set is
 * whole. Stage writes whole files to temporary siblings and StagePatch queues writes from an
 * offset, both appended to m_ops in call order. Commit writes the patch bytes to one patch file,
 * then a journal of rename (R) and patch (P) lines, and only then applies m_ops in order. Recover
 * replays a leftover journal and clears stray temporary files; Discard, also run by the
 * destructor, removes uncommitted temporary files.
 */
#include "DataSetWriter.h"

#include "app/FileReplace.h"
#include "app/MV_Pub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>


namespace {

const QString JournalName = QStringLiteral(".dataset.journal");
const QString PatchName = QStringLiteral(".dataset.patch");

// Cuts the file at at and writes bytes there; doing it again gives the same file.
bool Patch(const QString &target, qint64 at, const QByteArray &bytes, QString &error)
{
    QFile f(target);
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || !f.resize(at) || !f.seek(at) || f.write(bytes) != bytes.size()
        || !f.flush()) {
        error = f.errorString();
        return false;
    }
    return true;
}

} // namespace

TDataSetWriter::TDataSetWriter(QString root) : m_root(std::move(root)) {}

TDataSetWriter::~TDataSetWriter()
{
    Discard();
}

QString TDataSetWriter::DataPath(const QString &name) const
{
    return QDir(m_root).filePath(NativePath(QStringLiteral(".\\Data\\")) + name);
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
    m_ops.push_back({temp, target, 0, QByteArray()}); // listed first, so a half-written file is removed too
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()
#ifdef Q_OS_WIN
        || !SyncToDisk(f) // no call syncs a whole file system there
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

// Nothing touches the disk here: the bytes stay in memory until Commit, and an empty Temp marks
// the op as a patch.
void TDataSetWriter::StagePatch(const QString &configPath, qint64 at, const QByteArray &bytes)
{
    m_ops.push_back({QString(), QDir(m_root).filePath(NativePath(configPath)), at, bytes});
}

bool TDataSetWriter::Commit()
{
    if (m_ops.empty())
        return true;
    // The patches' bytes go to the patch file first, and their room on the disk is checked: a full disk
    // stops the commit before anything is decided.
    QByteArray patchBytes, journal;
    // The margin is 1 MiB plus each patch's size and 4096 bytes, and the check adds the patch
    // file's size. Example: one 10,000-byte patch needs 1,048,576 + 14,096 + 10,000 = 1,072,672
    // free bytes.
    qint64 room = 1 << 20;
    for (const TOp &op : m_ops) {
        if (op.Temp.isEmpty()) {
            // A P line holds the target, the offset to cut at, and the patch's offset and length
            // within the patch file; patches of 100 and 50 bytes get offsets 0 and 100.
            journal += "P\t" + QDir(m_root).relativeFilePath(op.Target).toUtf8() + '\t' + QByteArray::number(op.At) + '\t'
                + QByteArray::number(patchBytes.size()) + '\t' + QByteArray::number(op.Bytes.size()) + '\n';
            patchBytes += op.Bytes;
            room += op.Bytes.size() + 4096;
        } else {
            journal += "R\t" + QDir(m_root).relativeFilePath(op.Temp).toUtf8() + '\t'
                + QDir(m_root).relativeFilePath(op.Target).toUtf8() + '\n';
        }
    }
    QDir().mkpath(QFileInfo(DataPath(JournalName)).absolutePath());
    const QStorageInfo disk(m_root);
    if (!patchBytes.isEmpty() && disk.isValid() && disk.bytesAvailable() < room + patchBytes.size())
        return Fail(QStringLiteral("not enough free space in %1").arg(QDir::toNativeSeparators(m_root)));
    QFile p(DataPath(PatchName));
    if (!patchBytes.isEmpty()
        && (!p.open(QIODevice::WriteOnly | QIODevice::Truncate) || p.write(patchBytes) != patchBytes.size() || !p.flush())) {
        p.close();
        p.remove();
        return Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(p.fileName()), p.errorString()));
    }
    p.close();
    // The order matters: the patch file and temporary files go to disk before the journal that
    // names them.
    SyncFileSystem(m_root);
    // Once the journal is on disk the new set is decided and Recover completes it.
    QFile j(DataPath(JournalName));
    // If the journal cannot be written, it and the patch file are removed so Recover finds nothing
    // to redo; the temporary files stay in m_ops for Discard.
    if (!j.open(QIODevice::WriteOnly | QIODevice::Truncate) || j.write(journal) != journal.size() || !SyncToDisk(j)) {
        j.close();
        j.remove();
        p.remove();
        return Fail(QStringLiteral("cannot write the journal %1: %2").arg(QDir::toNativeSeparators(j.fileName()), j.errorString()));
    }
    j.close();
    int applied = 0;
    for (TOp &op : m_ops) {
        if (StopAfterRenames >= 0 && applied == StopAfterRenames) {
            m_ops.clear(); // as after a kill: the temporary files, the patch file and the journal stay
            return Fail(QStringLiteral("stopped after %1 renames and patches").arg(applied));
        }
        QString error;
        const bool ok = op.Temp.isEmpty() ? Patch(op.Target, op.At, op.Bytes, error) : ReplaceFile(op.Temp, op.Target, error);
        if (!ok)
            return Fail(QStringLiteral("cannot replace %1: %2; run the import again to finish").arg(QDir::toNativeSeparators(op.Target), error));
        // An applied rename's Temp is cleared so Discard does not try to remove it.
        op.Temp.clear();
        ++applied;
    }
    m_ops.clear();
    SyncFileSystem(m_root);
    QFile::remove(DataPath(JournalName));
    QFile::remove(DataPath(PatchName));
    return true;
}

void TDataSetWriter::Discard()
{
    for (const TOp &op : m_ops)
        if (!op.Temp.isEmpty())
            QFile::remove(op.Temp);
    m_ops.clear();
}

// The journal is replayed line by line in its order; each step can be redone, so a Recover cut
// short can simply run again.
bool TDataSetWriter::Recover(const QString &root, const QStringList &folders, QString &error)
{
    const TDataSetWriter probe(root);
    QFile j(probe.DataPath(JournalName));
    if (j.exists()) {
        QFile p(probe.DataPath(PatchName));
        if (!j.open(QIODevice::ReadOnly) || (p.exists() && !p.open(QIODevice::ReadOnly))) {
            error = QStringLiteral("cannot read the journal %1").arg(QDir::toNativeSeparators(j.fileName()));
            return false;
        }
        const QList<QByteArray> lines = j.readAll().split('\n');
        const QByteArray patchBytes = p.isOpen() ? p.readAll() : QByteArray();
        j.close();
        p.close();
        const QDir dir(root);
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.split('\t');
            bool ok = true;
            // A missing temporary file means that rename was already done, so it is skipped.
            if (f.size() == 3 && f.at(0) == "R") {
                const QString temp = dir.filePath(QString::fromUtf8(f.at(1)));
                if (QFileInfo::exists(temp))
                    ok = ReplaceFile(temp, dir.filePath(QString::fromUtf8(f.at(2))), error);
            } else if (f.size() == 5 && f.at(0) == "P") {
                // A P line whose slice falls outside the patch file is refused rather than read;
                // lines of neither shape, such as the empty one after the last newline, are passed
                // over.
                const qint64 from = f.at(3).toLongLong(), len = f.at(4).toLongLong();
                ok = from >= 0 && len >= 0 && from + len <= patchBytes.size()
                    && Patch(dir.filePath(QString::fromUtf8(f.at(1))), f.at(2).toLongLong(), patchBytes.mid(from, len), error);
            }
            if (!ok) {
                error = QStringLiteral("cannot finish the last import at %1: %2").arg(QString::fromUtf8(f.value(1)), error);
                return false;
            }
        }
        SyncFileSystem(root);
        j.remove();
        p.remove();
    }
    // Without a journal the last import stopped before deciding anything: its temporary files go.
    for (const QString &folder : folders) {
        const QDir dir(QDir(root).filePath(NativePath(folder)));
        // Hidden files are listed too, and only names ending in TempSuffix are removed.
        const QStringList names = dir.entryList({QStringLiteral("*") + TempSuffix()}, QDir::Files | QDir::Hidden);
        for (const QString &name : names)
            QFile::remove(dir.filePath(name));
    }
    // A patch file with no journal is left from a Commit stopped before its journal was written.
    QFile::remove(probe.DataPath(PatchName));
    return true;
}
