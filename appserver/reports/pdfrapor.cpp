/*
 * Builds a paginated PDF report in memory with libharu and returns it as bytes. The constructor
 * creates the document, loads the two Helvetica faces in the ISO 8859-9 encoding and opens the
 * first page. bolum, bilgiler, tablo and not_ then draw downward from the shared cursor Ic::y, and
 * Ic::yerAc starts a new page with the repeated heading when the next block would go below
 * kAltSinir. Every page is kept in Ic::sayfalar so that bitir can stamp "Sayfa n / m" once the
 * total is known, then save the document and read it out. hataKaydet records library errors into
 * Ic::hata, and bitir turns them into exceptions.
 */
#include "reports/pdfrapor.h"

#include "calls/servertime.h"

#include <QDate>
#include <QLocale>

#include <hpdf.h>

#include <stdexcept>

namespace kervo::appserver {

namespace {

// Margin on every side, in PDF points; the usable width is the page width less twice this.
constexpr float kKenar = 36;
constexpr float kSatir = 13;     // height of a table or caption line
constexpr float kYaziBoyu = 8.5; // size of body text
constexpr float kAltSinir = 50;  // lowest line above the foot

// Latin-5 (ISO 8859-9) is Latin-1 with Ğ İ Ş ğ ı ş in the places of Ð Ý Þ ð ý þ.
std::string latin5(const QString &text)
{
    std::string out;
    // Usually one byte per character; only "…" grows to three.
    out.reserve(size_t(text.size()));
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'Ğ':
            out += char(0xD0);
            break;
        case u'İ':
            out += char(0xDD);
            break;
        case u'Ş':
            out += char(0xDE);
            break;
        case u'ğ':
            out += char(0xF0);
            break;
        case u'ı':
            out += char(0xFD);
            break;
        case u'ş':
            out += char(0xFE);
            break;
        // The ellipsis has no place in the code page, so it becomes three dots, and sigdir
        // therefore measures its widths with three dots too.
        case u'…':
            out += "...";
            break;
        // Unicode Ð Ý Þ ð ý þ would otherwise pass through as the very bytes that now mean Ğ İ Ş ğ
        // ı ş, so they print as "?" instead of a wrong letter.
        case 0xD0:
        case 0xDD:
        case 0xDE:
        case 0xF0:
        case 0xFD:
        case 0xFE:
            out += '?';
            break;
        default:
            // Tabs and line breaks become blanks because TextOut draws a single line. C0 and C1
            // controls and anything above U+00FF become "?". The rest of Latin-1 keeps its own
            // byte, e.g. "ö" (U+00F6) becomes 0xF6.
            if (c == u'\t' || c == u'\r' || c == u'\n')
                out += ' ';
            else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0xFF)
                out += '?';
            else
                out += char(c);
        }
    }
    return out;
}

// libharu's error handler; veri is the Ic::hata pair that the constructor registers with HPDF_New.
void hataKaydet(HPDF_STATUS hata, HPDF_STATUS ayrinti, void *veri)
{
    auto *ilk = static_cast<std::pair<HPDF_STATUS, HPDF_STATUS> *>(veri);
    // Only the first error is kept, so bitir reports that code even when later calls fail too.
    if (ilk->first == 0)
        *ilk = {hata, ayrinti};
}

} // namespace

// Hidden state of PdfRapor: the document, its fonts and page geometry, the heading drawn on every
// page, and the drawing cursor.
struct PdfRapor::Ic
{
    HPDF_Doc pdf = nullptr;
    // First error code and detail code reported by libharu; it stays {0, 0} while none has
    // occurred, and bitir checks it.
    std::pair<HPDF_STATUS, HPDF_STATUS> hata{0, 0};
    HPDF_Font duz = nullptr;
    HPDF_Font kalin = nullptr;
    HPDF_PageSizes boyut = HPDF_PAGE_SIZE_A4;
    HPDF_PageDirection yon = HPDF_PAGE_PORTRAIT;
    QString firma;
    QString baslik;
    QStringList ustBilgi;
    QString basildi;
    // Every page in order, kept so that bitir can revisit each one for its page number.
    std::vector<HPDF_Page> sayfalar;
    // The page all drawing goes to: the newest page, until bitir walks the list.
    HPDF_Page sayfa = nullptr;
    // Baseline of the next line on sayfa, in points from the bottom edge; it only decreases until
    // yeniSayfa resets it below the heading.
    float y = 0;

    // Usable width between the margins, e.g. about 523 points on portrait A4, which is about 595
    // points wide.
    float genislik() const { return HPDF_Page_GetWidth(sayfa) - 2 * kKenar; }

    void yaz(float x, float yy, const QString &metin, HPDF_Font font, float boy)
    {
        // The byte string is held in a local so that it outlives TextOut.
        const std::string bytes = latin5(metin);
        HPDF_Page_BeginText(sayfa);
        HPDF_Page_SetFontAndSize(sayfa, font, boy);
        HPDF_Page_TextOut(sayfa, x, yy, bytes.c_str());
        HPDF_Page_EndText(sayfa);
    }

    float olc(const QString &metin, HPDF_Font font, float boy)
    {
        const std::string bytes = latin5(metin);
        // TextWidth measures in the page's current font, so the font and size are set first; they
        // stay set on the page afterwards.
        HPDF_Page_SetFontAndSize(sayfa, font, boy);
        return HPDF_Page_TextWidth(sayfa, bytes.c_str());
    }

    // The text cut to fit the width, with "..." where it was cut.
    QString sigdir(const QString &metin, HPDF_Font font, float boy, float en)
    {
        if (olc(metin, font, boy) <= en)
            return metin;
        QString kisa = metin;
        // Drops one character at a time until the text plus the ellipsis fits. If even the
        // ellipsis alone is too wide, kisa ends empty and only "…" is returned.
        while (!kisa.isEmpty() && olc(kisa + QStringLiteral("…"), font, boy) > en)
            kisa.chop(1);
        return kisa + QStringLiteral("…");
    }

    void cizgi(float x1, float yy, float x2, float kalinlik)
    {
        HPDF_Page_SetLineWidth(sayfa, kalinlik);
        HPDF_Page_MoveTo(sayfa, x1, yy);
        HPDF_Page_LineTo(sayfa, x2, yy);
        HPDF_Page_Stroke(sayfa);
    }

    void yeniSayfa()
    {
        // Each new page takes the size and orientation chosen in the constructor.
        sayfa = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(sayfa, boyut, yon);
        sayfalar.push_back(sayfa);
        const float ust = HPDF_Page_GetHeight(sayfa) - kKenar;
        const float sag = HPDF_Page_GetWidth(sayfa) - kKenar;
        // The heading colour serves both the company name and the rule under the heading. Fill
        // returns to black before the title, and stroke after the rule, so later text and lines
        // are black.
        HPDF_Page_SetRGBStroke(sayfa, 0.12f, 0.30f, 0.55f);
        HPDF_Page_SetRGBFill(sayfa, 0.12f, 0.30f, 0.55f);
        yaz(kKenar, ust - 12, firma, kalin, 15);
        const QString zaman = QStringLiteral("Rapor tarihi: ") + basildi;
        // Right-aligned: the text starts at the right margin minus its own width.
        yaz(sag - olc(zaman, duz, 8), ust - 10, zaman, duz, 8);
        HPDF_Page_SetRGBFill(sayfa, 0, 0, 0);
        yaz(kKenar, ust - 32, baslik, kalin, 13);
        // Heading lines sit 12 points apart below the title. With two lines they are at ust-46 and
        // ust-58, the rule is at ust-66, and the first body line y is at ust-82.
        float yy = ust - 46;
        for (const QString &satir : ustBilgi) {
            yaz(kKenar, yy, satir, duz, 9);
            yy -= 12;
        }
        cizgi(kKenar, yy + 4, sag, 1.5f);
        HPDF_Page_SetRGBStroke(sayfa, 0, 0, 0);
        y = yy - 12;
    }

    // Room for h more points on this page, or a new page.
    bool yerAc(float h)
    {
        // With y at 70, a 13-point line fits (57 ≥ 50); at y 60 it does not (47), so a new page
        // starts. The true result tells tablo that it must redraw its column headers.
        if (y - h >= kAltSinir)
            return false;
        yeniSayfa();
        return true;
    }
};

PdfRapor::PdfRapor(const QString &firma, const QString &baslik, const QStringList &ustBilgi,
                   Yon yon)
    : d(std::make_unique<Ic>())
{
    // Errors go to hataKaydet with &d->hata as its data; Ic is already allocated, so that pointer
    // stays valid for the document's whole life.
    d->pdf = HPDF_New(&hataKaydet, &d->hata);
    if (!d->pdf)
        throw std::runtime_error("PDF belgesi oluşturulamadı");
    HPDF_SetCompressionMode(d->pdf, HPDF_COMP_NONE);
    d->duz = HPDF_GetFont(d->pdf, "Helvetica", "ISO8859-9");
    d->kalin = HPDF_GetFont(d->pdf, "Helvetica-Bold", "ISO8859-9");
    d->yon = yon == Yon::Yatay ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT;
    d->firma = firma;
    d->baslik = baslik;
    d->ustBilgi = ustBilgi;
    // The print time is formatted once, so every page's heading shows the same time.
    d->basildi = QLocale(QLocale::Turkish, QLocale::Turkey)
                     .toString(serverNow(), QStringLiteral("dd.MM.yyyy HH:mm"));
    HPDF_SetInfoAttr(d->pdf, HPDF_INFO_CREATOR, "kervo-appserver");
    // The first page opens at once, so sayfa is set before any drawing call and sayfaSayisi is at
    // least 1.
    d->yeniSayfa();
}

PdfRapor::~PdfRapor()
{
    if (d->pdf)
        HPDF_Free(d->pdf);
}

int PdfRapor::sayfaSayisi() const
{
    return int(d->sayfalar.size());
}

void PdfRapor::bolum(const QString &baslik)
{
    // Asks for three lines so that a section title is not left alone at the foot of a page.
    d->yerAc(3 * kSatir);
    d->y -= 6;
    HPDF_Page_SetRGBFill(d->sayfa, 0.12f, 0.30f, 0.55f);
    d->yaz(kKenar, d->y, baslik, d->kalin, 10.5f);
    HPDF_Page_SetRGBFill(d->sayfa, 0, 0, 0);
    // Moves down one line plus two points below the title.
    d->y -= kSatir + 2;
}

void PdfRapor::bilgiler(const std::vector<std::pair<QString, QString>> &satirlar)
{
    // Values start 95 points right of the left margin; the caption is drawn at the margin and is
    // not cut.
    constexpr float kBaslikEni = 95;
    for (const auto &[baslik, deger] : satirlar) {
        // A value with n line breaks takes n+1 lines, all requested at once so that one pair does
        // not split across pages; an empty value still takes one line.
        const QStringList parcalar = deger.split(u'\n');
        d->yerAc(kSatir * float(parcalar.size()));
        // The caption goes on the first line only.
        d->yaz(kKenar, d->y, baslik, d->kalin, kYaziBoyu);
        for (const QString &parca : parcalar) {
            d->yaz(kKenar + kBaslikEni, d->y,
                   d->sigdir(parca, d->duz, kYaziBoyu, d->genislik() - kBaslikEni), d->duz,
                   kYaziBoyu);
            d->y -= kSatir;
        }
    }
}

void PdfRapor::tablo(const std::vector<Sutun> &sutunlar, const std::vector<QStringList> &satirlar,
                     bool toplamSatiri)
{
    // Column widths are shares of this width: a share of 0.25 on portrait A4 gives about 131
    // points.
    const float en = d->genislik();
    auto satirYaz = [&](const QStringList &hucreler, HPDF_Font font) {
        float x = kKenar;
        for (size_t i = 0; i < sutunlar.size(); ++i) {
            const float sutunEni = float(sutunlar[i].genislik) * en;
            const QString metin =
                d->sigdir(i < size_t(hucreler.size()) ? hucreler[int(i)] : QString(), font,
                          kYaziBoyu, sutunEni - 4);
            // Right-aligned text ends 2 points before the column's right edge; a 40-point text in
            // a 131-point column starting at x begins at x+89.
            const float tx = sutunlar[i].hiza == Hiza::Sag
                                 ? x + sutunEni - 2 - d->olc(metin, font, kYaziBoyu)
                                 : x + 2;
            d->yaz(tx, d->y, metin, font, kYaziBoyu);
            x += sutunEni;
        }
        d->y -= kSatir;
    };
    auto basliklar = [&] {
        QStringList b;
        for (const Sutun &s : sutunlar)
            b << s.baslik;
        HPDF_Page_SetGrayFill(d->sayfa, 0.88f);
        // A grey band runs from 3.5 points below the baseline, one line high, behind the header
        // text; fill returns to black before the text is drawn.
        HPDF_Page_Rectangle(d->sayfa, kKenar, d->y - 3.5f, en, kSatir);
        HPDF_Page_Fill(d->sayfa);
        HPDF_Page_SetGrayFill(d->sayfa, 0);
        satirYaz(b, d->kalin);
    };
    // Needs room for the header and two rows, else the table starts on a new page.
    d->yerAc(3 * kSatir);
    basliklar();
    for (size_t r = 0; r < satirlar.size(); ++r) {
        // Only the last row is the totals row, and only when toplamSatiri is set; an empty
        // satirlar draws just the header.
        const bool toplam = toplamSatiri && r + 1 == satirlar.size();
        // The totals row needs 4 extra points for its rule. After a page break the headers are
        // redrawn before the row.
        if (d->yerAc(kSatir + (toplam ? 4 : 0)))
            basliklar();
        if (toplam) {
            // The rule runs 3 points below the previous row's baseline, between that row and the
            // totals.
            d->cizgi(kKenar, d->y + kSatir - 3, kKenar + en, 0.8f);
            satirYaz(satirlar[r], d->kalin);
        } else {
            satirYaz(satirlar[r], d->duz);
        }
    }
    d->y -= 4;
}

void PdfRapor::not_(const QString &metin)
{
    d->yerAc(kSatir);
    // A note is a single line: longer text is cut with an ellipsis, and latin5 turns line breaks
    // into blanks.
    d->yaz(kKenar, d->y, d->sigdir(metin, d->duz, kYaziBoyu, d->genislik()), d->duz, kYaziBoyu);
    d->y -= kSatir;
}

std::string PdfRapor::bitir()
{
    // Page numbers are added here, after all content, because the total page count is only known
    // now.
    const int toplam = int(d->sayfalar.size());
    for (int i = 0; i < toplam; ++i) {
        d->sayfa = d->sayfalar[size_t(i)];
        const QString sayfa = QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(toplam);
        // Right-aligned at the right margin, 24 points above the bottom edge, which lies below
        // kAltSinir, so body lines never reach it.
        d->yaz(HPDF_Page_GetWidth(d->sayfa) - kKenar - d->olc(sayfa, d->duz, 8), 24, sayfa, d->duz,
               8);
    }
    // Both the save status and the recorded first error are checked, since an earlier drawing call
    // may have failed even when saving succeeded.
    if (HPDF_SaveToStream(d->pdf) != HPDF_OK || d->hata.first != 0)
        throw std::runtime_error("PDF belgesi yazılamadı (libharu hata kodu " +
                                 std::to_string(d->hata.first) + ")");
    // Rewinds the memory stream that saving filled, so that reading starts at its first byte.
    HPDF_ResetStream(d->pdf);
    std::string bytes;
    for (;;) {
        HPDF_BYTE buffer[8192];
        HPDF_UINT32 size = sizeof(buffer);
        const HPDF_STATUS st = HPDF_ReadFromStream(d->pdf, buffer, &size);
        // Bytes are appended before the status is tested because the read that reports end of
        // stream can still deliver data.
        bytes.append(reinterpret_cast<const char *>(buffer), size);
        if (st == HPDF_STREAM_EOF || size == 0)
            break;
        if (st != HPDF_OK)
            throw std::runtime_error("PDF belgesi okunamadı");
    }
    return bytes;
}

QString raporPara(double value)
{
    // Values that round to zero at two decimals are set to zero; -0.004, for example, would
    // otherwise print as "-0,00".
    if (value > -0.005 && value < 0.005)
        value = 0; // no "-0,00"
    // The Turkish locale groups thousands with "." and uses "," as the decimal separator.
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(value, 'f', 2);
}

QString raporTarih(const QString &isoDay)
{
    // Only the first ten characters are parsed, so a timestamp with a time part yields its day;
    // text that is not a valid day is returned unchanged.
    const QDate day = QDate::fromString(isoDay.left(10), Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : isoDay;
}

} // namespace kervo::appserver
