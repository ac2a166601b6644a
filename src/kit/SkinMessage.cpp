/*
 * Shows an information message with a localized caption and OK button, either through InfoHook
 * when it is set or as a modal message box over the skin's main window; nothing at all happens
 * while Message is unset.
 */
#include "Skin.h"

#include <QMainWindow>
#include <QMessageBox>

// The information box; tests intercept it through InfoHook.

void TSkinKit::ShowInfo(const QString &text)
{
    if (!Message)
        return;
    const QString caption = Text(QStringLiteral("MSG_CAP_INFORMATION"), QStringLiteral("Information"));
    const QString ok = Text(QStringLiteral("MSG_BTN_OK"), QStringLiteral("&OK"));
    if (InfoHook) {
        InfoHook(caption, text, ok);
        return;
    }
    // NoButton plus addButton gives the box one button, carrying the localized text; with no
    // SkinForm the box has no parent.
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton,
                    SkinForm ? SkinForm->Window.data() : nullptr);
    box.addButton(ok, QMessageBox::AcceptRole);
    box.exec();
}
