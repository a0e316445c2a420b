#pragma once

#include <QWidget>

class QToolButton;

namespace kervo {

class DataGrid;
class Kabuk;
class LocalTable;
class Oturum;
class SekmeYukleyici;
class UpperCaseLineEdit;

// The "Orjinal Fiyatlar" tab: a text looked up in the price list of original parts (no minimum
// length, no letter replacement), shown with code, description and prices with and without VAT
// over its table KERVOLISTE.
class OrjinalFiyatlar : public QWidget
{
    Q_OBJECT
public:
    // The screen fills the page (its layout, when it has one).
    OrjinalFiyatlar(Oturum &oturum, Kabuk &kabuk, QWidget *page);
    ~OrjinalFiyatlar() override;

    // Enter in kervoedit: the search of its text; a blank text does nothing.
    void Ara();
    // "Temizle" of the tab.
    void Temizle();

    UpperCaseLineEdit *kervoedit() const { return m_kervoedit; }
    QToolButton *sSpeedButton3() const { return m_temizle; }
    DataGrid *grid() const { return m_grid; }
    LocalTable *KERVOLISTE() const { return m_KERVOLISTE; }

signals:
    // A search ended (after the grid was attached again).
    void aramaBitti(bool hata);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Oturum &m_oturum;
    Kabuk &m_kabuk;
    LocalTable *m_KERVOLISTE;
    UpperCaseLineEdit *m_kervoedit;
    QToolButton *m_temizle;
    DataGrid *m_grid;
    SekmeYukleyici *m_yukleyici;
};

} // namespace kervo
