#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kervo {

class Oturum;

// "Kredi Durumu": the credit figures of the customer in use (dealer or the salesperson's chosen
// customer): credit limit, balance, open orders, what is left to order, the overdue amount and
// the oldest overdue invoice, as the server computes them from the statement and the customer
// card (KrediDurumuVer).
class TKrediDurumu : public QDialog
{
    Q_OBJECT
public:
    explicit TKrediDurumu(Oturum &oturum, QWidget *parent = nullptr);

    // Asks the server again; false when the figures could not be had (the user was told).
    bool yenile();

    QLabel *limit() const { return m_limit; }
    QLabel *bakiye() const { return m_bakiye; }
    QLabel *acikSiparis() const { return m_acik; }
    QLabel *kalan() const { return m_kalan; }
    QLabel *vadesiGecen() const { return m_gecen; }
    QLabel *enEskiFatura() const { return m_enEski; }
    QPushButton *kapat() const { return m_kapat; }

private:
    Oturum &m_oturum;
    QLabel *m_cari;
    QLabel *m_limit;
    QLabel *m_bakiye;
    QLabel *m_acik;
    QLabel *m_kalan;
    QLabel *m_gecen;
    QLabel *m_enEski;
    QPushButton *m_yenile;
    QPushButton *m_kapat;
};

} // namespace kervo
