#pragma once
// Puts the files of a data set in place together. Each file is first written whole to a temporary file
// beside its target; only when every one is written are they renamed over their targets, in the order they
// were staged, after a journal that lists the renames is on disk. An error or a full disk while staging
// leaves every target as it was; a kill while renaming is finished by the next Recover, so the previous
// set stays whole or the new one becomes whole.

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
    // Renames every staged file over its target; false with Error() when a rename fails.
    bool Commit();
    // Removes the temporary files of whatever was staged and not committed.
    void Discard();
    const QString &Error() const { return m_error; }
    int Staged() const { return int(m_files.size()); }

    // Finishes the renames of a commit that was cut short and removes temporary files left by an import
    // that stopped while staging. folders: the configuration paths of the folders data files live in.
    static bool Recover(const QString &root, const QStringList &folders, QString &error);

    // The end every temporary file name has.
    static QString TempSuffix() { return QStringLiteral(".mvtmp"); }

    // For tests: stop the commit after this many renames, as a kill would (negative: never).
    int StopAfterRenames = -1;

private:
    struct TFile
    {
        QString Temp, Target; // native paths
    };
    QString JournalPath() const;
    bool Fail(const QString &text);

    QString m_root;
    std::vector<TFile> m_files;
    QString m_error;
};
