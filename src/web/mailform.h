#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kervo {

class Connection;
class TSonucBilgisi;

// The lines of a text box as one value: joined with commas; a line holding a blank, a control
// character, a double quote or a comma goes in double quotes with each quote written twice; an
// empty line adds nothing between its commas; a single empty line is written as two quotes.
QString satirlariBirlestir(const QStringList &satirlar);
// The lines of a multi-line box's text as the box counts them: broken at line ends, a last
// empty line after a final line end not counted.
QStringList kutuSatirlari(const QString &metin);

// "Mail Gönder": a message from the dealer to the company. The subject (baslik, labelled
// "Konu:") and the text (konu, labelled "Mail:") go to the server with the sender's customer
// card (MailGonserCariNormal), in the background on the window's own connection copy. The window
// stays open after a send; "Kapat" closes it only while no send runs.
class Tmailform : public QDialog
{
    Q_OBJECT
public:
    static std::unique_ptr<Tmailform> Ac(QWidget *owner, const TSonucBilgisi &bilgi,
                                         const Connection &baglanti);
    ~Tmailform() override;

    QLineEdit *baslik() const { return m_baslik; }
    QPlainTextEdit *konu() const { return m_konu; }
    QPushButton *Button1() const { return m_kapat; }  // "Kapat"
    QPushButton *Button2() const { return m_gonder; } // "Gönder"
    const TSonucBilgisi &Bilgim() const { return *m_bilgim; }
    // The connection copy every send of this window uses.
    const Connection &con() const { return *m_con; }
    bool gonderiliyor() const;

    // True when subject and text hold something; otherwise warns about the first empty one and
    // puts the focus there with its text selected.
    bool MailKontrol();

public slots:
    void Button2Click(); // "Gönder"
    void Button1Click(); // "Kapat"
    // Escape acts as "Kapat".
    void reject() override;

signals:
    // A send ended and its message was shown.
    void gonderimBitti(bool basarisiz);

protected:
    // The close box closes the window even while a send runs; the send then finishes on its
    // own connection copy and its outcome is not shown.
    void closeEvent(QCloseEvent *event) override;

private:
    Tmailform(QWidget *owner, const TSonucBilgisi &bilgi, const Connection &baglanti);

    std::shared_ptr<Connection> m_con;
    std::unique_ptr<TSonucBilgisi> m_bilgim;
    QLineEdit *m_baslik = nullptr;
    QPlainTextEdit *m_konu = nullptr;
    QPushButton *m_gonder = nullptr;
    QPushButton *m_kapat = nullptr;
};

} // namespace kervo
