#include "common/metin.h"

namespace kervo {

QString kirp(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QChar turkceBuyukHarf(QChar c)
{
    if (c == QLatin1Char('i'))
        return QChar(0x0130); // İ
    if (c == QChar(0x0131))   // ı
        return QLatin1Char('I');
    const QChar upper = c.toUpper();
    // Letters whose upper case needs more than one character (ß) stay as they are.
    return upper.isNull() ? c : upper;
}

QString turkceBuyukHarf(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = turkceBuyukHarf(c);
    return out;
}

} // namespace kervo
