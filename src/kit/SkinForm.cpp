#include "Skin.h"

#include "kit/SkinStrings.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPalette>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>

// The look of the application and of its windows: palette, font and style sheet once, then each
// window's skin (the main window's status bar with its panel and gauge, centring).

// The skin's resources live in a static library: they are registered here, outside any namespace.
static void InitSkinResources()
{
    Q_INIT_RESOURCE(skin);
}

void InitSkinApplication()
{
    InitSkinResources();
    // The program speaks Chinese: month and day names (the date's calendar) and the embedded browser's
    // own pages follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Fusion with a dark palette, so that what the style sheet does not reach (the child windows'
    // title bars, dialogs) is dark too.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette p;
    p.setColor(QPalette::Window, QColor(30, 30, 30));
    p.setColor(QPalette::WindowText, QColor(221, 221, 221));
    p.setColor(QPalette::Base, QColor(25, 25, 25));
    p.setColor(QPalette::AlternateBase, QColor(25, 25, 25));
    p.setColor(QPalette::Text, QColor(221, 221, 221));
    p.setColor(QPalette::Button, QColor(51, 51, 51));
    p.setColor(QPalette::ButtonText, QColor(221, 221, 221));
    p.setColor(QPalette::Highlight, QColor(0, 0, 102));
    p.setColor(QPalette::HighlightedText, QColor(238, 238, 238));
    p.setColor(QPalette::ToolTipBase, QColor(42, 42, 42));
    p.setColor(QPalette::ToolTipText, QColor(221, 221, 221));
    p.setColor(QPalette::PlaceholderText, QColor(138, 138, 138));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(102, 102, 102));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(102, 102, 102));
    QApplication::setPalette(p);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(TSkinKit::FontHeight());
    QApplication::setFont(font);
    QFile sheet(QStringLiteral(":/skin/skin.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

TSkinForm *TSkinKit::ApplyFormSkin(QWidget *form)
{
    form->setAttribute(Qt::WA_StyledBackground);
    if (auto *main = qobject_cast<QMainWindow *>(form)) {
        // One skin record for the whole run: a main window skinned later takes it over, so no earlier
        // record is left without an owner and pointers handed out before stay valid.
        TSkinForm *skin = SkinForm ? SkinForm : new TSkinForm;
        *skin = TSkinForm();
        skin->Window = main;
        Strings.clear();
        LocalizeSkinStrings(Strings);
        static TSkinTranslator *translator = nullptr;
        if (!translator) {
            translator = new TSkinTranslator(&Strings, qApp);
            QCoreApplication::installTranslator(translator);
        }
        Message = new QObject(form);
        Message->setObjectName(QStringLiteral("SkinMessage"));

        QStatusBar *bar = main->statusBar();
        bar->setSizeGripEnabled(true);
        skin->StatusBar = bar;
        skin->Panel = new QLabel(bar);
        skin->Panel->setObjectName(QStringLiteral("StatusPanel"));
        SetSkinElement(skin->Panel, "statuspanel");
        bar->addWidget(skin->Panel, 1);
        skin->Gauge = new QProgressBar(bar);
        skin->Gauge->setObjectName(QStringLiteral("StatusGauge"));
        SetSkinElement(skin->Gauge, "statusgauge");
        skin->Gauge->setRange(0, 100);
        skin->Gauge->setValue(50);
        skin->Gauge->setTextVisible(true);
        skin->Gauge->setFixedWidth(160);
        bar->addPermanentWidget(skin->Gauge);
        skin->Gauge->hide();

        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            auto *tray = new QSystemTrayIcon(QApplication::windowIcon(), form);
            tray->setToolTip(QApplication::applicationDisplayName());
            QObject::connect(tray, &QSystemTrayIcon::activated, main, [main]() {
                main->showNormal();
                main->activateWindow();
            });
            tray->show();
        }
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = form->frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            form->move(r.topLeft());
        }
        SkinForm = skin;
        return skin;
    }
    if (form->property("mdiChild").toBool())
        return SkinForm; // opened maximised by the main window
    if (SkinForm && SkinForm->Window) {
        QRect r = form->frameGeometry();
        r.moveCenter(SkinForm->Window->frameGeometry().center());
        form->move(r.topLeft());
    }
    return SkinForm;
}
