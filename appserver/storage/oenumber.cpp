#include "storage/oenumber.h"

#include <QString>

namespace kervo::appserver {

std::string foldOeNumber(std::string_view text)
{
    // Decomposed, a marked Latin letter is its base letter and the marks that follow it.
    const QString decomposed = QString::fromUtf8(text.data(), qsizetype(text.size()))
                                   .normalized(QString::NormalizationForm_KD);
    std::string folded;
    folded.reserve(size_t(decomposed.size()));
    for (const QChar c : decomposed) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            folded += char(u);
        else if (u >= u'A' && u <= u'Z')
            folded += char(u);
        else if (u >= u'a' && u <= u'z')
            folded += char(u - u'a' + 'A');
        else if (u == u'\u0131') // dotless ı
            folded += 'I';
    }
    return folded;
}

} // namespace kervo::appserver
