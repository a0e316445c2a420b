#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace kervo {

class DataGrid;
class SekmeYukleyici;
class Kabuk;
class LocalTable;
class Oturum;
class Tayrinti_fatura;
class Tayrinti_tahsilat;

// What the kind of a statement row (TURADI) opens.
enum class EkstreHareketi {
    Yok,      // nothing
    Tahsilat, // exactly "Tahsilat" or "Tediye": the collection detail window
    Fatura,   // any other kind containing "Fatura": the invoice detail window
};

// Classifies a TURADI by exact, case-sensitive comparison.
EkstreHareketi ekstreHareketi(const QString &turAdi);

// The running balance of a statement table, row by row in table order: BAKIYE = the sum of
// BORC - ALACAK up to the row, in full precision; D = "B" for a debit balance, "A" for a credit
// balance and a single space for 0. An empty amount counts as 0. A table never filled (no
// columns) is left as it is. The cursor is back on the first row afterwards.
void EkstreBakiyeHesapla(LocalTable &ekstre);

// The "Cari Ekstre" tab: the account statement of the session's customer (EKSTRE), loaded in
// the background each time the tab is shown, with the running balance and its marks computed
// here and the net balance in the footer. "Hareket İncele" (and a double click) opens the
// invoice or collection behind a row.
//
// A showing while a load runs asks for one more load after it, so two loads never fill EKSTRE
// together.
class CariEkstre : public QWidget
{
    Q_OBJECT
public:
    CariEkstre(Oturum &oturum, Kabuk &kabuk, QWidget *page);
    ~CariEkstre() override;

    // The tab was shown: loads the statement in the background.
    void sccariekstreShow();
    bool yukleniyor() const;

    // "Hareket İncele" and a double click: the document of the focused row.
    void HareketIncele1Click();
    // The invoice and collection detail windows of a document key, loaded on the main
    // connection before they show.
    void faturaAyrintisiAc(int idno);
    void tahsilatAyrintisiAc(int idno);

    LocalTable *EKSTRE() const { return m_EKSTRE; }
    DataGrid *cxGridDBTableView4() const { return m_grid; }
    QMenu *popekstre() const { return m_popup; }
    QAction *hareketIncele() const { return m_incele; }

    // Shows a prepared window modally; replaceable so that a test can look at it instead.
    std::function<void(Tayrinti_fatura &)> faturaGoster;
    std::function<void(Tayrinti_tahsilat &)> tahsilatGoster;

signals:
    // A load ended (after the grid was attached again); failed when it could not be made.
    void yuklemeBitti(bool hata);

private:
    void yukle();

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    LocalTable *m_EKSTRE;
    DataGrid *m_grid;
    QMenu *m_popup;
    QAction *m_incele;
    SekmeYukleyici *m_yukleyici;
};

} // namespace kervo
