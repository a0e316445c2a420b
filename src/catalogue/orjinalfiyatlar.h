#pragma once

#include <QWidget>

class QToolButton;

namespace kervo {

class DataGrid;
class TForm1;
class UpperCaseLineEdit;

// The "Orjinal Fiyatlar" tab: a text looked up in the price list of original parts (no minimum
// length, no letter replacement), shown with code, description and prices with and without VAT
// over the main window's table KERVOLISTE.
class OrjinalFiyatlar : public QWidget
{
    Q_OBJECT
public:
    // Without a parent the screen fills the main window's "Orjinal Fiyatlar" page.
    explicit OrjinalFiyatlar(TForm1 &form, QWidget *parent = nullptr);
    ~OrjinalFiyatlar() override;

    // Enter in kervoedit: the search of its text; a blank text does nothing.
    void Ara();
    // "Temizle" of the tab.
    void Temizle();

    UpperCaseLineEdit *kervoedit() const { return m_kervoedit; }
    QToolButton *sSpeedButton3() const { return m_temizle; }
    DataGrid *grid() const { return m_grid; }

signals:
    // A search ended (after the grid was attached again).
    void aramaBitti(bool hata);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm1 &m_form;
    UpperCaseLineEdit *m_kervoedit;
    QToolButton *m_temizle;
    DataGrid *m_grid;
};

} // namespace kervo
