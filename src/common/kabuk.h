#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kervo {

class UpperCaseLineEdit;

// The tabs of the main window, in their order.
enum class Sekme {
    StokListesi,
    Sepet,
    Oncekiler,
    CariEkstre,
    Yeniler,
    Kampanyali,
    Duyurular,
    Bakiyeler,
    OrjinalFiyatlar,
    Dosyalar,
    SanalPos,
};

// The busy animations of the search bar, in their order.
enum class Mesgul {
    StokAra,
    Yeniler,
    Kampanyali,
    Duyuru,
    Ekstre,
    Oncekiler,
    SanalPos,
    Dosyalar,
    KervoAra,
};

// What a screen may ask of the window around it: tabs, badges, the busy state, the search box,
// the basket reload and the header refresh. The main window implements it; tests give a screen a
// small implementation of their own (tests/support/testkabuk.h).
class Kabuk : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Kabuk() override;

    // The window dialogs are parented to (and whose activation the screens ask about).
    virtual QWidget *pencere() = 0;
    // The page a screen of that tab fills.
    virtual QWidget *sayfa(Sekme sekme) = 0;
    virtual void sekmeyeGec(Sekme sekme) = 0;
    virtual bool etkinSekme(Sekme sekme) const = 0;
    virtual void setRozet(Sekme sekme, int sayi) = 0;
    virtual void setSekmeBasligi(Sekme sekme, const QString &baslik) = 0;

    // The busy state, the shell's own: which background works run. Each shows as its animation;
    // while the stock search runs (Mesgul::StokAra) the search bar starts no other search and
    // "Temizle" does nothing.
    void setMesgul(Mesgul hangi, bool mesgul);
    bool mesgul(Mesgul hangi) const;
    bool aramaSuruyor() const { return mesgul(Mesgul::StokAra); }

    // The search box itself, for the stock list's handling of its keys (letters replaced as
    // typed, Down to the list). Its text reaches the screens with aramaIstendi.
    virtual UpperCaseLineEdit *araedit() = 0;
    // Puts a text into the search box and asks for the stock search as "Ara" does; nothing while
    // a search runs. The main window goes through its own "Ara".
    virtual void araeditAra(const QString &metin);
    // Selects the text of the search box and gives it the keyboard.
    void aramaKutusunaDon();
    // Empties the search box and gives it the keyboard.
    void aramaKutusunuBosalt();
    // Reloads the basket, its badge and totals.
    virtual void SepetYukle() = 0;
    // Refreshes the header labels from the session record.
    virtual void BilgileriYaz() = 0;

signals:
    // The active tab changed.
    void sekmeDegisti(kervo::Sekme sekme);
    // A background work started or ended (setMesgul).
    void mesgulDegisti(kervo::Mesgul hangi, bool mesgul);
    // "Ara" (or Enter) with the text of the search box, and "Temizle", of the search bar; the
    // shell sends neither while a search runs.
    void aramaIstendi(const QString &metin);
    void temizlemeIstendi();

private:
    unsigned m_mesgul = 0;
};

} // namespace kervo
