#pragma once

#include "basket/siparistutari.h"

#include <QDialog>
#include <QList>

#include <functional>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kervo {

class DataGrid;
class LocalTable;
class TSiparisDipAyrinti;

// "Sipariş Ayrıntısı": the lines of one order (sepet) with the totals computed here, and the
// order's footer (asagi: state, delivery, carrier, who placed it, both notes and the
// salesperson's note). The opener fills sepet and asagi, calls SepetHesapla and shows the window
// modally; it only reads.
class Tayrinti_siparis : public QDialog
{
    Q_OBJECT
public:
    explicit Tayrinti_siparis(QWidget *parent = nullptr);
    ~Tayrinti_siparis() override;

    // The order's lines and footer; both live as long as the window.
    LocalTable &sepet() const { return *m_sepet; }
    TSiparisDipAyrinti &asagi() const { return *m_asagi; }

    // Totals of every line (running sums rounded after each line, 18 % VAT on the net total),
    // the footer texts and the window's place and size on its screen.
    void SepetHesapla();
    // Totals of the last SepetHesapla; empty before it.
    std::optional<SepetToplami> toplamlar() const { return m_toplam; }

    // "Excel Kaydet": every line to a spreadsheet file the user names.
    void excelKaydet();

    DataGrid *cxGridDBTableView1() const { return m_grid; }
    QLabel *durumu() const { return m_durumu; }
    QLabel *teslimCinsi() const { return m_teslimCinsi; }
    QLabel *kargoCinsi() const { return m_kargoCinsi; }
    QLabel *kargo() const { return m_kargo; }
    QLabel *veren() const { return m_veren; }
    QPlainTextEdit *sizinMesaj() const { return m_sizinMesaj; }
    QPlainTextEdit *bizimMesaj() const { return m_bizimMesaj; }
    QLabel *toplaml() const { return m_tutarlar.toplam; }
    QLabel *indirimToplaml() const { return m_tutarlar.indirim; }
    QLabel *araToplaml() const { return m_tutarlar.ara; }
    QLabel *vergil() const { return m_tutarlar.vergi; }
    QLabel *genelToplaml() const { return m_tutarlar.genel; }
    QPushButton *kapat() const { return m_kapat; }
    QPushButton *excel() const { return m_excel; }

    // "Tekrar Sipariş Et" (the whole order) and "Seçilenleri Tekrar Sipariş Et" (the lines
    // selected in the grid, by their order line numbers SIRANO): shown once the opener says what
    // they do.
    void setTekrarSiparis(std::function<void(const QList<qint32> &satirlar)> tekrar);
    QPushButton *tekrarSiparis() const { return m_tekrar; }
    QPushButton *secilenleriTekrarSiparis() const { return m_secilenleriTekrar; }
    // The order line numbers of the selected lines.
    QList<qint32> seciliSatirlar() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *altPanelKur();

    LocalTable *m_sepet;
    std::unique_ptr<TSiparisDipAyrinti> m_asagi;
    std::optional<SepetToplami> m_toplam;
    DataGrid *m_grid = nullptr;
    QLabel *m_durumu = nullptr;
    QLabel *m_teslimCinsi = nullptr;
    QLabel *m_kargoCinsi = nullptr;
    QLabel *m_kargo = nullptr;
    QLabel *m_veren = nullptr;
    QPlainTextEdit *m_sizinMesaj = nullptr;
    QPlainTextEdit *m_bizimMesaj = nullptr;
    SiparisTutarlari m_tutarlar;
    QPushButton *m_kapat = nullptr;
    QPushButton *m_excel = nullptr;
    QPushButton *m_tekrar = nullptr;
    QPushButton *m_secilenleriTekrar = nullptr;
    std::function<void(const QList<qint32> &)> m_tekrarEt;
};

} // namespace kervo
