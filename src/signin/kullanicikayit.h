#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kervo {

class BeklemeImleci;
class Connection;
class TSonucBilgisi;

// Kind of an account request.
enum class TIstek { tyeni, teski };

// The account request form: a new user account from a computer the server does not know yet
// (Yeni), or a password change for the logged-in account (Ac, pre-filled from the session record
// and the customer card). "Gönder" checks the required boxes and sends the request as a mail
// through the server (MailGonserCari); the window stays open afterwards.
class Tkullanicikayit : public QDialog
{
    Q_OBJECT
public:
    static std::unique_ptr<Tkullanicikayit> Yeni(QWidget *owner, const TSonucBilgisi &bilgi,
                                                 const Connection &baglanti);
    static std::unique_ptr<Tkullanicikayit> Ac(QWidget *owner, const TSonucBilgisi &bilgi,
                                               const Connection &baglanti);
    ~Tkullanicikayit() override;

    TIstek durum() const { return m_durum; }
    const QString &idsi() const { return _idsi; }

    QLabel *lblid() const { return m_lblid; }
    QLineEdit *firmaadi() const { return m_firmaadi; }
    QLineEdit *adres1() const { return m_adres1; }
    QLineEdit *adres2() const { return m_adres2; }
    QLineEdit *ilce() const { return m_ilce; }
    QLineEdit *sehir() const { return m_sehir; }
    QLineEdit *telefon() const { return m_telefon; }
    QLineEdit *fax() const { return m_fax; }
    QLineEdit *vd() const { return m_vd; }
    QLineEdit *vn() const { return m_vn; }
    QLineEdit *yetkili() const { return m_yetkili; }
    QLineEdit *kullaniciadi() const { return m_kullaniciadi; }
    QLineEdit *sifre() const { return m_sifre; }
    QLineEdit *mail() const { return m_mail; }
    QLineEdit *kargoambar() const { return m_kargoambar; }
    QPushButton *Button1() const { return m_kapat; }  // "Kapat"
    QPushButton *Button2() const { return m_gonder; } // "Gönder"

    // Fills the address boxes from the customer card of this computer's account.
    void CariBilgileriDoldur();
    // True when every required box holds text; otherwise warns about the first empty one and
    // puts the focus there.
    bool IstekKontrol();
    void YeniKullaniciIstekGonder();
    void SifreIstekGonder();

public slots:
    void Button2Click(); // "Gönder"
    void Button1Click(); // "Kapat"

private:
    Tkullanicikayit(QWidget *owner, const TSonucBilgisi &bilgi, const Connection &baglanti);
    void istekGonder(const QString &baslik);
    bool baglan(BeklemeImleci &imlec);

    TIstek m_durum = TIstek::tyeni;
    QString _idsi;
    std::unique_ptr<Connection> con;
    std::unique_ptr<TSonucBilgisi> Bilgim;

    QLabel *m_lblid = nullptr;
    QLineEdit *m_firmaadi = nullptr;
    QLineEdit *m_adres1 = nullptr;
    QLineEdit *m_adres2 = nullptr;
    QLineEdit *m_ilce = nullptr;
    QLineEdit *m_sehir = nullptr;
    QLineEdit *m_telefon = nullptr;
    QLineEdit *m_fax = nullptr;
    QLineEdit *m_vd = nullptr;
    QLineEdit *m_vn = nullptr;
    QLineEdit *m_yetkili = nullptr;
    QLineEdit *m_kullaniciadi = nullptr;
    QLineEdit *m_sifre = nullptr;
    QLineEdit *m_mail = nullptr;
    QLineEdit *m_kargoambar = nullptr;
    QPushButton *m_gonder = nullptr;
    QPushButton *m_kapat = nullptr;
};

} // namespace kervo
