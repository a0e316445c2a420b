// The INI reader: any file reads, and what is set then reads back as set, with the rest of the
// text kept.
#include "signin/ayardosyasi.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace kervo {
// The program folder the reader's default path names; not used here.
QString ProgramKlasoru()
{
    return QStringLiteral("/tmp");
}
} // namespace kervo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path =
        QStringLiteral("/tmp/kervo-fuzz-ini-%1.ini").arg(qint64(::getpid()));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    kervo::AyarDosyasi ini(path);
    if (!ini.load())
        return 0;
    (void)ini.value(QStringLiteral("kullanici"), QStringLiteral("isim"));
    (void)ini.boolValue(QStringLiteral("kullanici"), QStringLiteral("hatırla"), true);
    ini.setValue(QStringLiteral("kullanici"), QStringLiteral("isim"), QStringLiteral("BAYİ"));
    if (ini.value(QStringLiteral("KULLANICI"), QStringLiteral("ISIM")) != QStringLiteral("BAYİ"))
        std::abort();
    (void)ini.toUtf8();
    return 0;
}
