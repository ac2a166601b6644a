// A Qt plug-in that tests load into the real Client program (QT_QPA_GENERIC_PLUGINS=mvprobe:MODE,
// QT_PLUGIN_PATH=the folder above generic/) to act as its user: it finds the windows by their object
// names and clicks what a user would click, and reports on standard output. The program knows nothing
// of it.
//
//   check    resizes the main window to 1111 x 777, opens the watched-seat list of the seat window,
//            checks its first seat and prints "checked NAME"; then waits.
//   watched  opens the same list, prints "watched NAME|NAME..." (the checked seats) and closes the
//            main window.
#include <QApplication>
#include <QGenericPlugin>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdio>

namespace {

class TProbe : public QObject
{
public:
    explicit TProbe(const QString &mode) : m_mode(mode)
    {
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this]() { Step(); });
        QTimer::singleShot(0, this, [this]() { m_timer.start(); });
    }

private:
    static QWidget *Main()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormClient") && w->isVisible())
                return w;
        return nullptr;
    }
    template <typename T> static T *Find(QWidget *in, const char *name)
    {
        T *w = in ? in->findChild<T *>(QLatin1String(name)) : nullptr;
        return w && w->isVisible() ? w : nullptr;
    }
    static void Print(const QString &line)
    {
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }

    void Step()
    {
        QWidget *main = Main();
        if (!main)
            return;
        switch (m_step) {
        case 0:
            if (m_mode == QLatin1String("check"))
                main->resize(1111, 777);
            if (auto *b = Find<QToolButton>(main, "ToolButton2")) {
                b->click();
                ++m_step;
            }
            break;
        case 1:
            if (auto *b = Find<QToolButton>(main, "ModeButton4")) {
                b->click();
                ++m_step;
            }
            break;
        case 2:
            if (auto *b = Find<QToolButton>(main, "ButtonAttention")) {
                b->click();
                ++m_step;
            }
            break;
        case 3: {
            QWidget *list = Find<QWidget>(main, "CheckListAttention");
            auto *items = list ? list->findChild<QListWidget *>() : nullptr;
            if (!items || items->count() == 0)
                break;
            ++m_step;
            if (m_mode == QLatin1String("check")) {
                items->item(0)->setCheckState(Qt::Checked);
                Print(QStringLiteral("checked ") + items->item(0)->text());
                break;
            }
            QStringList checked;
            for (int i = 0; i < items->count(); ++i)
                if (items->item(i)->checkState() == Qt::Checked)
                    checked << items->item(i)->text();
            Print(QStringLiteral("watched ") + checked.join(u'|'));
            main->close();
            break;
        }
        default:
            m_timer.stop();
            break;
        }
    }

    QString m_mode;
    QTimer m_timer;
    int m_step = 0;
};

class TProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ClientProbe.json")
public:
    QObject *create(const QString &name, const QString &spec) override
    {
        return name == QLatin1String("mvprobe") ? new TProbe(spec) : nullptr;
    }
};

} // namespace

#include "ClientProbe.moc"
