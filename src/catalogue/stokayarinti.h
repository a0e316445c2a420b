#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace kervo {

struct DiyalogDegerleri;
class MoneyEdit;
class OrantiliResim;
class SpinEdit;

// "Sepete Ekle": one stock item with its picture, the quantity and the prices of the line.
// The caller fills texts, prices, kdvoran and kdvlifiyat (and makes the unit price and the
// discount rate editable for salespeople), shows it modally and, after OK, reads the quantity and
// the prices. While the user types, the net price, the price with VAT and the line total follow.
// It talks to no server.
class Tstokayarinti : public QDialog
{
    Q_OBJECT
public:
    explicit Tstokayarinti(QWidget *parent = nullptr);

    QLabel *barkod() const { return m_barkod; }
    QLabel *adi() const { return m_adi; }
    QLabel *finishkod() const { return m_finishkod; }
    QLabel *marka() const { return m_marka; }
    QLabel *model() const { return m_model; }
    OrantiliResim *Image1() const { return m_image; }
    SpinEdit *adet() const { return m_adet; }
    MoneyEdit *birimfiyat() const { return m_birimfiyat; }
    QLabel *indirimoran() const { return m_indirimoran; }
    MoneyEdit *indoran() const { return m_indoran; }
    MoneyEdit *indtutar() const { return m_indtutar; }
    MoneyEdit *kdvdahiltutar() const { return m_kdvdahiltutar; }
    MoneyEdit *geneltutar() const { return m_geneltutar; }
    QPushButton *ParcaliTus1() const { return m_tamam; }
    QPushButton *ParcaliTus2() const { return m_vazgec; }

    // Price with VAT of the first total, and the VAT rate in per cent.
    double kdvlifiyat = 0;
    double kdvoran = 0;

    // Writes the prepared values into the boxes (no recompute): prices, rate, the text before
    // the rate, kdvoran, kdvlifiyat and the quantity.
    void degerleriYaz(const DiyalogDegerleri &degerler);
    // Unit price and discount rate editable (salespeople) or read-only.
    void setFiyatDegistirilebilir(bool editable);
    // Captions the dialog for changing an existing basket line ("Sepet Satırı Değiştir", the
    // button "Değiştir") instead of adding one.
    void satirDegistirmeIcin();
    // The quantity as typed; empty when it cannot be read or lies outside 1-10000.
    std::optional<double> adetDegeri() const;

    // First total: geneltutar from the quantity and kdvlifiyat.
    void TutarYaz();
    // Recompute: net price, price with VAT and line total from unit price, discount rate, VAT
    // rate and quantity; a rate label "İndirim:  % ..." shows the rate now in the box.
    void Hesapla();

    // "OK" only with a quantity the box shows (1 to 10000): otherwise a short beep and the
    // window stays open, so that no other quantity can be sent.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ortala();

    QLabel *m_barkod;
    QLabel *m_adi;
    QLabel *m_finishkod;
    QLabel *m_marka;
    QLabel *m_model;
    OrantiliResim *m_image;
    SpinEdit *m_adet;
    MoneyEdit *m_birimfiyat;
    QLabel *m_indirimoran;
    MoneyEdit *m_indoran;
    MoneyEdit *m_indtutar;
    MoneyEdit *m_kdvdahiltutar;
    MoneyEdit *m_geneltutar;
    QPushButton *m_tamam;
    QPushButton *m_vazgec;
};

} // namespace kervo
