#pragma once

#include <QString>

#include <initializer_list>

#include <Qt>

class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kervo {

// A label that shows a value: plain text (no markup, no accelerator marks from a server's
// text), vertically centred, named objectName.
QLabel *degerEtiketi(const char *objectName, QWidget *parent, Qt::Alignment hiza = Qt::AlignLeft);

// One line of an amounts box: its caption, the object name of its value label, and where the
// label is handed back.
struct TutarSatiri
{
    QString baslik;
    const char *ad;
    QLabel **etiket;
};

// The amounts box of the detail windows: per line its caption at the left and its value at
// the right, at least degerGenisligi wide; the last line (the grand total) in bold. An empty
// baslik leaves the box without a title.
QGroupBox *tutarKutusu(const QString &baslik, const char *objectName,
                       std::initializer_list<TutarSatiri> satirlar, int degerGenisligi,
                       QWidget *parent);

// "Kapat" (closes the dialog as Escape does) above "Excel Kaydet", at the top of a column of
// their own; named kapat and excelkaydet. The caller connects "Excel Kaydet".
QVBoxLayout *kapatVeExcelTuslari(QDialog *dialog, QWidget *parent, QPushButton **kapat,
                                 QPushButton **excel);

} // namespace kervo
