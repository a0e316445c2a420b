#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kervo {

class Kabuk;
class LocalTable;
class Oturum;

// "Hızlı Sipariş": a list of codes and quantities typed, pasted or read from a CSV or .xlsx file
// (the basket's own "Excel Kaydet" file among them), checked on the server in one call, shown
// line by line with what was found (an ambiguous code offers its items to choose from), and the
// lines ticked put into the basket in one transaction with "Sepete Ekle".
class THizliSiparis : public QDialog
{
    Q_OBJECT
public:
    THizliSiparis(Oturum &oturum, Kabuk &kabuk, QWidget *parent = nullptr);
    ~THizliSiparis() override;

    // One line of the list: a code (our code, barcode, OE number or maker's code) and its
    // quantity as written (empty: 1).
    struct Satir
    {
        QString kod;
        QString miktar;
        bool operator==(const Satir &o) const { return kod == o.kod && miktar == o.miktar; }
    };
    // The lines of a typed or pasted text: "code quantity" separated by a tab or ";" (the code
    // may then hold blanks, as OE numbers do), else by blanks with the quantity last when it is
    // a number. Blank lines are left out.
    static QList<Satir> satirlariAyir(const QString &metin);
    // The lines of a CSV or .xlsx file: the code and quantity columns by their captions
    // ("Barkod", "Kod", "Stok Kodu", "OE No" ...; "Miktar", "Adet"), else the first two columns.
    // Nothing when the file cannot be read, with the reason in hata.
    static std::optional<QList<Satir>> dosyadanOku(const QString &yol, QString *hata = nullptr);

    // "Kontrol Et": the list checked on the server, the grid filled. False when it could not be
    // checked (the user was told).
    bool kontrolEt();
    // "Sepete Ekle": the ticked lines (and the chosen item of each ambiguous line) into the
    // basket, all or none. False when nothing was stored.
    bool sepeteEkle();
    // "Dosyadan Al": the file's lines into the list box, then checked.
    bool dosyaAl(const QString &yol);

    // Asks for the file to read (a test answers without a dialog).
    std::function<QString()> dosyaSec;

    QPlainTextEdit *liste() const { return m_liste; }
    QTableWidget *tablo() const { return m_tablo; }
    QPushButton *kontrolTusu() const { return m_kontrol; }
    QPushButton *dosyaTusu() const { return m_dosya; }
    QPushButton *sepeteEkleTusu() const { return m_sepeteEkle; }
    QPushButton *kapatTusu() const { return m_kapat; }
    QLabel *ozet() const { return m_ozet; }

    // Grid columns.
    enum Sutun {
        cSec,
        cSatir,
        cKod,
        cMiktar,
        cDurum,
        cBarkod,
        cAdi,
        cMarka,
        cFiyat,
        cTutar,
        cStok
    };

private:
    void tabloyuDoldur(LocalTable &sonuc);
    void ozetiYaz();

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    QPlainTextEdit *m_liste;
    QTableWidget *m_tablo;
    QPushButton *m_kontrol;
    QPushButton *m_dosya;
    QPushButton *m_sepeteEkle;
    QPushButton *m_kapat;
    QLabel *m_ozet;
};

} // namespace kervo
