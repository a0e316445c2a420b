#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kervo {

class BusyIndicator;
class Connection;
class TSonucBilgisi;
class UpperCaseLineEdit;

// The release number of this client; the login opens the self-update when the server reports
// another one.
int istemciSurumu();

// The login window: a frameless top-level window shaped by its picture, with its own taskbar
// entry. It asks the server for the account registered to this computer (BuyukGetir), compares
// the typed name and password with it and writes ayar.ini. It closes with Accepted only for an
// accepted login; "Vazgeç" and the end of a new-account request end the process, and the caller
// ends it for any other result.
class Tgirisform : public QDialog
{
    Q_OBJECT
public:
    explicit Tgirisform(QWidget *parent = nullptr);
    ~Tgirisform() override;

    // Set by the caller before showing: the main window's connection template and session
    // record (the login result is copied into it).
    Connection *bagim = nullptr;
    TSonucBilgisi *Bilgim = nullptr;
    // This computer's identifier, taken when the window is created.
    QString idsi;

    // The customer selection of a salesperson login (MusteriTipi 1 or 2), run modally on the same
    // connection template and session record; anything but true ends the process. The main
    // window sets it (the customer console); without one the login accepts.
    std::function<bool(Tgirisform &giris, Connection &baglanti, TSonucBilgisi &bilgi)>
        musteriSecimi;

    UpperCaseLineEdit *adi() const { return m_adi; }
    UpperCaseLineEdit *sifre() const { return m_sifre; }
    QCheckBox *benihatirla() const { return m_benihatirla; }
    QPushButton *Button1() const { return m_giris; }
    QPushButton *Button2() const { return m_vazgec; }
    BusyIndicator *RxGIFAnimator1() const { return m_animasyon; }

    // The connect step (on a pool thread): opens baglanti (a clone of the connection template)
    // with BaglantiAc, copies the account BuyukGetir answers for computer id into bilgi, closes
    // the connection and sets the computer fields afresh. False when the server cannot be
    // reached, the call fails or it answers no record.
    static bool SunucuyaBaglan(Connection &baglanti, const QString &id, TSonucBilgisi &bilgi);

public slots:
    // "Giriş": the login in two background steps (host text, then SunucuyaBaglan).
    void Giris();
    // "Vazgeç": ends the process.
    void Vazgec();

signals:
    // A login attempt has been decided (message shown, window closed or another window opened
    // and closed); for tests and the demo log.
    void girisDenemesiBitti();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Devamet(const QString &host);
    // The decisions after the server's answer: self-update, new-account request, comparison.
    void karariVer();
    void AyarlariOku();
    void AyarlariYaz();
    void hataliGiris();
    void bosAlanUyarisi(UpperCaseLineEdit *edit, const QString &text);

    UpperCaseLineEdit *m_adi = nullptr;
    UpperCaseLineEdit *m_sifre = nullptr;
    QCheckBox *m_benihatirla = nullptr;
    QPushButton *m_giris = nullptr;
    QPushButton *m_vazgec = nullptr;
    BusyIndicator *m_animasyon = nullptr;
    QImage m_resim;
    bool m_surukleniyor = false;
    QPoint m_surukleBaslangici;
    bool m_ortalandi = false;
};

} // namespace kervo
