#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kervo {

class DataGrid;
class LocalTable;

// "Evrak Ayrıntısı": the lines of one invoice (fatura), its header data from the lines and its
// totals as the server computed them (alt, whose last row counts). The opener fills both tables,
// calls EnIyile and shows the window modally; it only reads.
class Tayrinti_fatura : public QDialog
{
    Q_OBJECT
public:
    explicit Tayrinti_fatura(QWidget *parent = nullptr);
    ~Tayrinti_fatura() override;

    LocalTable &fatura() const { return *m_fatura; }
    LocalTable &alt() const { return *m_alt; }

    // Prepares the loaded window: columns fitted to their contents (then stretched to the
    // grid's width), the totals from the last row of alt (0 for an empty value or table), the
    // header labels from a line of the invoice (empty without lines), the window's place and
    // size on its screen, the money formats of the lines.
    void EnIyile();
    // "Excel Kaydet": every line to a spreadsheet file the user names.
    void excelKaydet();

    DataGrid *cxGrid1DBTableView1() const { return m_grid; }
    QLabel *tarih() const { return m_tarih; }
    QLabel *evrakCinsi() const { return m_evrakCinsi; }
    QLabel *temsilci() const { return m_temsilci; }
    QLabel *evrakNo() const { return m_evrakNo; }
    QLabel *vade() const { return m_vade; }
    QLabel *toplam() const { return m_toplam; }
    QLabel *toplamIndirim() const { return m_toplamIndirim; }
    QLabel *matrah() const { return m_matrah; }
    QLabel *kdvTutar() const { return m_kdvTutar; }
    QLabel *kdvDahil() const { return m_kdvDahil; }
    QPushButton *kapat() const { return m_kapat; }
    QPushButton *excel() const { return m_excel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *altPanelKur();

    LocalTable *m_fatura;
    LocalTable *m_alt;
    DataGrid *m_grid = nullptr;
    QLabel *m_tarih = nullptr;
    QLabel *m_evrakCinsi = nullptr;
    QLabel *m_temsilci = nullptr;
    QLabel *m_evrakNo = nullptr;
    QLabel *m_vade = nullptr;
    QLabel *m_toplam = nullptr;
    QLabel *m_toplamIndirim = nullptr;
    QLabel *m_matrah = nullptr;
    QLabel *m_kdvTutar = nullptr;
    QLabel *m_kdvDahil = nullptr;
    QPushButton *m_kapat = nullptr;
    QPushButton *m_excel = nullptr;
};

} // namespace kervo
