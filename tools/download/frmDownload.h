#pragma once
// The download program's window: what the update is doing (checking, downloading file i of n,
// verifying, installing), a progress bar over the bytes to fetch with the amount and the speed, a
// cancel button that leaves the data set as it was, and at the end a summary or a clear error with a
// retry button. It runs one TDownloader, the same one the console mode runs.

#include "Downloader.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QTimer>
#include <QUrl>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormDownload : public QDialog
{
    Q_OBJECT
public:
    enum class TState { Idle, Running, Done, Failed };

    explicit TFormDownload(const QUrl &address, QWidget *parent = nullptr);

    TDownloader Engine;
    QLabel *LabelStage = nullptr;   // what is being done
    QProgressBar *Gauge = nullptr;  // bytes fetched of the bytes to fetch
    QLabel *LabelAmount = nullptr;  // amount and speed
    QLabel *LabelDetail = nullptr;  // the error's details, or the address
    QPushButton *ButtonRetry = nullptr, *ButtonCancel = nullptr, *ButtonClose = nullptr;

    TState State() const { return m_state; }
    const TDownloader::TResult &Result() const { return m_result; }
    // Runs the update; the window shows its course and its end.
    void Start();

    // "12.3 MB", "512 KB", "87 B".
    static QString SizeText(qint64 bytes);
    // The headline shown for a failure.
    static QString FailureText(TDownloader::TFailure failure);

signals:
    void Finished();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void OnStage(TDownloader::TStage stage, int index, int count, const QString &path);
    void OnPlanned(int fetch, int total, qint64 bytes);
    void OnProgress(qint64 done, qint64 total);
    // The amount and the speed over the last seconds, also while nothing arrives.
    void ShowAmount();
    void ShowEnd();
    void SetButtons();

    QUrl m_address;
    TState m_state = TState::Idle;
    TDownloader::TResult m_result;
    bool m_closeAfter = false;
    int m_fetch = 0;
    QElapsedTimer m_clock;                   // since the download began
    QList<QPair<qint64, qint64>> m_samples;  // (ms, bytes) of the last seconds, for the speed
    qint64 m_lastShown = -1;
    qint64 m_done = 0, m_total = 0;
    bool m_counting = false; // bytes are being fetched
    QTimer m_tick;
};
