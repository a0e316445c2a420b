#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace kervo {

class DataGrid;
class Kabuk;
class LocalTable;
class OrantiliResim;
class Oturum;
class Tstokayarinti;

// The pick of an item from one of the lists (stock list, new items, campaign
// items) and the change of a basket line: prepares the add-to-basket dialog from the row, fetches
// the item's picture, shows the dialog and sends the confirmed line to the server, then reloads
// the basket. One per main window; everything runs on the UI thread on the main connection.
class UrunSecimi : public QObject
{
    Q_OBJECT
public:
    // The list a pick comes from; decides which add runs and which table holds the row.
    enum class Liste { Stok, Yeniler, Kampanyali };

    UrunSecimi(Oturum &oturum, Kabuk &kabuk, QObject *parent = nullptr);
    ~UrunSecimi() override;

    // The basket's table (lines are looked up there before an add) and the table behind each
    // list; set by whoever composes the screens.
    void setSepet(LocalTable *sepet) { m_sepet = sepet; }
    void setListe(Liste liste, LocalTable *tablo) { m_listeler[int(liste)] = tablo; }

    // Double click (or "Sepete Ekle") on a list: makes the focused grid row the current row of
    // the list's table, loads the basket when it is not loaded yet, then changes the basket line
    // of the item when there is one, otherwise adds the item. Nothing happens without a focused
    // row.
    void StokSec(DataGrid &grid, Liste liste);

    // New basket line from the current row of stok, YENILER or kampstok.
    void StoktanEkle(int stokno);
    void YenidenEkle(int stokno);
    void KampanyadanEkle(int stokno);
    // Change of the basket line with this SIRANO (the basket's "Satır Değiştir" calls it too).
    void SepetSatirDegistir(int sirano);

    // Fetches the item's JPEG on the main connection and shows it in the picture area; a
    // picture whose size is not the announced one, or no picture at all, leaves it empty.
    void ResimGetir(int stokno, OrantiliResim *picture);
    // A cost text such as "118.00 TL", "11.80 $" or "9,5 €" (VAT included, in its currency) as a
    // VAT-exclusive price in TL, rounded to two decimals. Throws std::invalid_argument with a
    // Turkish message when the text is not a number after cleaning.
    double MaliyetCevir(const QString &text) const;

    // Sends the current row of kaynak as a new basket line (SepetEkle) and reloads the basket
    // when the server answers 1. True when the line was added.
    bool SepeteGonder(LocalTable &kaynak, double miktar, double birimfiyat, double indoran);
    // Sends the change of a basket line (SepetGuncelle, stokno 0). True when the server answered
    // 1; the caller reloads the basket in any case.
    bool SatirGuncelleGonder(int sirano, double miktar, double birimfiyat, double indoran);

    // The picked row or basket line as read before the dialog opens.
    struct Satir;

    // How the dialog is shown: exec() by default. Tests replace it to drive the dialog.
    using DiyalogGosterici = std::function<int(Tstokayarinti &dialog)>;
    void setDiyalogGosterici(DiyalogGosterici gosterici);

signals:
    // A line was added or changed on the server (after the basket reload).
    void sepetDegisti();

private:
    int diyalogGoster(Tstokayarinti &dialog);
    void ekle(LocalTable *tablo, Liste liste, int stokno);
    bool ekleGonder(const Satir &satir, double miktar, double birimfiyat, double indoran);
    bool guncelleGonder(const Satir &satir, double miktar, double birimfiyat, double indoran);

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    LocalTable *m_sepet = nullptr;
    LocalTable *m_listeler[3] = {};
    DiyalogGosterici m_gosterici;
};

} // namespace kervo
