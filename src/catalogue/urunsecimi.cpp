/*
 * Opens the "Sepete Ekle" dialog for a picked list row or for a basket line, and sends the result
 * to the server. StokSec finds the focused grid row in its table; if the basket already holds that
 * stock number, it edits that line through SepetSatirDegistir, and otherwise it adds the item
 * through ekle with the values builder of the source list. Both paths copy the row into a Satir,
 * fetch the picture with ResimGetir, fill the dialog, and after acceptance send it with ekleGonder
 * or guncelleGonder. These return true only for a server result of 1. SepeteGonder and
 * SatirGuncelleGonder send the same calls without a dialog.
 */
#include "catalogue/urunsecimi.h"

#include "catalogue/fiyathesap.h"
#include "catalogue/orantiliresim.h"
#include "catalogue/stokayarinti.h"
#include "common/baglantiac.h"
#include "common/kabuk.h"
#include "common/mesajgoster.h"
#include "common/oturum.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "platform/widgets/moneyedit.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/kurallar.h"
#include "wire/sonucbilgisi.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>

#include <stdexcept>

namespace kervo {

// What a send needs of the picked row, read before the dialog opens so that a list reloaded
// meanwhile cannot change the line that is sent.
struct UrunSecimi::Satir
{
    int stokno = 0;
    QString barkod;
    QString adi;
    QString finishkod;
    QString marka;
    QString model;
    double kdv = 0;
    // The whole part of the K column, sent as the last argument of SepetEkle; it stays 0 when K is
    // missing or null.
    int k = 0;
    // The basket line number; it stays 0 for rows read from a list.
    int sirano = 0;
    ListeSatiri fiyat;
    SepetSatiri sepet;
    // The cost as displayed; ekle converts it with MaliyetCevir.
    QString maliyet;
};

namespace {

using Satir = UrunSecimi::Satir;

// The display text of the field at the cursor row; empty when the field does not exist or no row
// is current.
QString metin(const LocalTable &t, const char *field)
{
    const int c = t.fieldIndex(QLatin1String(field));
    return c < 0 || t.recNo() < 0 ? QString() : t.displayText(t.recNo(), c);
}

// Like metin but numeric; 0.0 when the field is missing or no row is current.
double sayi(const LocalTable &t, const char *field)
{
    const int c = t.fieldIndex(QLatin1String(field));
    return c < 0 || t.recNo() < 0 ? 0.0 : t.asDouble(t.recNo(), c);
}

// A row of the stock, new-items or campaign list (the cursor's row).
Satir listeSatiri(const LocalTable &t)
{
    Satir s;
    s.stokno = int(sayi(t, "STOK_STOKNO"));
    s.barkod = metin(t, "BARKOD");
    s.adi = metin(t, "ADI");
    s.finishkod = metin(t, "FINISHKOD");
    s.marka = metin(t, "MARKA");
    s.model = metin(t, "MODEL");
    s.kdv = sayi(t, "KDV");
    s.fiyat.FIYAT = sayi(t, "FIYAT");
    s.fiyat.INDIRIM = sayi(t, "INDIRIM");
    // The displayed text of INDIRIM is kept beside its number.
    s.fiyat.indirimGosterilen = metin(t, "INDIRIM");
    s.fiyat.NETFIYAT = sayi(t, "NETFIYAT");
    s.fiyat.KDVDAHIL = sayi(t, "KDVDAHIL");
    s.fiyat.KDV = s.kdv;
    // K stays unset when the column is missing or null. For example, K = 3.7 gives fiyat.K = 3.7
    // and k = 3.
    const int k = t.fieldIndex(QStringLiteral("K"));
    if (k >= 0 && t.recNo() >= 0 && !t.isNull(t.recNo(), k)) {
        s.fiyat.K = t.asDouble(t.recNo(), k);
        s.k = int(*s.fiyat.K);
    }
    s.maliyet = metin(t, "MALIYET");
    return s;
}

// The basket's current line.
Satir sepetSatiri(const LocalTable &t)
{
    Satir s;
    // The basket uses STOKNO and STOKADI where the lists use STOK_STOKNO and ADI.
    s.stokno = int(sayi(t, "STOKNO"));
    s.sirano = int(sayi(t, "SIRANO"));
    s.barkod = metin(t, "BARKOD");
    s.adi = metin(t, "STOKADI");
    s.finishkod = metin(t, "FINISHKOD");
    s.marka = metin(t, "MARKA");
    s.model = metin(t, "MODEL");
    s.kdv = sayi(t, "KDV");
    s.sepet.BIRIMFIYAT = sayi(t, "BIRIMFIYAT");
    s.sepet.INDIRIMORANI1 = sayi(t, "INDIRIMORANI1");
    s.sepet.NETBIRIMFIYAT = sayi(t, "NETBIRIMFIYAT");
    s.sepet.MIKTAR = sayi(t, "MIKTAR");
    s.sepet.KDV = s.kdv;
    return s;
}

// kdvoran set here is later overwritten by degerleriYaz with the kdvoran of the prepared values.
void yazilariYaz(Tstokayarinti &d, const Satir &s)
{
    d.barkod()->setText(s.barkod);
    d.adi()->setText(s.adi);
    d.finishkod()->setText(s.finishkod);
    d.marka()->setText(s.marka);
    d.model()->setText(s.model);
    d.kdvoran = s.kdv;
}

// The current row of the basket moved to the line with this SIRANO; false when there is none.
bool sepetSatirinaGit(LocalTable &sepet, int sirano)
{
    // An inactive basket has no lines. When the current row already carries this SIRANO, the
    // cursor stays where it is; otherwise locate moves it.
    if (!sepet.isActive())
        return false;
    const int c = sepet.fieldIndex(QStringLiteral("SIRANO"));
    if (c >= 0 && sepet.recNo() >= 0 && sepet.recNo() < sepet.rowCount() &&
        sepet.asInt(sepet.recNo(), c) == sirano)
        return true;
    return sepet.locate(QStringLiteral("SIRANO"), sirano);
}

// Reads a stream in blocks of 1024 bytes until a block comes back shorter.
QByteArray bloklarlaOku(QByteArray &stream)
{
    // For example, 2500 bytes are read as 1024, 1024 and 452 and the loop stops on the short
    // block; 2048 bytes need a third read that returns 0.
    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    QByteArray bytes;
    char block[1024];
    for (;;) {
        const qint64 n = buffer.read(block, sizeof block);
        if (n > 0)
            bytes.append(block, n);
        if (n < qint64(sizeof block))
            break;
    }
    return bytes;
}

} // namespace

UrunSecimi::UrunSecimi(Oturum &oturum, Kabuk &kabuk, QObject *parent)
    : QObject(parent)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
{
    setObjectName(QStringLiteral("urunsecimi"));
}

UrunSecimi::~UrunSecimi() = default;

void UrunSecimi::setDiyalogGosterici(DiyalogGosterici gosterici)
{
    m_gosterici = std::move(gosterici);
}

int UrunSecimi::diyalogGoster(Tstokayarinti &dialog)
{
    // A shower set with setDiyalogGosterici replaces exec, and its return code is used as the
    // dialog's result.
    return m_gosterici ? m_gosterici(dialog) : dialog.exec();
}

void UrunSecimi::StokSec(DataGrid &grid, Liste liste)
{
    LocalTable *tablo = grid.table();
    if (!tablo || grid.focusedRow() < 0)
        return;
    const QVariant no = grid.focusedValue(QStringLiteral("STOK_STOKNO"));
    if (!no.isValid())
        return;
    const int stokno = no.toInt();
    // The grid may be sorted and filtered differently from the table.
    if (!tablo->locate(QStringLiteral("STOK_STOKNO"), stokno))
        return;

    LocalTable *sepet = m_sepet;
    if (!sepet)
        return;
    // The basket is loaded on demand; if it is still inactive, the item is treated as not being in
    // it.
    if (!sepet->isActive())
        m_kabuk.SepetYukle();
    // An item already in the basket opens its existing line for change instead of adding a second
    // line.
    if (sepet->isActive() && sepet->locate(QStringLiteral("STOKNO"), stokno)) {
        SepetSatirDegistir(int(sayi(*sepet, "SIRANO")));
        return;
    }
    switch (liste) {
    case Liste::Stok:
        StoktanEkle(stokno);
        break;
    case Liste::Yeniler:
        YenidenEkle(stokno);
        break;
    case Liste::Kampanyali:
        KampanyadanEkle(stokno);
        break;
    }
}

void UrunSecimi::StoktanEkle(int stokno)
{
    // m_listeler is indexed by the Liste value; a null entry makes ekle return at once.
    ekle(m_listeler[int(Liste::Stok)], Liste::Stok, stokno);
}

void UrunSecimi::YenidenEkle(int stokno)
{
    ekle(m_listeler[int(Liste::Yeniler)], Liste::Yeniler, stokno);
}

void UrunSecimi::KampanyadanEkle(int stokno)
{
    ekle(m_listeler[int(Liste::Kampanyali)], Liste::Kampanyali, stokno);
}

void UrunSecimi::ekle(LocalTable *tablo, Liste liste, int stokno)
{
    // Needs an active table with a current row, which StokSec's locate provides.
    if (!tablo || !tablo->isActive() || tablo->recNo() < 0)
        return;
    const Satir satir = listeSatiri(*tablo);
    const TSonucBilgisi &oturum = m_oturum.sbilgi();

    Tstokayarinti dialog(m_kabuk.pencere());
    ResimGetir(stokno, dialog.Image1());
    yazilariYaz(dialog, satir);
    dialog.setFiyatDegistirilebilir(fiyatDegistirebilir(oturum.MusteriTipi()));

    std::optional<double> maliyet;
    // Cost is converted only outside the new-items list and only for a cari that maliyetliCari
    // accepts. A text that throws invalid_argument is reported, and the dialog is never shown.
    if (liste != Liste::Yeniler && maliyetliCari(oturum.carikod())) {
        try {
            maliyet = MaliyetCevir(satir.maliyet);
        } catch (const std::invalid_argument &e) {
            HataRaporu(e);
            return;
        }
    }
    DiyalogDegerleri degerler;
    switch (liste) {
    case Liste::Stok:
        degerler = stoktanEkleDegerleri(satir.fiyat, maliyet);
        break;
    case Liste::Yeniler:
        degerler = yenidenEkleDegerleri(satir.fiyat);
        break;
    case Liste::Kampanyali:
        degerler = kampanyadanEkleDegerleri(satir.fiyat, maliyet);
        break;
    }
    // The quantity starts at 1 whatever the values builder set.
    degerler.adet = 1;
    dialog.degerleriYaz(degerler);

    if (diyalogGoster(dialog) != QDialog::Accepted)
        return;
    // The dialog accepts only a quantity its box shows; nothing else is ever sent.
    const std::optional<double> miktar = dialog.adetDegeri();
    if (!miktar)
        return;
    Satir gonderilen = satir;
    // The stock number passed in replaces the one read from the row.
    gonderilen.stokno = stokno;
    // Price and rate are read from the dialog's boxes whether or not they were editable.
    if (ekleGonder(gonderilen, *miktar, dialog.birimfiyat()->value(), dialog.indoran()->value()))
        emit sepetDegisti();
}

void UrunSecimi::SepetSatirDegistir(int sirano)
{
    LocalTable *sepet = m_sepet;
    // A line that can no longer be found opens nothing.
    if (!sepet || !sepetSatirinaGit(*sepet, sirano))
        return;
    const Satir satir = sepetSatiri(*sepet);

    Tstokayarinti dialog(m_kabuk.pencere());
    dialog.satirDegistirmeIcin();
    ResimGetir(satir.stokno, dialog.Image1());
    yazilariYaz(dialog, satir);
    const int tip = m_oturum.sbilgi().MusteriTipi();
    dialog.setFiyatDegistirilebilir(fiyatDegistirebilir(tip));
    dialog.degerleriYaz(sepetSatiriDegerleri(satir.sepet));

    if (diyalogGoster(dialog) != QDialog::Accepted)
        return;
    const std::optional<double> miktar = dialog.adetDegeri();
    if (!miktar)
        return;
    const bool degisti =
        guncelleGonder(satir, *miktar, dialog.birimfiyat()->value(), dialog.indoran()->value());
    // The basket is reloaded after every accepted change, whether the server accepted it or not.
    m_kabuk.SepetYukle();
    if (degisti)
        emit sepetDegisti();
}

void UrunSecimi::ResimGetir(int stokno, OrantiliResim *picture)
{
    // The picture is set only when the full announced length was read; a JPEG that cannot be
    // decoded throws inside the call.
    KorumaliCagri(m_oturum.bagc(), 1, [&](TServerMethods1Client &client) {
        qint64 boy = 0;
        QByteArray *stream = client.ResimVer5(stokno, boy);
        // A zero length or a missing stream leaves the picture as it was.
        if (boy == 0 || !stream)
            return;
        const QByteArray bytes = bloklarlaOku(*stream);
        if (bytes.size() != boy)
            return;
        QImage image;
        if (!image.loadFromData(bytes, "JPEG"))
            throw std::runtime_error("JPEG resmi çözülemedi");
        if (picture)
            picture->setImage(image);
    });
}

double UrunSecimi::MaliyetCevir(const QString &text) const
{
    // Converts with the session's USD and EUR rates.
    return maliyetCevir(text, m_oturum._USDKUR, m_oturum._EURKUR);
}

bool UrunSecimi::SepeteGonder(LocalTable &kaynak, double miktar, double birimfiyat, double indoran)
{
    // Sends the row at kaynak's cursor, with the stock number read from that row.
    if (!kaynak.isActive() || kaynak.recNo() < 0)
        return false;
    return ekleGonder(listeSatiri(kaynak), miktar, birimfiyat, indoran);
}

bool UrunSecimi::SatirGuncelleGonder(int sirano, double miktar, double birimfiyat, double indoran)
{
    LocalTable *sepet = m_sepet;
    if (!sepet || !sepetSatirinaGit(*sepet, sirano))
        return false;
    return guncelleGonder(sepetSatiri(*sepet), miktar, birimfiyat, indoran);
}

bool UrunSecimi::ekleGonder(const Satir &satir, double miktar, double birimfiyat, double indoran)
{
    // A copy of the session info is moved into the call, and sbilgi is read again inside it for
    // CARINO and Sirano.
    std::unique_ptr<TSonucBilgisi> copy = kopya(m_oturum.sbilgi());
    qint32 sonuc = 0;
    KorumaliCagri(m_oturum.bagc(), 1, [&](TServerMethods1Client &client) {
        const TSonucBilgisi &oturum = m_oturum.sbilgi();
        // The VAT rate is rounded to a whole number, for example 18.0 becomes 18 and 0.5 becomes
        // 1.
        sonuc = client.SepetEkle(std::move(copy), oturum.CARINO(), satir.stokno, satir.barkod,
                                 satir.adi, miktar, qRound(satir.kdv), birimfiyat, indoran,
                                 oturum.Sirano(), satir.k);
        // Only a result of 1 reloads the basket here; SepetSatirDegistir instead reloads after its
        // own send.
        if (sonuc == 1)
            m_kabuk.SepetYukle();
    });
    return sonuc == 1;
}

bool UrunSecimi::guncelleGonder(const Satir &satir, double miktar, double birimfiyat,
                                double indoran)
{
    std::unique_ptr<TSonucBilgisi> copy = kopya(m_oturum.sbilgi());
    qint32 sonuc = 0;
    KorumaliCagri(m_oturum.bagc(), 1, [&](TServerMethods1Client &client) {
        const TSonucBilgisi &oturum = m_oturum.sbilgi();
        // The stock number is sent as 0; the line is identified by satir.sirano, the last
        // argument.
        sonuc = client.SepetGuncelle(std::move(copy), oturum.CARINO(), 0, satir.barkod, satir.adi,
                                     miktar, qRound(satir.kdv), birimfiyat, indoran,
                                     oturum.Sirano(), satir.sirano);
    });
    return sonuc == 1;
}

} // namespace kervo
