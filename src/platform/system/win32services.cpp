/*
 * Wraps the Win32 calls behind the system services and compiles only when _WIN32 is defined. These
 * cover identity data (computer and user name, adapter hardware addresses, disk serials), known
 * folders, shell launching, sounds, process exit, file version resources, App Paths registry
 * lookups and ANSI-compatible paths. The helpers at the top feed every call: wide() passes a
 * QString's UTF-16 buffer to the W functions, fromWide() reads results back, and Handle closes
 * device handles opened by openDrive(). Parsing of the raw disk answers goes to windowsformats, so
 * driveSerial() and storageSerial() only fetch bytes; driveSerial() falls back to storageSerial()
 * whenever its own route yields nothing.
 */
#include "platform/system/win32services.h"

#if defined(_WIN32)

#include "platform/system/windowsformats.h"

#include <QDir>
#include <QUrl>

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <knownfolders.h>
#include <ntddscsi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winioctl.h>
// clang-format on

#include <memory>
#include <vector>

namespace kervo::win32 {

namespace {

// The pointer refers into the QString's own buffer, so it is valid only while that QString lives
// unchanged; callers keep the text in a named local, as openDrive() and startProgram() do, until
// the call returns.
const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// A negative length reads up to the terminating NUL; a given length takes exactly that many
// characters, NULs included.
QString fromWide(const wchar_t *text, qsizetype length = -1)
{
    return length < 0 ? QString::fromWCharArray(text) : QString::fromWCharArray(text, length);
}

// openDrive() turns INVALID_HANDLE_VALUE into null, so a Handle is either null or a real handle,
// and `if (!h)` tests failure.
struct HandleCloser
{
    void operator()(HANDLE h) const
    {
        if (h && h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Drive 0 opens \\.\PhysicalDrive0. Sharing read and write keeps the open from failing while the
// system itself holds the disk open.
Handle openDrive(int drive, DWORD access)
{
    const QString path = QStringLiteral("\\\\.\\PhysicalDrive%1").arg(drive);
    HANDLE h = ::CreateFileW(wide(path), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    return Handle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

} // namespace

QString computerName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // In and out parameter: in it is the buffer size; after success it is the name's length
    // without the NUL, so fromWide takes exactly the name.
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size))
        return QString();
    return fromWide(name, size);
}

QString userName()
{
    // A Windows user name has at most 256 characters (UNLEN).
    wchar_t name[257] = {};
    DWORD size = 257;
    // The zero check keeps size - 1 from wrapping the unsigned DWORD.
    if (!::GetUserNameW(name, &size) || size == 0)
        return QString();
    // The size counts the terminating NUL.
    return fromWide(name, size - 1);
}

QList<QByteArray> adapterAddresses()
{
    QList<QByteArray> out;
    // Starts at 16 KiB; on ERROR_BUFFER_OVERFLOW the call writes the needed size into size, so the
    // next resize fits the list as it was then. After three overflows rc is still not NO_ERROR and
    // the result is empty.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The list may grow between the two calls: a few tries.
    for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        rc = ::GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                    reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &size);
    }
    if (rc != NO_ERROR)
        return out;
    // The adapters form a linked list through Next inside buffer, so buffer must outlive this
    // loop.
    for (auto *a = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()); a; a = a->Next) {
        if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK || a->IfType == IF_TYPE_TUNNEL)
            continue;
        // Only six-byte addresses are kept; adapters with no address or another length are
        // skipped.
        if (a->PhysicalAddressLength != 6)
            continue;
        out << QByteArray(reinterpret_cast<const char *>(a->PhysicalAddress), 6);
    }
    return out;
}

QString storageSerial(int drive)
{
    // No access rights asked: the query works for every user.
    const Handle h = openDrive(drive, 0);
    if (!h)
        return QString();
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    STORAGE_DESCRIPTOR_HEADER header{};
    DWORD got = 0;
    if (!::DeviceIoControl(h.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &header,
                           sizeof header, &got, nullptr) ||
        header.Size < sizeof(STORAGE_DEVICE_DESCRIPTOR) || header.Size > 64 * 1024)
        return QString();
    QByteArray descriptor(qsizetype(header.Size), '\0');
    if (!::DeviceIoControl(h.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                           descriptor.data(), DWORD(descriptor.size()), &got, nullptr))
        return QString();
    // Only the bytes the driver wrote are passed on, so the parser never reads the zero fill
    // beyond them.
    descriptor.truncate(qsizetype(got));
    return serialFromStorageDescriptor(descriptor);
}

QString driveSerial(int drive)
{
    // Read and write access is needed for the SMART request; when the open or the request fails,
    // or the serial comes back blank, the storage query below answers instead.
    if (const Handle h = openDrive(drive, GENERIC_READ | GENERIC_WRITE)) {
        // IDENTIFY DEVICE of the drive in the first slot of its channel (the primary master of
        // an IDE controller); the 512 answer bytes follow the output header.
        SENDCMDINPARAMS in{};
        in.cBufferSize = IDENTIFY_BUFFER_SIZE;
        in.irDriveRegs.bSectorCountReg = 1;
        in.irDriveRegs.bSectorNumberReg = 1;
        in.irDriveRegs.bDriveHeadReg = 0xA0;
        in.irDriveRegs.bCommandReg = ID_CMD;
        in.bDriveNumber = 0;
        QByteArray out(qsizetype(sizeof(SENDCMDOUTPARAMS) + IDENTIFY_BUFFER_SIZE), '\0');
        DWORD got = 0;
        if (::DeviceIoControl(h.get(), SMART_RCV_DRIVE_DATA, &in, sizeof in, out.data(),
                              DWORD(out.size()), &got, nullptr)) {
            const auto *params = reinterpret_cast<const SENDCMDOUTPARAMS *>(out.constData());
            // The answer's offset is taken from the struct layout instead of a fixed number, so
            // the 512 bytes are cut exactly where bBuffer starts.
            const qsizetype at = reinterpret_cast<const char *>(params->bBuffer) - out.constData();
            const QString serial = serialFromAtaIdentify(out.mid(at, IDENTIFY_BUFFER_SIZE));
            if (!serial.isEmpty())
                return serial;
        }
    }
    return storageSerial(drive);
}

QString knownFolder(KnownFolder folder)
{
    QString path;
    if (folder == KnownFolder::Temp) {
        wchar_t buffer[MAX_PATH + 2] = {};
        // GetTempPathW returns the length without the NUL, or the size it would need when the
        // buffer is too small; a result above MAX_PATH + 1 therefore means the path did not fit.
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
        if (n == 0 || n > MAX_PATH + 1)
            return QString();
        path = fromWide(buffer, n);
    } else {
        // The Temp case inside the switch is never reached here; it only completes the
        // enumeration.
        const KNOWNFOLDERID *id = &FOLDERID_RoamingAppData;
        switch (folder) {
        case KnownFolder::RoamingAppData:
            id = &FOLDERID_RoamingAppData;
            break;
        case KnownFolder::LocalAppData:
            id = &FOLDERID_LocalAppData;
            break;
        case KnownFolder::Desktop:
            id = &FOLDERID_Desktop;
            break;
        case KnownFolder::Downloads:
            id = &FOLDERID_Downloads;
            break;
        case KnownFolder::Temp:
            break;
        }
        PWSTR found = nullptr;
        // KF_FLAG_DONT_VERIFY returns the path even when the folder does not exist. CoTaskMemFree
        // is called in both outcomes and accepts null. On failure path stays empty and an empty
        // string is returned.
        const HRESULT hr = ::SHGetKnownFolderPath(*id, KF_FLAG_DONT_VERIFY, nullptr, &found);
        if (SUCCEEDED(hr) && found)
            path = fromWide(found);
        ::CoTaskMemFree(found);
    }
    path = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // "C:/" keeps its slash; every other folder loses the trailing one.
    if (path.size() > 3 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool openDocument(const QString &fileOrUrl)
{
    // ShellExecuteW returns an HINSTANCE only for compatibility; its value is read as an integer.
    const HINSTANCE rc =
        ::ShellExecuteW(nullptr, L"open", wide(fileOrUrl), nullptr, nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success; the others are error codes (no association among them).
    return reinterpret_cast<INT_PTR>(rc) > 32;
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    const QString file = QDir::toNativeSeparators(program);
    const QString parameters = windowsCommandLine(arguments);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // SEE_MASK_NOASYNC makes the call finish launching before it returns; SEE_MASK_FLAG_NO_UI
    // keeps the shell from showing its own error dialog, so failure shows only as false.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = wide(file);
    info.lpParameters = parameters.isEmpty() ? nullptr : wide(parameters);
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

void playSound(MessageKind kind)
{
    // MB_OK plays the default sound for a kind the switch does not name.
    UINT type = MB_OK;
    switch (kind) {
    case MessageKind::Warning:
        type = MB_ICONEXCLAMATION;
        break;
    case MessageKind::Error:
        type = MB_ICONHAND;
        break;
    case MessageKind::Information:
        type = MB_ICONASTERISK;
        break;
    case MessageKind::Confirmation:
        type = MB_ICONQUESTION;
        break;
    }
    ::MessageBeep(type);
}

void endProcess(int exitCode)
{
    ::TerminateProcess(::GetCurrentProcess(), UINT(exitCode));
    // TerminateProcess on the own process does not return; should it, ExitProcess ends it.
    ::ExitProcess(UINT(exitCode));
}

int fileVersionMajor(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    DWORD ignored = 0;
    // Every failure along the way (no version resource, unreadable data, missing fixed part)
    // yields 0.
    const DWORD size = ::GetFileVersionInfoSizeW(wide(native), &ignored);
    if (size == 0)
        return 0;
    QByteArray data(qsizetype(size), '\0');
    if (!::GetFileVersionInfoW(wide(native), 0, size, data.data()))
        return 0;
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(data.constData(), L"\\", reinterpret_cast<void **>(&info), &length) ||
        !info || length < sizeof(VS_FIXEDFILEINFO))
        return 0;
    return int(HIWORD(info->dwFileVersionMS));
}

QStringList appPaths(const QString &exeName)
{
    QStringList out;
    const QString key =
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + exeName;
    // The current user's entry comes first, then the computer's; each hive that has the default
    // value adds one entry, so the list holds zero to two paths, possibly the same one twice.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t value[MAX_PATH * 2] = {};
        // The size is in bytes; one character is held back so a value filling the buffer still
        // ends in a NUL.
        DWORD size = sizeof value - sizeof(wchar_t);
        if (::RegGetValueW(root, wide(key), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr,
                           value, &size) == ERROR_SUCCESS)
            out << fromWide(value);
    }
    return out;
}

QByteArray narrowPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    BOOL lossy = FALSE;
    // The first call only measures; -1 includes the NUL in n. WC_NO_BEST_FIT_CHARS makes
    // look-alike substitutions count as loss, so a converted path never names a different file.
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide(native), -1, nullptr, 0,
                                        nullptr, &lossy);
    if (n > 0 && !lossy) {
        QByteArray out(n, '\0');
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide(native), -1, out.data(), n,
                              nullptr, nullptr);
        // Drops the NUL that the -1 length wrote.
        out.truncate(n - 1);
        return out;
    }
    // The short name exists only for an existing file; the first call returns the needed size
    // including the NUL.
    const DWORD shortLength = ::GetShortPathNameW(wide(native), nullptr, 0);
    if (shortLength == 0)
        return QByteArray();
    std::vector<wchar_t> shortName(shortLength + 1);
    if (::GetShortPathNameW(wide(native), shortName.data(), shortLength + 1) == 0)
        return QByteArray();
    const QString shortPath = fromWide(shortName.data());
    // A short name is ASCII, unless the volume keeps no short names: then the path is lost.
    for (const QChar c : shortPath) {
        if (c.unicode() > 0x7F)
            return QByteArray();
    }
    // The text is pure ASCII at this point, so Latin-1 gives the same bytes as any ANSI code page
    // would.
    return shortPath.toLatin1();
}

} // namespace kervo::win32

#endif // _WIN32
