#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kervo {

// The data formats the Windows services read and write, kept apart from the system calls so
// that they are checked on every build.

// Serial number in a STORAGE_DEVICE_DESCRIPTOR (the answer of IOCTL_STORAGE_QUERY_PROPERTY for
// StorageDeviceProperty): the NUL-terminated text at SerialNumberOffset, trimmed. Empty text when
// the descriptor has none or the offset points outside the bytes received.
QString serialFromStorageDescriptor(const QByteArray &descriptor);

// Serial number in the 512 bytes of an ATA IDENTIFY DEVICE answer: words 10 to 19, each word's
// two bytes swapped, trimmed. Empty text when the answer is short or the field blank.
QString serialFromAtaIdentify(const QByteArray &identify);

// One argument written for a Windows command line so that the C runtime's parser gives it back
// unchanged: as it is when it has no blank, tab, newline or quote, else in quotes with the quotes
// and the backslashes before them escaped.
QString windowsArgument(const QString &argument);

// The arguments of a program joined into one Windows command line (without the program).
QString windowsCommandLine(const QStringList &arguments);

// The folders where Chrome is looked for on Windows, in order: the paths the registry's
// "App Paths" entries name (current user, then the computer), then the usual installation folders
// under Program Files (x86) and Program Files, then the user's own installation. Empty entries
// are left out; the folder texts use backslashes as given.
QStringList windowsChromeCandidates(const QStringList &appPaths, const QString &programFilesX86,
                                    const QString &programFiles, const QString &localAppData);

} // namespace kervo
