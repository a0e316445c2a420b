#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kervo::appserver {

// A printed report as a PDF (libharu): a heading repeated on every page (the distributor's name,
// the report's title, its dates and further lines), sections with a title, blocks of captions and
// values, and tables whose header repeats on each page they run over, then "Sayfa n / m" at the
// foot of every page. Text uses the standard Helvetica faces in the Turkish code page
// (ISO 8859-9), so Ç, Ğ, İ, ı, Ö, Ş and Ü print as they are; a letter outside it prints as "?".
class PdfRapor
{
public:
    enum class Yon { Dikey, Yatay }; // A4 portrait or landscape
    enum class Hiza { Sol, Sag };

    struct Sutun
    {
        QString baslik;
        double genislik; // share of the usable width; the shares of a table add up to 1
        Hiza hiza = Hiza::Sol;
    };

    // firma: the distributor's name above the title; ustBilgi: the lines under the title
    // (dates, salesperson, ...).
    PdfRapor(const QString &firma, const QString &baslik, const QStringList &ustBilgi,
             Yon yon = Yon::Dikey);
    ~PdfRapor();
    PdfRapor(const PdfRapor &) = delete;
    PdfRapor &operator=(const PdfRapor &) = delete;

    // A section title.
    void bolum(const QString &baslik);
    // Caption and value pairs, one pair a line (a value with line breaks takes several lines).
    void bilgiler(const std::vector<std::pair<QString, QString>> &satirlar);
    // A table; the last row is printed bold as the totals when toplamSatiri is set. Texts too
    // wide for their column are cut with "…".
    void tablo(const std::vector<Sutun> &sutunlar, const std::vector<QStringList> &satirlar,
               bool toplamSatiri = false);
    // A line of plain text (a note under a table, "Kayıt yok").
    void not_(const QString &metin);

    // The finished document. Throws std::runtime_error when the library reported an error.
    std::string bitir();

    int sayfaSayisi() const;

private:
    struct Ic;
    std::unique_ptr<Ic> d;
};

// Money as the reports print it: 1.234.567,89.
QString raporPara(double value);
// A day "YYYY-MM-DD" as 12.12.2026.
QString raporTarih(const QString &isoDay);

} // namespace kervo::appserver
