#pragma once
// Puts the files of a data set in place together. A file is either written whole to a temporary file beside
// its target, to be renamed over it, or, when it only changes from some offset on (a bar file that grows by
// the new days' bars), patched in place from that offset. Nothing is touched until every file is staged and
// a journal listing the renames and patches (with the patches' bytes) is on disk; then they are applied in
// the order staged. An error or a full disk while staging leaves every target as it was; a kill while
// applying is finished by the next Recover, which redoes the journal: the previous set stays whole or the new
// one becomes whole.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TDataSetWriter
{
public:
    // root: the working folder that the configuration paths are relative to.
    explicit TDataSetWriter(QString root);
    ~TDataSetWriter();
    TDataSetWriter(const TDataSetWriter &) = delete;
    TDataSetWriter &operator=(const TDataSetWriter &) = delete;

    // Writes bytes to the temporary file of the target (a configuration path such as ".\Data\lhb.dat").
    bool Stage(const QString &configPath, const QByteArray &bytes);
    // The target's bytes from offset at on are to become bytes (the file is cut at at first). Patching a
    // file in place spares freeing and allocating the whole file, which on some disks costs far more.
    void StagePatch(const QString &configPath, qint64 at, const QByteArray &bytes);
    // Applies every staged file; false with Error() when it cannot.
    bool Commit();
    // Removes the temporary files of whatever was staged and not committed.
    void Discard();
    const QString &Error() const { return m_error; }
    int Staged() const { return int(m_ops.size()); }

    // Finishes a commit that was cut short and removes temporary files left by an import that stopped while
    // staging. folders: the configuration paths of the folders data files live in.
    static bool Recover(const QString &root, const QStringList &folders, QString &error);

    // The end every temporary file name has.
    static QString TempSuffix() { return QStringLiteral(".mvtmp"); }

    // For tests: stop the commit after this many renames and patches, as a kill would (negative: never).
    int StopAfterRenames = -1;

private:
    struct TOp
    {
        QString Temp, Target; // native paths; no Temp for a patch
        qint64 At = 0;        // a patch: where the file is cut and its new bytes go
        QByteArray Bytes;     // a patch's new bytes
    };
    QString DataPath(const QString &name) const;
    bool Fail(const QString &text);

    QString m_root;
    std::vector<TOp> m_ops;
    QString m_error;
};
