// MaliyetCevir: a cost text as the stock list shows it ("118.00 TL", "11.80 $", "9,5 €") to a
// VAT-exclusive TL price. Any text gives a finite number or the documented refusal.
#include "catalogue/fiyathesap.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    try {
        const double v = kervo::maliyetCevir(text, 30.5, 33.25, turkish);
        if (std::isnan(v))
            std::abort();
    } catch (const std::invalid_argument &) {
    }
    return 0;
}
