#pragma once

#include <QDialog>

#include <memory>

class QPushButton;

namespace kervo {

class Connection;
class DataGrid;
class LocalTable;
class TSonucBilgisi;

// "Sipariş Hareketleri": the order lines of the session's customer for every stock item
// (stokno 0) or for one, with the item's availability. The opener sets bilgi, stokno and
// bagim, applies the account kind (ElDekiGoster, DurumGizle), calls Getir and Goster and shows
// the window modally; it only reads.
class Ttumsiparisler : public QDialog
{
    Q_OBJECT
public:
    explicit Ttumsiparisler(QWidget *parent = nullptr);
    ~Ttumsiparisler() override;

    // A connection of the window's own, cloned from the main connection; open only in Getir.
    std::unique_ptr<Connection> bagim;
    // The main window's session record (not owned).
    TSonucBilgisi *bilgi = nullptr;
    // 0: every stock item; otherwise one stock number.
    int stokno = 0;

    // Salesperson sessions see the stock in hand ("Eldeki").
    void ElDekiGoster();
    // Accounts that see no availability lose the "Durum" column and its chooser entry.
    void DurumGizle();
    // Loads the lines: one plain open of bagim (no retry), TumSiparislerVer, money formats,
    // bagim closed on every path. An error of the open or the call leaves this function.
    void Getir();
    // 50, 50 from the screen's top-left corner, the screen's width less 100 and height less 150.
    void Goster();
    // "Excel Kaydet": every line to a spreadsheet file the user names.
    void excelKaydet();

    LocalTable &bakiyesepet() const { return *m_bakiyesepet; }
    DataGrid *grid() const { return m_grid; }
    QPushButton *kapat() const { return m_kapat; }
    QPushButton *excel() const { return m_excel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LocalTable *m_bakiyesepet;
    DataGrid *m_grid = nullptr;
    QPushButton *m_kapat = nullptr;
    QPushButton *m_excel = nullptr;
};

} // namespace kervo
