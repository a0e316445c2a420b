#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QToolButton;
class QPushButton;

namespace kervo {

class BusyIndicator;
class Connection;
class TSonucBilgisi;

// The opening adverts, one at a time: the advert's title, its picture and a counter ("2 / 5"),
// with previous and next (also the left and right arrow keys) and "Kapat". A click on the
// picture of an advert with a search text closes the window with OK (the caller reads arama);
// any other key, "Kapat" or a click on a picture without a search text close it with Cancel.
// Each page is loaded in the background on the window's own connection; while a page loads the
// buttons are disabled and the arrow keys do nothing, so two loads never update the window
// together. A page that cannot be loaded leaves the window as it was.
class Tacilisreklam : public QDialog
{
    Q_OBJECT
public:
    // The window for an owner, with its own copies of the session record and the connection;
    // starts loading advert 1.
    static std::unique_ptr<Tacilisreklam> Ac(QWidget *owner, const TSonucBilgisi &bilgi,
                                             const Connection &sablon);
    ~Tacilisreklam() override;

    // Shows advert i (counted from 1).
    void REsimGoster(int i);
    void Button1Click();    // previous
    void Button2Click();    // next
    void Button1xxxClick(); // "Kapat"
    void cxImage1Click();

    // Search text of the advert shown.
    QString arama;
    int adet = 0;
    int sirasi = 1;
    bool yukleniyor() const { return m_yukleniyor; }

    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }
    QLabel *cxImage1() const { return m_resim; }
    QToolButton *Button1() const { return m_onceki; }
    QToolButton *Button2() const { return m_sonraki; }
    QPushButton *Button1xxx() const { return m_kapat; }
    BusyIndicator *gifstokara() const { return m_gif; }

signals:
    // A page load ended (shown or not).
    void sayfaYuklendi(bool basarili);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Tacilisreklam(QWidget *owner, const TSonucBilgisi &bilgi, const Connection &sablon);
    void sayacYaz();
    bool tusaBas(int key);

    std::shared_ptr<Connection> m_con;
    std::unique_ptr<TSonucBilgisi> m_bilgim;
    bool m_yukleniyor = false;
    int m_gosterilen = 0; // the number of the advert on screen, 0 before the first
    QLabel *m_label1 = nullptr;
    QLabel *m_resim = nullptr;
    QLabel *m_label2 = nullptr;
    QToolButton *m_onceki = nullptr;
    QToolButton *m_sonraki = nullptr;
    QPushButton *m_kapat = nullptr;
    BusyIndicator *m_gif = nullptr;
};

} // namespace kervo
