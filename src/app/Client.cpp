// The desktop client: program constants, the empty configuration tree, the window system, the main window.
#include "app/Config.h"
#include "app/Json.h"
#include "app/MV_Pub.h"
#include "forms/frmClient.h"
#include "kit/Skin.h"

#include <QApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the pair the signal handler tells the event loop through.
int SignalFd = -1;

extern "C" void OnEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalFd, &byte, 1);
}

// SIGTERM (logout, shutdown), SIGHUP (the terminal went away) and SIGINT (Ctrl+C) end the program as
// closing the main window does, with its save: the settings are written at once, then the window
// closes and every event loop ends. A second signal ends the program the usual way.
void EndOnSignals(QWidget *mainWindow)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    SignalFd = fds[0];
    auto *notifier = new QSocketNotifier(fds[1], QSocketNotifier::Read, mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [mainWindow, notifier]() {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(int(notifier->socket()), &byte, 1);
        notifier->setEnabled(false);
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            std::signal(sig, SIG_DFL);
        SaveRunSubtree(Json);
        mainWindow->close();
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &action, nullptr);
}

} // namespace
#endif

int main(int argc, char **argv)
{
    Pub.Init();
    Json.Run = JsonValue::object();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the embedded browser needs it
    QApplication app(argc, argv);
    Pub.Path.App = QCoreApplication::applicationFilePath();
    InitSkinApplication();
    int rc = 0;
    {
        TFormClient client;
#ifdef Q_OS_UNIX
        EndOnSignals(&client);
#endif
        client.show();
        rc = app.exec();
    }
    return rc;
}
