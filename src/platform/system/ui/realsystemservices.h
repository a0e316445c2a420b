#pragma once

#include "platform/system/systemservices.h"

namespace kervo {

// The services of the running program: Qt dialogs, the desktop's URL and program handling, the
// system's date, sounds, identity sources (host name, login name, network interfaces, the udev
// database and sysfs for disks) and the XDG folders. Known folders: roaming application data is
// the generic configuration folder (~/.config), local application data the generic data folder
// (~/.local/share). On Windows the same services come from the Win32 API (win32services.h):
// computer and user name, the adapters' addresses, the disks' serial numbers, known folders,
// ShellExecute for documents and programs, MessageBeep and TerminateProcess.
class RealSystemServices : public SystemServices
{
public:
    RealSystemServices();
    ~RealSystemServices() override;

    // Point size of the message dialog's font (15 unless set otherwise).
    static void setMessageFontPointSize(int pointSize);
    static int messageFontPointSize();

    // The message dialog: caption and icon by kind, Turkish button texts, centred on the screen,
    // the default button first in the tab order with the focus. A dialog closed without a button
    // (Escape, the window's close button) answers Cancel when shown, else No, else OK, else None.
    MessageButton showMessage(const QString &text, MessageKind kind, MessageButtons buttons,
                              MessageButton defaultButton) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                         const QString &filter) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    void endProcess(int exitCode) override;
    void playSound(MessageKind kind) override;
    QDate today() override;
    void sleepMs(int milliseconds) override;
    QString computerName() override;
    QString userName() override;
    QStringList hostAddresses() override;
    QList<QByteArray> adapterAddresses() override;
    QString diskSerialFromDatabase(int drive) override;
    QString diskSerialDirect(int drive) override;
    QString knownFolder(KnownFolder folder) override;
};

// Caption of a message dialog by kind: "Uyarı", "Hata", "Bilgi", "Soru".
QString messageCaption(MessageKind kind);
// Text of a message dialog button: "Evet", "Hayır", "Vazgeç", "Tamam", ...
QString messageButtonText(MessageButton button);

} // namespace kervo
