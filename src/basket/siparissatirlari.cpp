/*
 * Builds the column list of the two order-line grids from one sequence. The shared columns come in
 * a fixed order. The hareketler flag adds or drops CARINO and ILKFIYAT and changes the order of
 * the OEM columns. For the order lines window only, it also appends the movement number, stock in
 * hand, availability icon and order quantity columns after KALAN.
 */
#include "basket/siparissatirlari.h"

#include "platform/widgets/artwork.h"

#include <QIcon>

namespace kervo {

namespace {

// agirlik is the column's width weight (STOKADI's 3 against MIKTAR's 1); gorunur and secilebilir
// set whether the column shows and whether the column chooser offers it.
GridColumn sutun(const char *alan, const QString &baslik, int agirlik, bool gorunur,
                 bool secilebilir, CellKind tur = CellKind::Text)
{
    GridColumn c;
    c.field = QLatin1String(alan);
    c.caption = baslik;
    c.weight = agirlik;
    c.visible = gorunur;
    c.offered = secilebilir;
    c.kind = tur;
    return c;
}

} // namespace

QList<GridColumn> SiparisSatirSutunlari(SiparisSatirIzgarasi izgara)
{
    // hareketler selects the order lines window; false means the order detail grid.
    const bool hareketler = izgara == SiparisSatirIzgarasi::Hareketler;
    const CellKind para = CellKind::Money;
    const QString yok; // a column without caption shows its field name
    QList<GridColumn> s;
    GridColumn tarih = sutun("VERILISTARIHI", QStringLiteral("Sipariş Tarihi"), 1, true, true);
    // The footer of the date column counts the rows.
    tarih.footer = FooterKind::Count;
    s << tarih;
    s << sutun("SIRANO", yok, 0, false, false);
    // SIPARISNO is offered only in the detail grid; in the order lines window it stays hidden and
    // out of the chooser.
    s << sutun("SIPARISNO", QStringLiteral("Sipariş No"), 0, false, !hareketler);
    if (!hareketler)
        s << sutun("CARINO", yok, 0, false, false);
    s << sutun("TARIH", QStringLiteral("Tarih"), 1, false, true);
    s << sutun("AKTAR", yok, 0, false, false);
    s << sutun("STOKNO", yok, 0, false, false);
    s << sutun("BARKOD", QStringLiteral("Barkod"), 2, true, true);
    s << sutun("FINISHKOD", QStringLiteral("FinishKod"), 2, true, true);
    s << sutun("OEMNO", QStringLiteral("OEMNo"), 2, true, true);
    s << sutun("STOKADI", QStringLiteral("Stok Açıklama"), 3, true, true);
    GridColumn miktar = sutun("MIKTAR", QStringLiteral("Miktar"), 1, true, true, para);
    // MIKTAR and KALAN get sum footers, so both grids total the quantity and the remaining
    // balance.
    miktar.footer = FooterKind::Sum;
    s << miktar;
    s << sutun("BIRIMFIYAT", QStringLiteral("Birim Fiyat"), 1, true, true, para);
    if (hareketler)
        s << sutun("ILKFIYAT", QStringLiteral("İlk Fiyat"), 1, false, false, para);
    s << sutun("TUTAR", QStringLiteral("Tutar"), 1, true, true, para);
    s << sutun("INDIRIMORANI1", QStringLiteral("İn.Oranı%"), 1, true, true, para);
    s << sutun("INDIRIMORANI2", yok, 1, false, false, para);
    s << sutun("INDIRIMORANI3", yok, 1, false, false, para);
    s << sutun("INDIRIMTUTAR", QStringLiteral("İndirim Tutar"), 1, false, false, para);
    s << sutun("NETBIRIMFIYAT", QStringLiteral("Net Fiyat"), 1, true, true, para);
    s << sutun("KDV", QStringLiteral("KDV"), 1, true, true, para);
    s << sutun("VERGITUTARI", QStringLiteral("Vergi Tutarı"), 1, true, true, para);
    s << sutun("NETTUTAR", QStringLiteral("Net Tutar"), 1, true, true, para);
    s << sutun("KUR", QStringLiteral("Kur"), 1, false, true);
    s << sutun("KURTL", yok, 1, false, false, para);
    s << sutun("VERENIDNO", yok, 1, false, false);
    s << sutun("SAAT", QStringLiteral("Saat"), 1, false, true);
    s << sutun("TESLIMID", yok, 1, false, false);
    s << sutun("KARGOID", yok, 1, false, false);
    s << sutun("ACIKLAMA", QStringLiteral("Açıklama"), 1, false, true);
    s << sutun("IDNO", yok, 1, false, false);
    s << sutun("VERENSIRANO", yok, 1, false, false);
    s << sutun("VEREN", QStringLiteral("Veren"), 1, true, true);
    s << sutun("CARIKOD", QStringLiteral("Cari Kod"), 1, false, false);
    s << sutun("CARIADI", QStringLiteral("Cari Adı"), 1, false, false);
    // The order lines window lists OEM2 and OEM3 swapped, giving OEM1, OEM3, OEM2, OEM4, while the
    // detail grid keeps the numeric order.
    static const char *const kOemler[] = {"OEM1", "OEM2", "OEM3", "OEM4"};
    static const char *const kHareketOemleri[] = {"OEM1", "OEM3", "OEM2", "OEM4"};
    for (const char *oem : hareketler ? kHareketOemleri : kOemler)
        s << sutun(oem, yok, 1, false, true);
    s << sutun("STOK_STOKNO", yok, 1, false, false);
    s << sutun("URETICIKODU", yok, 1, false, false);
    s << sutun("DIGERADI", yok, 1, false, true);
    s << sutun("DPKOD", yok, 1, false, true);
    s << sutun("MARKA", QStringLiteral("Marka"), 1, false, true);
    s << sutun("MODEL", QStringLiteral("Model"), 1, false, true);
    s << sutun("ANAGRUP", QStringLiteral("Ana Grup"), 1, false, true);
    s << sutun("OZELKOD", QStringLiteral("Özel Kod"), 1, false, true);
    s << sutun("PKOD", yok, 1, false, true);
    s << sutun("TESLIM", yok, 0, false, false);
    s << sutun("KARGO", yok, 0, false, false);
    s << sutun("TESLIMEDILEN", QStringLiteral("Teslim Edilen"), 1, true, true, para);
    GridColumn kalan = sutun("KALAN", QStringLiteral("Kalan Bakiye"), 1, true, true, para);
    kalan.footer = FooterKind::Sum;
    s << kalan;
    // The detail grid ends with KALAN; every column after this point belongs to the order lines
    // window only.
    if (!hareketler)
        return s;
    // The order number shows once (IDNO above); the movement's own number follows.
    s << sutun("STOKHAR_NO", yok, 1, false, false);
    s << sutun("ELDEKI", QStringLiteral("Eldeki"), 1, false, false, para);
    // The availability shows as its icon only; the texts name the icons.
    GridColumn durum = sutun("DURUM", QStringLiteral("Durum"), 1, true, true, CellKind::Icon);
    // icons[i] is the artwork durum<i> for i from 0 to 5, and iconTexts[i] names it, so durum3 is
    // Yolda and durum5 is Tedarik Sürecinde.
    for (int i = 0; i <= 5; ++i)
        durum.icons << artworkIcon(QStringLiteral("durum%1").arg(i));
    durum.iconTexts = {QStringLiteral("Yok"),
                       QStringLiteral("Var"),
                       QStringLiteral("Telefon Açınız"),
                       QStringLiteral("Yolda"),
                       QStringLiteral("Özel Sipariş"),
                       QStringLiteral("Tedarik Sürecinde")};
    durum.iconSize = QSize(22, 22);
    durum.alignment = Qt::AlignCenter;
    s << durum;
    // The item's received and given order quantities are hidden and kept out of the chooser.
    s << sutun("ALINANSIPARIS", yok, 1, false, false, para);
    s << sutun("VERILENSIPARIS", yok, 1, false, false, para);
    return s;
}

} // namespace kervo
