#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

namespace kervo {

class Kabuk;
class Oturum;

// The branch code the payment page is asked for.
inline const QString kSube = QStringLiteral("KERVE");
// The lowest major version of the browser engine the page is shown inside the program with.
inline constexpr int kGomuluMotorSurumu = 110;

// The card payment page's address on the dealer web host: "velkart.html?carino=..&sube=..
// &firmasi=..&bakiye=..". Each value is percent-encoded on its own (UTF-8; letters, digits and
// "-._~,;:@!$'()*/" stay), so a firm name with "&", "#", "=" or "+" arrives as it is.
QString odemeSayfasiAdresi(qint32 carino, const QString &firmaAdi, const QString &bakiye);
// Whether the page shows inside the program: only with a browser engine of major version 110 on.
bool gomuluGorunumKullanilir(int motorSurumu);
// The distributor's public web site.
QUrl webSitesiAdresi();

// The embedded web view of the "Sanal Pos" tab. This program is built without a browser engine
// of its own (IESurumu() answers 0), so the page always opens in the external browser; the view
// keeps the address it was last sent to and shows it.
class WebGorunumu : public QWidget
{
    Q_OBJECT
public:
    explicit WebGorunumu(QWidget *parent = nullptr);
    void navigate(const QString &adres);
    const QString &adres() const { return m_adres; }
    // A note in place of the page (where the page opened instead); the address stays.
    void bilgiGoster(const QString &metin);
    QString bilgi() const;

private:
    QString m_adres;
    QLabel *m_etiket = nullptr;
};

// The "Sanal Pos" tab (sanalkart) and the general menu's web site item. Every activation of the
// tab asks the server for the account's balance and opens the payment page with it: inside the
// tab when the browser engine is recent enough, else in Chrome or Chromium, else in the system's
// default browser; with none of them the user is told so.
class SanalPos : public QObject
{
    Q_OBJECT
public:
    SanalPos(Oturum &oturum, Kabuk &kabuk, QWidget *sayfa);
    ~SanalPos() override;

    WebGorunumu *sitem() const { return m_sitem; }

    // The tab became active.
    void sanalkartShow();
    // The account's balance text from the server; empty when it could not be fetched.
    QString CariDurumAl();
    // The web site item: the public web site in the default browser, then the search box
    // selected and focused.
    void webSitesiAc();

    // Where the engine version and the browser's path come from (tests put their own).
    std::function<int()> motorSurumu;
    std::function<QString()> chromeYolu;

private:
    Oturum &m_oturum;
    Kabuk &m_kabuk;
    WebGorunumu *m_sitem = nullptr;
};

} // namespace kervo
