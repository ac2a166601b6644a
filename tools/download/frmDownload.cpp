/*
 * The dialog for one update run. The constructor builds the skinned panels, labels, progress gauge
 * and buttons, and wires the engine's stage, plan and progress signals to the window. Start resets
 * the shown state and queues Engine.Run for the event loop; when Run returns, the result is stored
 * and ShowEnd writes the summary. While bytes are being fetched, a 250 ms timer calls ShowAmount
 * so the speed keeps updating between progress signals. m_state decides the buttons, and
 * m_closeAfter delays a close or Escape until the cancelled run has returned.
 */
#include "frmDownload.h"

#include "kit/Skin.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Rounds to the nearest second. For example, 1499 ms gives "1 秒", and 59 500 ms rounds to 60 s,
// which gives "1 分 0 秒".
QString Duration(qint64 ms)
{
    const qint64 s = (ms + 500) / 1000;
    if (s < 60)
        return QStringLiteral("%1 秒").arg(s);
    return QStringLiteral("%1 分 %2 秒").arg(s / 60).arg(s % 60);
}

} // namespace

TFormDownload::TFormDownload(const QUrl &address, QWidget *parent) : QDialog(parent), m_address(address)
{
    setObjectName(QStringLiteral("FormDownload"));
    setWindowTitle(QStringLiteral("数据更新 - Morvane"));
    setWindowIcon(QIcon(QStringLiteral(":/skin/Data.svg")));
    setFixedSize(520, 236);
    SkinKit.ApplyFormSkin(this);

    QFrame *buttons = SkinKit.CreatePanel(this, TAlign::Bottom);
    buttons->setContentsMargins(12, 6, 12, 12);
    TAlignLayout::Of(buttons)->setSpacing(8);
    ButtonClose = SkinKit.CreateButton(buttons, QStringLiteral("关闭"), TAlign::Right);
    ButtonCancel = SkinKit.CreateButton(buttons, QStringLiteral("取消"), TAlign::Right);
    ButtonRetry = SkinKit.CreateButton(buttons, QStringLiteral("重试"), TAlign::Right);
    for (QPushButton *b : {ButtonClose, ButtonCancel, ButtonRetry})
        b->setFixedWidth(76);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonRetry->setObjectName(QStringLiteral("ButtonRetry"));

    QFrame *body = SkinKit.CreatePanel(this, TAlign::Client);
    body->setContentsMargins(16, 14, 16, 0);
    QLabel *caption = SkinKit.CreateLabel(body, QStringLiteral("数据更新"), TAlign::Top, 0, 0, 28);
    caption->setObjectName(QStringLiteral("DownloadCaption"));
    caption->setStyleSheet(QStringLiteral("color: #dddd00; font-size: 16px;"));
    LabelStage = SkinKit.CreateLabel(body, QString(), TAlign::Top, 0, 0, 24);
    LabelStage->setObjectName(QStringLiteral("LabelStage"));
    Gauge = new QProgressBar;
    Gauge->setObjectName(QStringLiteral("DownloadGauge"));
    SetSkinElement(Gauge, "statusgauge");
    // The gauge counts in thousandths, so byte totals of any size fit its int range.
    Gauge->setRange(0, 1000);
    Gauge->setTextVisible(false);
    SkinKit.PlaceControl(Gauge, body, TAlign::Top, 0, 0, 0, 14);
    LabelAmount = SkinKit.CreateLabel(body, QString(), TAlign::Top, 0, 0, 24);
    LabelAmount->setObjectName(QStringLiteral("LabelAmount"));
    LabelDetail = SkinKit.CreateLabel(body, QString(), TAlign::Client, 0, 0, 0);
    LabelDetail->setObjectName(QStringLiteral("LabelDetail"));
    LabelDetail->setWordWrap(true);
    LabelDetail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelDetail->setStyleSheet(QStringLiteral("color: #8a8a8a;"));

    // Start ignores a click while a run is still going.
    connect(ButtonRetry, &QPushButton::clicked, this, &TFormDownload::Start);
    // Cancel only asks the engine to stop. The end of the run is still reported by Run returning
    // in Start's queued lambda.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        Engine.Cancel();
        LabelStage->setText(QStringLiteral("正在取消……"));
    });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
    connect(&Engine, &TDownloader::StageChanged, this, &TFormDownload::OnStage);
    connect(&Engine, &TDownloader::Planned, this, &TFormDownload::OnPlanned);
    connect(&Engine, &TDownloader::Progress, this, &TFormDownload::OnProgress);
    // The timer is only started by OnPlanned when there is something to fetch, and it is stopped
    // when the run ends.
    m_tick.setInterval(250);
    connect(&m_tick, &QTimer::timeout, this, &TFormDownload::ShowAmount);
    // In the Idle state this shows only the Close button.
    SetButtons();
}

// Uses binary units. For example, 1536 gives "1.5 KB" (one decimal below 10 KB), 524 288 gives
// "512 KB", and 12 900 000 gives "12.3 MB".
QString TFormDownload::SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', bytes < 10 * 1024 ? 1 : 0);
    if (bytes < qint64(1024) * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / (1024.0 * 1024.0 * 1024.0), 0, 'f', 2);
}

QString TFormDownload::FailureText(TDownloader::TFailure failure)
{
    using F = TDownloader::TFailure;
    switch (failure) {
    case F::None: return QString();
    case F::Cancelled: return QStringLiteral("已取消。");
    case F::Locked: return QStringLiteral("数据目录已被另一个更新锁定，请等它结束后重试。");
    case F::Network: return QStringLiteral("无法连接更新服务器，或连接中断。");
    case F::Server: return QStringLiteral("更新服务器返回了错误。");
    case F::Refused: return QStringLiteral("更新清单未通过校验（未签名、被篡改或比已应用的旧），已拒绝。");
    case F::Verification: return QStringLiteral("文件校验失败。");
    case F::Local: return QStringLiteral("无法写入本地文件。");
    }
    // This is reached only for a value outside the listed enumerators.
    return QString();
}

// Clears everything a previous run left, so Retry starts from a blank window.
void TFormDownload::Start()
{
    if (Engine.Running())
        return;
    m_state = TState::Running;
    m_result = TDownloader::TResult();
    m_fetch = 0;
    m_samples.clear();
    m_lastShown = -1;
    m_done = m_total = 0;
    m_counting = false;
    // A range of 0..0 makes the bar show a busy animation.
    Gauge->setRange(0, 0); // busy until the amount is known
    LabelStage->setText(QStringLiteral("正在连接更新服务器……"));
    LabelAmount->clear();
    LabelDetail->setText(m_address.toDisplayString(QUrl::RemoveUserInfo));
    SetButtons();
    // The window is shown before the run begins; the run keeps it responsive while it waits.
    QTimer::singleShot(0, this, [this] {
        // Run returns only when the update has ended. The result is stored before m_state and
        // ShowEnd read it.
        m_result = Engine.Run(m_address);
        m_tick.stop();
        m_counting = false;
        m_state = m_result.Ok() ? TState::Done : TState::Failed;
        ShowEnd();
        emit Finished();
        // Set when the user closed the window mid-run. Closing now passes through closeEvent
        // again, and this time the engine is no longer running.
        if (m_closeAfter)
            close();
    });
}

void TFormDownload::OnStage(TDownloader::TStage stage, int index, int count, const QString &path)
{
    using S = TDownloader::TStage;
    switch (stage) {
    // A count of 0 leaves the busy animation. Otherwise the gauge counts files until OnPlanned
    // switches it back to 0..1000.
    case S::Checking:
        if (count > 0) {
            LabelStage->setText(QStringLiteral("正在检查本地文件 %1 / %2").arg(index).arg(count));
            Gauge->setRange(0, count);
            Gauge->setValue(index);
        }
        break;
    case S::Downloading:
        LabelStage->setText(QStringLiteral("正在下载第 %1 / %2 个文件：%3").arg(index).arg(count).arg(path));
        break;
    case S::Verifying:
        LabelStage->setText(QStringLiteral("正在校验第 %1 / %2 个文件：%3").arg(index).arg(count).arg(path));
        break;
    case S::Installing:
        LabelStage->setText(QStringLiteral("正在安装 %1 个文件……").arg(count));
        break;
    }
}

// With nothing to fetch, counting never starts, so ShowAmount stays silent and ShowEnd writes the
// texts. Otherwise the call to OnProgress(0, bytes) shows "0 B / total" at once.
void TFormDownload::OnPlanned(int fetch, int total, qint64 bytes)
{
    m_fetch = fetch;
    Gauge->setRange(0, 1000);
    Gauge->setValue(0);
    if (fetch == 0)
        return;
    LabelDetail->setText(QStringLiteral("共 %1 个文件，需更新 %2 个，%3").arg(total).arg(fetch).arg(SizeText(bytes)));
    m_clock.start();
    m_counting = true;
    m_tick.start();
    OnProgress(0, bytes);
}

void TFormDownload::OnProgress(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    // The product is computed in qint64, so it cannot overflow for large files. For example, 3 MB
    // done of 4 MB gives 750.
    Gauge->setValue(total > 0 ? int(done * 1000 / total) : 0);
    // The texts change a few times a second, not at every piece that arrives.
    if (m_lastShown < 0 || m_clock.elapsed() - m_lastShown >= 200 || done >= total)
        ShowAmount();
}

void TFormDownload::ShowAmount()
{
    if (!m_counting)
        return;
    const qint64 now = m_clock.elapsed();
    m_samples.append({now, m_done});
    // Samples older than 3 s are dropped, but two are always kept so there is a span to measure
    // over.
    while (m_samples.size() > 2 && now - m_samples.first().first > 3000)
        m_samples.removeFirst();
    m_lastShown = now;
    const qint64 span = now - m_samples.first().first;
    const qint64 moved = m_done - m_samples.first().second;
    // For example, a first sample of 0 bytes at 0 ms and a last of 1 048 576 bytes at 2000 ms give
    // 524 288 B/s, shown as "512 KB/s". A zero span (one sample) shows a dash.
    const QString speed = span > 0 ? SizeText(moved * 1000 / span) + QStringLiteral("/s") : QStringLiteral("—");
    LabelAmount->setText(QStringLiteral("%1 / %2    %3").arg(SizeText(m_done), SizeText(m_total), speed));
}

void TFormDownload::ShowEnd()
{
    using F = TDownloader::TFailure;
    Gauge->setRange(0, 1000);
    if (m_result.Ok()) {
        Gauge->setValue(1000);
        if (m_result.Updated == 0) {
            LabelStage->setText(QStringLiteral("数据已是最新，无需更新。"));
            LabelAmount->setText(QStringLiteral("已检查 %1 个文件，用时 %2").arg(m_result.Total).arg(Duration(m_result.Ms)));
        } else {
            LabelStage->setText(QStringLiteral("更新完成：更新了 %1 个文件。").arg(m_result.Updated));
            LabelAmount->setText(QStringLiteral("共 %1，用时 %2").arg(SizeText(m_result.Bytes), Duration(m_result.Ms)));
        }
        // The restart hint appears only when data files were replaced.
        LabelDetail->setText(m_result.DataReplaced > 0 ? QStringLiteral("客户端若正在运行，新数据在它重新启动后生效。")
                                                       : QString());
    } else {
        // Any failure other than Local is reported as leaving the data unchanged. A Local failure
        // says so only when the engine's error text ends with "nothing was changed".
        const bool unchanged = m_result.Failure != F::Local || m_result.Error.endsWith(QStringLiteral("nothing was changed"));
        LabelStage->setText(FailureText(m_result.Failure)
                            + (unchanged ? QStringLiteral("数据未作任何改动。") : QString()));
        LabelAmount->clear();
        // A cancel shows no detail, because the headline already says it.
        LabelDetail->setText(m_result.Failure == F::Cancelled ? QString() : m_result.Error);
        Gauge->setValue(0);
    }
    SetButtons();
}

void TFormDownload::SetButtons()
{
    const bool running = m_state == TState::Running;
    ButtonCancel->setVisible(running);
    ButtonRetry->setVisible(m_state == TState::Failed);
    ButtonClose->setVisible(!running);
    (running ? ButtonCancel : m_state == TState::Failed ? ButtonRetry : ButtonClose)->setDefault(true);
}

void TFormDownload::closeEvent(QCloseEvent *e)
{
    // A window closed while its update runs cancels it first and closes when the run has ended.
    if (Engine.Running()) {
        m_closeAfter = true;
        Engine.Cancel();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape comes here rather than through closeEvent, so it needs the same cancel-then-close
// handling.
void TFormDownload::reject()
{
    if (Engine.Running()) {
        m_closeAfter = true;
        Engine.Cancel();
        return;
    }
    QDialog::reject();
}
