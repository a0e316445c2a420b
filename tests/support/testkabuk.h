#pragma once

#include "common/kabuk.h"
#include "common/oturum.h"

#include <QMap>
#include <QString>

#include <memory>

class QStackedWidget;

namespace kervo {

class TSonucBilgisi;

// The window around one screen in a test, instead of the whole main window: a plain window with
// the search box and one page per tab (each with a vertical layout the screen fills, as the main
// window's pages), and a session whose connection points at the test's application server
// (create it after the TestServer). It records what the screen asks of its window: the tab
// made active, badges, tab captions, basket reloads and header refreshes; the busy state and the
// search requests are the shell's own (Kabuk).
class TestKabuk : public Kabuk
{
    Q_OBJECT
public:
    explicit TestKabuk(QObject *parent = nullptr);
    ~TestKabuk() override;

    Oturum &oturum() const { return *m_oturum; }
    TSonucBilgisi &sbilgi() const;
    // Signs the session in as user (TestServer::signIn), as the login does, and decides the
    // rules of its account kind.
    void girisYap(const QString &user);

    // The window as the user would see it (pages stacked under the search box).
    QWidget &pencereWidget() const { return *m_pencere; }

    QWidget *pencere() override;
    QWidget *sayfa(Sekme sekme) override;
    // Makes the tab active and announces it (sekmeDegisti) when it was not.
    void sekmeyeGec(Sekme sekme) override;
    bool etkinSekme(Sekme sekme) const override;
    void setRozet(Sekme sekme, int sayi) override;
    void setSekmeBasligi(Sekme sekme, const QString &baslik) override;
    UpperCaseLineEdit *araedit() override { return m_araedit; }
    void SepetYukle() override;
    void BilgileriYaz() override { ++bilgiYazmalari; }

    // What the screen asked for.
    Sekme etkin() const;
    // The badge of a tab (-1: none set).
    int rozet(Sekme sekme) const { return m_rozetler.value(sekme, -1); }
    QString sekmeBasligi(Sekme sekme) const { return m_basliklar.value(sekme); }
    int sepetYuklemeleri = 0;
    int bilgiYazmalari = 0;
    // What SepetYukle does besides being counted (a test composing the basket screen reloads
    // it here).
    std::function<void()> sepetYukle;

private:
    std::unique_ptr<QWidget> m_pencere;
    Oturum *m_oturum;
    UpperCaseLineEdit *m_araedit;
    QStackedWidget *m_sayfalar;
    QWidget *m_sayfa[11] = {};
    QMap<Sekme, int> m_rozetler;
    QMap<Sekme, QString> m_basliklar;
};

} // namespace kervo
