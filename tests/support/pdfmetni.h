#pragma once

#include <QByteArray>
#include <QString>

namespace kervo {

// The texts a PDF of the server's reports prints, one line per text operator in the order they
// were written: the string operands of "Tj" in uncompressed content streams, their escapes
// undone and their bytes read as ISO 8859-9 (the reports' code page). Enough to find what a
// report printed; not a reader of PDFs at large.
inline QString pdfMetni(const QByteArray &pdf)
{
    QString out;
    qsizetype i = 0;
    while ((i = pdf.indexOf('(', i)) >= 0) {
        QByteArray bytes;
        qsizetype j = i + 1;
        for (; j < pdf.size() && pdf[j] != ')'; ++j) {
            if (pdf[j] != '\\') {
                bytes += pdf[j];
                continue;
            }
            ++j;
            if (j < pdf.size() && pdf[j] >= '0' && pdf[j] <= '7') {
                int value = 0;
                for (int k = 0; k < 3 && j < pdf.size() && pdf[j] >= '0' && pdf[j] <= '7'; ++k)
                    value = value * 8 + (pdf[j++] - '0');
                --j;
                bytes += char(value);
            } else if (j < pdf.size()) {
                bytes += pdf[j];
            }
        }
        if (pdf.mid(j + 1, 3) == " Tj") {
            for (const char c : bytes) {
                switch (uchar(c)) {
                case 0xD0:
                    out += QChar(u'Ğ');
                    break;
                case 0xDD:
                    out += QChar(u'İ');
                    break;
                case 0xDE:
                    out += QChar(u'Ş');
                    break;
                case 0xF0:
                    out += QChar(u'ğ');
                    break;
                case 0xFD:
                    out += QChar(u'ı');
                    break;
                case 0xFE:
                    out += QChar(u'ş');
                    break;
                default:
                    out += QChar(uchar(c));
                }
            }
            out += u'\n';
        }
        i = j + 1;
    }
    return out;
}

} // namespace kervo
