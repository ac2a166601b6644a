#pragma once
// One update of the working directory from the service gateway, shared by the download window and the
// console mode: reads the signed manifest at the update address and refuses one that does not verify
// or is older than the one applied last, downloads every file whose size or SHA-256 differs from the
// local one into a new temporary file beside its target, checks each against the manifest, and renames
// the temporaries into place only when all of them are complete and verified. Until then a cancel or
// any failure leaves the data set as it was.

#include "UpdateManifest.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class QNetworkReply;

class TDownloader : public QObject
{
    Q_OBJECT
public:
    enum class TStage { Checking, Downloading, Verifying, Installing };
    enum class TFailure { None, Cancelled, Locked, Network, Server, Refused, Verification, Local };
    struct TResult
    {
        TFailure Failure = TFailure::None;
        QString Error;         // what went wrong, for the console and the window's details
        int Total = 0;         // files the manifest lists
        int Updated = 0;       // files replaced
        int DataReplaced = 0;  // of those, the data files (not the program copies)
        qint64 Bytes = 0;      // bytes downloaded
        qint64 Ms = 0;         // time taken
        bool Ok() const { return Failure == TFailure::None; }
    };

    static constexpr qint64 MaxManifest = 64 * 1024 * 1024;
    static constexpr int IdleTimeoutMs = 30000;
    // The time of the manifest applied last, kept in the working directory.
    static const QString StateFile;

    explicit TDownloader(QObject *parent = nullptr);

    // The key manifests must be signed with; the key the program was built with unless set.
    void SetPublicKey(const QByteArray &key) { m_publicKey = key; }
    static QByteArray BuiltInPublicKey();

    // Updates the current working directory from the update address.
    TResult Run(const QUrl &address);
    // Stops a run before it installs anything; ignored once installing has begun.
    void Cancel();
    bool Running() const { return m_running; }

    // The address of one listed file: the update address with f=<path> added to its query.
    static QUrl FileUrl(const QUrl &address, const QString &path);

signals:
    void Reading(const QUrl &address);
    // Checking: index of count files compared; Downloading, Verifying: file index of count.
    void StageChanged(TDownloader::TStage stage, int index, int count, const QString &path);
    // Files to fetch of the files listed, and their bytes.
    void Planned(int fetch, int total, qint64 bytes);
    void Progress(qint64 done, qint64 total);
    // One file downloaded and verified; done is the bytes of the files so far.
    void Staged(const TUpdateEntry &entry, const QString &target, qint64 done, qint64 total);
    void Warning(const QString &text);

private:
    struct TJob
    {
        TUpdateEntry Entry;
        QString Target; // local path relative to the working directory, forward slashes
        QString Temp;
    };
    struct TStop
    {
        TFailure Failure = TFailure::None;
        QString Error;
    };

    // GETs the address and hands the body to sink in pieces; false with the failure when the answer
    // is not a complete 200 of at most limit bytes or sink refuses a piece.
    bool Fetch(const QUrl &url, qint64 limit, const std::function<bool(const QByteArray &)> &sink, TStop &stop);
    bool ReadManifest(const QUrl &address, TUpdateManifest &manifest, TStop &stop);
    bool Plan(const TUpdateManifest &manifest, QList<TJob> &jobs, TStop &stop);
    bool Stage(const QUrl &address, TJob &job, qint64 doneBefore, qint64 total, TStop &stop);
    bool Commit(QList<TJob> &jobs, TStop &stop);
    void Discard(const QList<TJob> &jobs);
    // Lets the window repaint and take a cancel click during long local work, a few times a second.
    void Pump();

    QNetworkAccessManager m_net;
    QByteArray m_publicKey;
    QPointer<QNetworkReply> m_reply;
    bool m_running = false;
    bool m_cancel = false;
    bool m_installing = false;
    qint64 m_lastPump = 0;
};
