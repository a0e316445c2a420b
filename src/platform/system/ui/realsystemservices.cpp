/*
 * Real SystemServices. Message dialogs are built on QMessageBox with fixed captions and button
 * texts. The other effects go to win32 helpers on Windows; elsewhere they go to Qt, POSIX calls,
 * xdg-mime and the sysfs/udev disk readers. One table maps MessageButton flags to Qt standard
 * buttons: it is used both to add buttons and to map the clicked one back. The message font size
 * is shared process-wide through an atomic.
 */
#include "platform/system/ui/realsystemservices.h"

#include "platform/system/diskidentity.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHostInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QNetworkInterface>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#if defined(Q_OS_WIN)
#include "platform/system/win32services.h"
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace kervo {

namespace {

// Point size for message dialogs; each showMessage reads it, so a change applies from the next
// dialog on.
std::atomic<int> g_messageFontPointSize{15};

struct ButtonMap
{
    MessageButton ours;
    QMessageBox::StandardButton qt;
};

// The order in which buttons are added; the dialog's button box then lays them out by role.
constexpr ButtonMap kButtons[] = {
    {MessageButton::Yes, QMessageBox::Yes},       {MessageButton::No, QMessageBox::No},
    {MessageButton::Ok, QMessageBox::Ok},         {MessageButton::Cancel, QMessageBox::Cancel},
    {MessageButton::Abort, QMessageBox::Abort},   {MessageButton::Retry, QMessageBox::Retry},
    {MessageButton::Ignore, QMessageBox::Ignore}, {MessageButton::Help, QMessageBox::Help},
};

// Centres itself on the screen after the base class has settled its size, and hands the focus
// to the default button, which leads the tab order.
class MessageDialog : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    // Button that receives focus once shown; showMessage sets it, and null leaves focus to Qt.
    QPushButton *leading = nullptr;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base showEvent runs first so the dialog's final size is known. The dialog is then
        // placed so its centre meets the centre of the available area, on its own screen or on the
        // primary one when it has none.
        QMessageBox::showEvent(event);
        if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        if (leading)
            leading->setFocus(Qt::OtherFocusReason);
    }
};

// Error maps to Critical and Confirmation to Question; an out-of-range kind gets no icon.
QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// Fixed caption for each kind, used as the dialog's window title; empty for an out-of-range value.
QString messageCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Uyarı");
    case MessageKind::Error:
        return QStringLiteral("Hata");
    case MessageKind::Information:
        return QStringLiteral("Bilgi");
    case MessageKind::Confirmation:
        return QStringLiteral("Soru");
    }
    return QString();
}

// None and out-of-range values have no text; showMessage never asks for None, since kButtons does
// not hold it.
QString messageButtonText(MessageButton button)
{
    switch (button) {
    case MessageButton::Yes:
        return QStringLiteral("Evet");
    case MessageButton::No:
        return QStringLiteral("Hayır");
    case MessageButton::Cancel:
        return QStringLiteral("Vazgeç");
    case MessageButton::Ok:
        return QStringLiteral("Tamam");
    case MessageButton::Abort:
        return QStringLiteral("İptal");
    case MessageButton::Retry:
        return QStringLiteral("Tekrar");
    case MessageButton::Ignore:
        return QStringLiteral("Atla");
    case MessageButton::Help:
        return QStringLiteral("Yardım");
    case MessageButton::None:
        break;
    }
    return QString();
}

RealSystemServices::RealSystemServices() = default;
RealSystemServices::~RealSystemServices() = default;

void RealSystemServices::setMessageFontPointSize(int pointSize)
{
    g_messageFontPointSize = pointSize;
}

int RealSystemServices::messageFontPointSize()
{
    return g_messageFontPointSize;
}

MessageButton RealSystemServices::showMessage(const QString &text, MessageKind kind,
                                              MessageButtons buttons, MessageButton defaultButton)
{
    MessageDialog box(iconOf(kind), messageCaption(kind), text, QMessageBox::NoButton);
    // Texts (a server's among them) show as they are: "<b>" is no markup here.
    box.setTextFormat(Qt::PlainText);
    // ApplicationModal blocks input to every other window of the program until exec returns.
    box.setWindowModality(Qt::ApplicationModal);
    QFont font = box.font();
    font.setPointSize(g_messageFontPointSize);
    box.setFont(font);

    // An empty set would leave no way to answer, so Ok is shown instead.
    if (!buttons)
        buttons = MessageButton::Ok;
    QList<QPushButton *> order;
    QPushButton *leading = nullptr;
    // Buttons are added in kButtons order. The default one is held apart so it can lead the tab
    // order, and the rest keep table order. Example: Yes|No with default No adds Yes, then No,
    // giving leading No and order [No, Yes], so Tab moves from No to Yes.
    for (const ButtonMap &b : kButtons) {
        if (!buttons.testFlag(b.ours))
            continue;
        QPushButton *button = box.addButton(b.qt);
        button->setText(messageButtonText(b.ours));
        if (b.ours == defaultButton)
            leading = button;
        else
            order << button;
    }
    // When defaultButton is not among the shown buttons, the first one added becomes the default
    // and leads.
    if (!leading && !order.isEmpty())
        leading = order.takeFirst();
    order.prepend(leading);
    box.setDefaultButton(leading);
    box.leading = leading;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Escape presses Cancel when it is shown, else No, else Ok; with none of these, Qt's own
    // choice applies.
    if (buttons.testFlag(MessageButton::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.testFlag(MessageButton::No))
        box.setEscapeButton(QMessageBox::No);
    else if (buttons.testFlag(MessageButton::Ok))
        box.setEscapeButton(QMessageBox::Ok);

    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // A dialog closed without any clicked button answers None.
    if (!clicked)
        return MessageButton::None;
    // The clicked button is mapped back through the same table that added it.
    const QMessageBox::StandardButton pressed = box.standardButton(clicked);
    for (const ButtonMap &b : kButtons) {
        if (b.qt == pressed)
            return b.ours;
    }
    return MessageButton::None;
}

QString RealSystemServices::saveFileName(QWidget *parent, const QString &caption,
                                         const QString &directory, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

#if !defined(Q_OS_WIN)
namespace {

// Whether the desktop has a program for the address: its default application for the file's
// type or the address's scheme, as xdg-mime answers. Without xdg-mime nothing is known, and Qt's
// own attempt decides.
bool hasHandler(const QUrl &url)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without xdg-mime no handler can be asked about, so true lets QDesktopServices decide.
    if (xdgMime.isEmpty())
        return true;
    // Local files are looked up by MIME type and other addresses by scheme; for an https address
    // the query is x-scheme-handler/https.
    const QString type = url.isLocalFile()
                             ? QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name()
                             : QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    // A query running past five seconds is killed and counted as having a handler, so a hung
    // xdg-mime cannot hold up opening for long.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

#endif

#if defined(Q_OS_WIN)

bool RealSystemServices::openUrl(const QUrl &url)
{
    // Invalid addresses fail before reaching the system. Local files go as native paths, other
    // addresses fully encoded.
    if (!url.isValid())
        return false;
    return win32::openDocument(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile())
                                                 : url.toString(QUrl::FullyEncoded));
}

bool RealSystemServices::startProgram(const QString &program, const QStringList &arguments)
{
    return win32::startProgram(program, arguments);
}

void RealSystemServices::endProcess(int exitCode)
{
    win32::endProcess(exitCode);
}

void RealSystemServices::playSound(MessageKind kind)
{
    win32::playSound(kind);
}

#else

bool RealSystemServices::openUrl(const QUrl &url)
{
    // A missing handler answers false here, so the caller can tell the user instead of depending
    // on what QDesktopServices reports.
    if (!url.isValid() || !hasHandler(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool RealSystemServices::startProgram(const QString &program, const QStringList &arguments)
{
    // The started program runs detached: it can outlive this process, and its exit is not tracked.
    return QProcess::startDetached(program, arguments);
}

void RealSystemServices::endProcess(int exitCode)
{
    // At once, as the program promises: no destructors, no event loop, no notice to anyone.
    ::_exit(exitCode);
}

void RealSystemServices::playSound(MessageKind)
{
    // The desktop offers one alert sound; every kind uses it.
    QApplication::beep();
}

#endif

QDate RealSystemServices::today()
{
    return QDate::currentDate();
}

void RealSystemServices::sleepMs(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

#if defined(Q_OS_WIN)

QString RealSystemServices::computerName()
{
    return win32::computerName();
}

QString RealSystemServices::userName()
{
    return win32::userName();
}

#else

QString RealSystemServices::computerName()
{
    return QSysInfo::machineHostName();
}

QString RealSystemServices::userName()
{
    // The effective user's account comes first; USER, then LOGNAME, only when the password
    // database has no name.
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

#endif

QStringList RealSystemServices::hostAddresses()
{
    QStringList out;
    // A blocking lookup of the local host name. Addresses keep the resolver's order, and a failed
    // lookup yields an empty list.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &address : info.addresses())
        out << address.toString();
    return out;
}

#if defined(Q_OS_WIN)

QList<QByteArray> RealSystemServices::adapterAddresses()
{
    return win32::adapterAddresses();
}

QString RealSystemServices::diskSerialFromDatabase(int drive)
{
    return win32::storageSerial(drive);
}

QString RealSystemServices::diskSerialDirect(int drive)
{
    return win32::driveSerial(drive);
}

QString RealSystemServices::knownFolder(KnownFolder folder)
{
    return win32::knownFolder(folder);
}

#else

QList<QByteArray> RealSystemServices::adapterAddresses()
{
    QList<QByteArray> out;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // Tunnels and other interfaces without a six-byte hardware address are no LAN adapters.
        const QStringList parts = iface.hardwareAddress().split(QLatin1Char(':'));
        // Each of the six colon-separated parts is parsed as hex, and the adapter is dropped if
        // any part fails. For 00:1A:2B:3C:4D:5E the result is the six bytes 0x00 0x1A 0x2B 0x3C
        // 0x4D 0x5E.
        if (parts.size() != 6)
            continue;
        QByteArray bytes;
        bool ok = true;
        for (const QString &part : parts) {
            bool partOk = false;
            bytes.append(char(part.toUInt(&partOk, 16)));
            ok = ok && partOk;
        }
        if (ok)
            out << bytes;
    }
    return out;
}

QString RealSystemServices::diskSerialFromDatabase(int drive)
{
    return diskSerialFromUdev(drive);
}

QString RealSystemServices::diskSerialDirect(int drive)
{
    return diskSerialFromDevice(drive);
}

QString RealSystemServices::knownFolder(KnownFolder folder)
{
    // Temp is the starting value, so even an out-of-range folder maps to some location.
    QStandardPaths::StandardLocation location = QStandardPaths::TempLocation;
    switch (folder) {
    case KnownFolder::RoamingAppData:
        location = QStandardPaths::GenericConfigLocation;
        break;
    case KnownFolder::LocalAppData:
        location = QStandardPaths::GenericDataLocation;
        break;
    case KnownFolder::Desktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case KnownFolder::Downloads:
        location = QStandardPaths::DownloadLocation;
        break;
    case KnownFolder::Temp:
        location = QStandardPaths::TempLocation;
        break;
    }
    // A trailing separator is dropped except on the root itself, so / stays /; an empty writable
    // location stays empty.
    QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

#endif

} // namespace kervo
