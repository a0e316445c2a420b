#pragma once

#include <QDate>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace kervo {

// Kind of a message: chooses caption, icon and system sound.
enum class MessageKind { Warning, Error, Information, Confirmation };

// Buttons of a message dialog. None is what a dialog closed without a button answers.
enum class MessageButton {
    None = 0,
    Yes = 0x1,
    No = 0x2,
    Cancel = 0x4,
    Ok = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    Help = 0x80,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// Folders the program asks the system for.
enum class KnownFolder { RoamingAppData, LocalAppData, Desktop, Downloads, Temp };

// Every effect outside the process goes through this interface: dialogs, files chosen by the
// user, opening files and addresses, starting programs, ending the process, sounds, today's date,
// waiting, and the sources of the computer's identity. The program installs the real
// implementation at start; tests install a fake that records and answers without blocking.
class SystemServices
{
public:
    virtual ~SystemServices();

    // The installed services. Aborts if none is installed.
    static SystemServices &instance();
    // Installs services (not owned) and returns the previous ones.
    static SystemServices *install(SystemServices *services);

    // A modal message dialog; answers the pressed button.
    virtual MessageButton showMessage(const QString &text, MessageKind kind, MessageButtons buttons,
                                      MessageButton defaultButton) = 0;
    // A save dialog; answers the chosen path or an empty text when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter) = 0;
    // Opens a file or an address with its associated program; false when the system has no
    // program for it or could not start one (the caller tells the user).
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program detached from this process.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    // Ends the process at once, without clean-up.
    virtual void endProcess(int exitCode) = 0;
    // The system sound of a message kind.
    virtual void playSound(MessageKind kind) = 0;
    // Today's local date.
    virtual QDate today() = 0;
    // Blocks the calling thread (waits between connection attempts).
    virtual void sleepMs(int milliseconds) = 0;

    // Identity sources. Empty texts and lists mean "not available".
    virtual QString computerName() = 0;
    virtual QString userName() = 0;
    // Addresses that a lookup of the computer's own host name returns, in order.
    virtual QStringList hostAddresses() = 0;
    // Hardware addresses of the network adapters in the system's order, as six bytes each.
    virtual QList<QByteArray> adapterAddresses() = 0;
    // Serial number of a physical disk (0 first, 1 second) from the system's device database.
    virtual QString diskSerialFromDatabase(int drive) = 0;
    // Serial number of a physical disk read from the device itself.
    virtual QString diskSerialDirect(int drive) = 0;
    // A known folder as the system names it (the desktop's name follows the user's language),
    // without trailing separator; empty text when the system has none. It need not exist.
    virtual QString knownFolder(KnownFolder folder) = 0;
};

} // namespace kervo
