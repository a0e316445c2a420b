#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLabel;

namespace kervo {

class Kabuk;
class LocalTable;
class MarqueeLine;
class Oturum;
class Tacilisreklam;

// The notice areas of the main window that the start-up task fills, one loader after the other
// on its worker thread: the news line (KayanYaziAl), the banner (BannerREsimAl), the number of
// opening adverts with the currency rates (AcilisReklamAdetAl) and the tab badges (BalonlarAl).
// Each opens its own connection copy; one that cannot connect shows the connection message and
// the next loader still runs. Every change to a control, and the rates the product pick prices
// with, are handed to the UI thread in order, so they are all in place when the task's
// completion runs there. After it, AcilisReklamGoster offers the opening adverts once.
class BaslangicBildirimleri : public QObject
{
    Q_OBJECT
public:
    // What the loaders fill: the window's news line, its rates label, its banner (a function
    // that shows GIF bytes and answers whether they were a picture) and its advert count.
    struct Hedefler
    {
        MarqueeLine *kayanyazi = nullptr;
        QLabel *kurlar = nullptr;
        std::function<bool(const QByteArray &)> bannerGoster;
        int *acilisAdet = nullptr;
    };

    BaslangicBildirimleri(Oturum &oturum, Kabuk &kabuk, Hedefler hedefler,
                          QObject *parent = nullptr);
    ~BaslangicBildirimleri() override;

    // The four loaders in order; runs on the start-up task's worker thread.
    void yukle();
    void KayanYaziAl();
    void BannerREsimAl();
    void AcilisReklamAdetAl();
    void BalonlarAl();

    // UI thread, after the start-up task: the advert window when there are adverts, and what
    // the advert picked asks for.
    void AcilisReklamGoster();
    // How the advert window is shown: exec() by default; tests replace it.
    std::function<int(Tacilisreklam &)> reklamGoster;

    // The caption of the rates label: "           Kurlar: $: 18,65          €: 19,9   " with the
    // locale's decimal separator.
    static QString kurYazisi(double usd, double eur, const QLocale &locale);

private:
    // Runs a step on the UI thread, after the steps handed over before it.
    void arayuzde(std::function<void()> adim);
    void baglantiMesaji();

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    Hedefler m_hedef;
};

} // namespace kervo
