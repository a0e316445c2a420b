#pragma once

#include <QDialog>
#include <QSize>

class QPushButton;

namespace kervo {

class DataGrid;
class LocalTable;

// "Evrak Ayrıntı": the lines of one collection or payment document (TAH). The opener fills TAH,
// calls EnIyile and shows the window modally at its design size; it only reads.
class Tayrinti_tahsilat : public QDialog
{
    Q_OBJECT
public:
    explicit Tayrinti_tahsilat(QWidget *parent = nullptr);
    ~Tayrinti_tahsilat() override;

    static constexpr QSize kTasarimBoyutu{1064, 529};

    LocalTable &TAH() const { return *m_TAH; }

    // The money formats of the lines; the window keeps its design size.
    void EnIyile();
    // "Excel Kaydet": every line to a spreadsheet file the user names.
    void excelKaydet();

    DataGrid *cxGrid1DBTableView1() const { return m_grid; }
    QPushButton *kapat() const { return m_kapat; }
    QPushButton *excel() const { return m_excel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    LocalTable *m_TAH;
    DataGrid *m_grid = nullptr;
    QPushButton *m_kapat = nullptr;
    QPushButton *m_excel = nullptr;
};

} // namespace kervo
