// The picture hex decoder: any text gives bytes or none; bytes read back from their own hex.
#include "wire/resimhex.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray bytes = kervo::resimHexCoz(text);
    if (!bytes.isEmpty() && bytes.size() * 2 != text.size())
        std::abort();
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    if (kervo::resimHexCoz(kervo::resimHexYaz(raw)) != raw)
        std::abort();
    return 0;
}
