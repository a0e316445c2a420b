#pragma once

#include "platform/system/systemservices.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The Windows side of the system services: the Win32 calls behind RealSystemServices on Windows.
// Only the Windows build compiles and calls these.
namespace kervo::win32 {

// GetComputerNameW: the computer's NetBIOS name.
QString computerName();
// GetUserNameW: the name of the user the program runs as.
QString userName();
// GetAdaptersAddresses: six-byte hardware addresses of the network adapters that are up or down,
// in the system's order; loopback and tunnels are left out.
QList<QByteArray> adapterAddresses();
// Serial number of \\.\PhysicalDriveN as the storage stack reports it (the value Windows' own
// inventory shows), through IOCTL_STORAGE_QUERY_PROPERTY. Needs no administrator rights.
QString storageSerial(int drive);
// Serial number read from the drive itself: ATA IDENTIFY through SMART_RCV_DRIVE_DATA (needs
// administrator rights), else the storage stack's value.
QString driveSerial(int drive);
// SHGetKnownFolderPath (GetTempPathW for Temp), with forward slashes and without a trailing one.
QString knownFolder(KnownFolder folder);
// ShellExecuteW with "open": the file's or address's program. False when there is none.
bool openDocument(const QString &fileOrUrl);
// ShellExecuteExW with "open": starts a program detached. Unlike CreateProcess it also starts
// programs that ask for elevation (an installer), with the system's prompt.
bool startProgram(const QString &program, const QStringList &arguments);
// MessageBeep with the sound of the message kind.
void playSound(MessageKind kind);
// TerminateProcess on this process: at once, no DLL detach, no destructors.
[[noreturn]] void endProcess(int exitCode);
// The major part of the file version in a file's version resource (GetFileVersionInfoW); 0 when
// the file has none.
int fileVersionMajor(const QString &path);
// The default values of the "App Paths" registry entries of a program (current user, then the
// computer), as Windows' own "Run" looks a program up.
QStringList appPaths(const QString &exeName);
// A narrow path that the C runtime's fopen() opens: the path in the system's ANSI code page when
// it converts without loss, else the file's short (8.3) name; empty when neither exists.
QByteArray narrowPath(const QString &path);

} // namespace kervo::win32
