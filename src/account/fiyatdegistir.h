#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kervo {

class MoneyEdit;

// "Fiyat Değiştir": a new unit price (_fiyat) and discount rate (_iskonto, 0 to 100) for an open
// balance line. Each key released in either field shows the net price and the price with the
// line's own VAT rate (setKdvOrani, 18 until set), computed as the server computes the line
// (netUnitPrice, priceWithVat); until then the result labels keep their design text. The rate box
// shows a plain rate, the price box its amount in TL.
class Tfiyatdegistir : public QDialog
{
    Q_OBJECT
public:
    explicit Tfiyatdegistir(QWidget *parent = nullptr);
    ~Tfiyatdegistir() override;

    // The net price of a price and a rate: price - rate x price / 100 when the rate is above 0,
    // the discount rounded to the kuruş (netUnitPrice).
    static double netFiyat(double fiyat, double oran);
    // The VAT rate of the line whose price changes (KDV), in percent.
    void setKdvOrani(double oran) { m_kdvOrani = oran; }

    // The fields' values as typed (what cannot be read counts as 0).
    double fiyat() const;
    double iskonto() const;
    // Shows the net and VAT-inclusive prices of the fields' values.
    void hesapla();

    MoneyEdit *_fiyat() const { return m_fiyat; }
    MoneyEdit *_iskonto() const { return m_iskonto; }
    QLabel *LBLNET() const { return m_net; }
    QLabel *LABELKDV() const { return m_kdv; }
    QPushButton *degistir() const { return m_degistir; }
    QPushButton *vazgec() const { return m_vazgec; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    MoneyEdit *m_fiyat = nullptr;
    MoneyEdit *m_iskonto = nullptr;
    QLabel *m_net = nullptr;
    QLabel *m_kdv = nullptr;
    QPushButton *m_degistir = nullptr;
    QPushButton *m_vazgec = nullptr;
    double m_kdvOrani = 18;
};

} // namespace kervo
