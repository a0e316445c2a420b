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

// What a screen may ask of the window around it: tabs, badges, busy animations, the search box,
// the basket reload and the header refresh. The main window implements it; tests may give a
// screen a small implementation of their own.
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
    virtual void mesgulGoster(Mesgul hangi, bool gorunur) = 0;
    // The search box of the search bar.
    virtual UpperCaseLineEdit *araedit() = 0;
    // Puts a text into the search box and starts the stock search.
    virtual void araeditAra(const QString &metin) = 0;
    // Reloads the basket, its badge and totals.
    virtual void SepetYukle() = 0;
    // Refreshes the header labels from the session record.
    virtual void BilgileriYaz() = 0;

signals:
    // The active tab changed.
    void sekmeDegisti(kervo::Sekme sekme);
    // "Ara" (or Enter) and "Temizle" of the search bar.
    void aramaIstendi();
    void temizlemeIstendi();
};

} // namespace kervo
