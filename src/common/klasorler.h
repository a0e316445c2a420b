#pragma once

#include <QString>

namespace kervo {

// Name of the program's own folder under the user's roaming application data.
inline const QString kProgramKlasorAdi = QStringLiteral("ikervo");

// The program's folder (roaming application data + "ikervo"), created when missing. It holds the
// login settings file. When the system names no roaming folder the bare relative "ikervo" is
// answered rather than a folder at the root of the file system.
QString ProgramKlasoru();

// The user's local (non-roaming) application data folder, without trailing separator.
QString YerelVeriKlasoru();

} // namespace kervo
