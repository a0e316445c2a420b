#pragma once

#include "platform/rpc/connection.h"
#include "wire/acilisekran.h"
#include "wire/acilisekranlar.h"
#include "wire/acilisekranlariki.h"
#include "wire/methodcatalogue.h"
#include "wire/mobilcaribilgisi.h"
#include "wire/mobilsepetler.h"
#include "wire/mobilstok.h"
#include "wire/mobilstoklar.h"
#include "wire/siparisdipayrinti.h"
#include "wire/sonucbilgisi.h"
#include "wire/tussonuclari.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace kervo {

class LocalTable;

// A call back into the client during a remote call. The HTTP transport does not carry it: the
// one method that takes it fails with RemoteError.
using TDBXCallback = std::function<nlohmann::ordered_json(const nlohmann::ordered_json &)>;

// The remote methods of TServerMethods1, one operation each, in catalogue order. Runs on an open
// connection that it does not own; used by one thread. In-parameters are arguments,
// out-parameters are references. An object parameter is consumed: the call destroys it after
// sending it (a null one goes out as null). Tables, streams, JSON arrays and objects returned
// belong to the client and stay valid until the same method runs again on this client or the
// client is destroyed; nullptr when the server answered null. Every failure (transport, server
// error, malformed answer) throws RemoteError.
class TServerMethods1Client
{
public:
    // Throws RemoteError when the connection is not open.
    explicit TServerMethods1Client(Connection &connection);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

    Connection &connection() const { return m_connection; }
    // Reports the progress of stream downloads (bytes so far, total); returning false aborts.
    void setProgress(ProgressFn progress) { m_progress = std::move(progress); }
    // How many times a method ran on this client (its command slot's executions); 0 while its
    // slot is empty.
    int executions(Method method) const;

    void DSServerModuleCreate(std::unique_ptr<TransferObject> Sender);
    QString EchoString(const QString &Value);
    QString ReverseString(const QString &Value);
    LocalTable *StokAra(const QString &kod, const QString &carino, qint32 satici);
    LocalTable *SepetVer(qint32 carino);
    LocalTable *OncekiSiparisler(qint32 carino);
    LocalTable *OncekiSiparisler2(qint32 carino);
    LocalTable *CariEkstreVer(qint32 carino);
    LocalTable *CariEkstreVer2(qint32 carino, double TARIH1, double TARIH2);
    LocalTable *CariEkstreVer2Baslik(qint32 carino, double tarih1);
    LocalTable *YenilerVer(qint32 carino);
    LocalTable *KervoYenilerVer(qint32 carino);
    LocalTable *YenilerVerMobile(qint32 carino);
    LocalTable *KampanyaliVer(qint32 cario, qint32 satici);
    LocalTable *KervoKampanyaliVer(qint32 cario, qint32 satici);
    LocalTable *KampanyaliVermMobil(qint32 cario, qint32 satici);
    LocalTable *DuyuruVer();
    LocalTable *DuyuruVer2();
    LocalTable *BakiyelerVer(qint32 carino);
    TSonucBilgisi *BuyukGetir(const QString &idsi);
    QByteArray *ResimVer5(qint32 stokno, qint64 &boy);
    nlohmann::ordered_json *ResimVer6(qint32 stokno, qint64 &boy);
    LocalTable *StokAraBremo(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi);
    LocalTable *Tunamir(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi);
    LocalTable *StokAraKervo(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi);
    LocalTable *TeslimVer();
    LocalTable *KargoVer();
    LocalTable *KargolarVer(qint32 gn);
    qint32 SepetEkle(std::unique_ptr<TSonucBilgisi> bilgim, qint32 carino, qint32 stokno,
                     const QString &barkod, const QString &stokadi, double miktar, double kdv,
                     double fiyat, double indirim, qint32 verenid, qint32 k);
    qint32 SepetGuncelle(std::unique_ptr<TSonucBilgisi> bilgim, qint32 carino, qint32 stokno,
                         const QString &barkod, const QString &stokadi, double miktar, double kdv,
                         double fiyat, double indirim, qint32 verenid, qint32 _sepetsirano);
    qint32 SepetHepsiniSil(std::unique_ptr<TSonucBilgisi> bilgi);
    void CikisGonder(std::unique_ptr<TSonucBilgisi> bilgi);
    qint32 SepetSatirSil(std::unique_ptr<TSonucBilgisi> bilgi, qint32 satirno,
                         const QString &aciklamam);
    bool SiparisKaydet(std::unique_ptr<TSonucBilgisi> BB, qint32 _carino, qint32 _teslim,
                       qint32 _kargo, const QString &_aciklama, qint32 _verenid, qint32 _kargoyeni);
    LocalTable *Oncekiler(qint32 carino);
    LocalTable *SiparisAyrintisi(qint32 carino, qint32 idnosu);
    LocalTable *FaturaGetir(qint32 carino, qint32 idnosu);
    LocalTable *FaturaAltGetir(qint32 idnosu);
    LocalTable *Tahsilat(qint32 idnosu);
    qint32 BakiyeDuzenle(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano,
                         qint32 siparissirano, double Adet, double Bakiye, const QString &barkod);
    qint32 BakiyeDegistir(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano,
                          qint32 siparissirano, double Adet, double Bakiye, const QString &barkod);
    qint32 BakiyeFiyatDegistir(std::unique_ptr<TSonucBilgisi> k, qint32 stokno, qint32 sepetsirano,
                               qint32 siparissirano, double Adet, double Bakiye,
                               const QString &barkod, double fiyat, double ind);
    TSiparisDipAyrinti *SiparisAytintisiDip(qint32 carino, qint32 siranosu);
    LocalTable *CariAra(std::unique_ptr<TSonucBilgisi> bil, const QString &aranan);
    qint32 SepetSayisi(std::unique_ptr<TSonucBilgisi> bil);
    TTusSonuclari *TusSonuclariVer(std::unique_ptr<TSonucBilgisi> bil);
    LocalTable *CariSepetVer(std::unique_ptr<TSonucBilgisi> bil, qint32 n);
    QByteArray *DosyaIndir(qint64 &size);
    QByteArray *BelgeIndir(qint32 sirano, qint64 &size, QString &adi);
    QByteArray *BelgeIndir2(qint32 sirano, qint64 &size, QString &adi,
                            std::unique_ptr<TSonucBilgisi> bilgi);
    QString KayanYaziGetir();
    QByteArray *BannerResimVer(qint64 &size);
    QByteArray *RaporGetir(qint32 raporno, qint32 bolum, qint32 idno, qint32 carino,
                           const QString &saticiadi, double tarih1, double tarih2, qint64 &size);
    qint32 KurlariAl(double &usd, double &eur);
    LocalTable *BalonGetir(std::unique_ptr<TSonucBilgisi> bil);
    LocalTable *TumSiparislerVer(qint32 carino, qint32 stokno);
    void SepetSecimGuncelle(qint32 sirano, qint32 secim);
    TMobilStoklar *MobilStokara(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi,
                                qint32 neresi, qint32 nekadar);
    TMobilStok *MobilStokNoAra(qint32 stokno, std::unique_ptr<TSonucBilgisi> bilgi);
    TMobilSepetler *SepetMobilVer(qint32 carino);
    qint32 MailGonserCari(const QString &idsi, const QString &baslik, const QString &firmaadi,
                          const QString &adres1, const QString &adres2, const QString &ilce,
                          const QString &sehir, const QString &telefon, const QString &fax,
                          const QString &vd, const QString &vn, const QString &yetkili,
                          const QString &kullaniciadi, const QString &sifre, const QString &mail,
                          const QString &kargoambar);
    qint32 MailGonserCariNormal(const QString &idsi, const QString &baslik, const QString &firmaadi,
                                const QString &adres1, const QString &adres2, const QString &ilce,
                                const QString &sehir, const QString &telefon, const QString &fax,
                                const QString &vd, const QString &vn, const QString &yetkili,
                                const QString &kullaniciadi, const QString &sifre,
                                const QString &mail, const QString &kargoambar,
                                const QString &konu);
    TMobilCariBilgisi *MobilCariBilgisiGetir(qint32 sirano, const QString &_idsi);
    qint32 AcilisReklamAdet();
    TAcilisEkran *AcilisREklamVer(qint32 sira);
    TAcilisEkranlar *AcilisEkranlarVer();
    TAcilisEkranlariki *AcilisEkranlarVer2();
    qint32 MobilStokaraGeri(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi, qint32 neresi,
                            qint32 nekadar, const TDBXCallback &geri);
    TMobilStoklar *MobilStokaraAdimli(const QString &kod, std::unique_ptr<TSonucBilgisi> bilgi,
                                      qint32 neresi, qint32 nekadar, qint32 ilk, qint32 Adet,
                                      bool &kalan, qint32 &toplam);
    LocalTable *DepartmanlariGetir();
    LocalTable *KervodeAra(const QString &s);
    LocalTable *DosyaListesi();
    LocalTable *DosyaListesi2();
    LocalTable *AcilisEkranlariVerData();
    QString BuyukResimVer(qint32 stokno, qint32 &boy);
    QByteArray *HttpResimVer(qint32 stokno);
    QString KucukResimVer(qint32 stokno);
    bool SifremiUnuttum(const QString &idsi, qint32 &mailvarmi);
    qint32 BalonGetir2(qint32 carino, qint32 &sepet, qint32 &yenistok, qint32 &kampnayali,
                       qint32 &duyuru, qint32 &Bakiye, qint32 &dosya);
    qint32 MobilSiparisKaydet(qint32 idnosu);
    LocalTable *RaporAlinanSiparisler(std::unique_ptr<TSonucBilgisi> bilgi, double tarih1,
                                      double tarih2);
    LocalTable *RaporEnCokSatilanStoklar(std::unique_ptr<TSonucBilgisi> bilgi, double tarih1,
                                         double tarih2);
    QByteArray *YedekDunyasiVer();
    QString CariDurumVer(qint32 carino);

    // Methods of our own (MethodDef::ours).
    // The check of a quick-order list: lines of "code<TAB>quantity", one result row per line (per
    // candidate of an ambiguous code).
    LocalTable *HizliSiparisKontrol(qint32 carino, const QString &satirlar);
    // Lines of "stokno<TAB>quantity" into the basket, all or none: the number of lines stored.
    qint32 HizliSiparisEkle(qint32 carino, const QString &satirlar);
    // An order's lines (all, or the order lines named, separated by commas) into the basket at
    // today's prices; one row per line with what became of it.
    LocalTable *TekrarSiparis(qint32 carino, qint32 idnosu, const QString &satirlar);
    // An item's equivalents in the columns of the stock search.
    LocalTable *MuadilleriVer(qint32 carino, qint32 stokno);
    // The items of several OE numbers, in the columns of the stock search.
    LocalTable *OeNoAra(qint32 carino, const QString &numaralar);
    // The customer's credit figures on one row.
    LocalTable *KrediDurumuVer(qint32 carino);

private:
    struct Slot;
    class Call;
    Slot &slot(Method method);
    // Repeats the sign-in that issued the connection's token; true with a new token.
    bool signInAgain();

    Connection &m_connection;
    ProgressFn m_progress;
    std::vector<std::unique_ptr<Slot>> m_slots;
};

} // namespace kervo
