#pragma once

#include <QWidget>

#include <functional>

namespace kervo {

class DataGrid;
class SekmeYukleyici;
class Kabuk;
class LocalTable;
class Oturum;

// The type icon of a document by the extension of its path (from the last dot, upper-cased,
// compared exactly): 4 PDF, 6 spreadsheet, 2 picture, 3 word processor, 5 presentation,
// 1 database, 0 anything else or none.
int DosyaTuruAl(const QString &yol);
// Where a downloaded document is saved: the user's desktop folder as the system names it
// (created when missing), else the downloads folder; throws std::runtime_error when neither
// can be had.
QString IndirmeKlasoru();
// A file name from the server reduced to a plain name that stays in the folder it is saved in:
// only the part after the last "/" or "\", characters file systems refuse (control characters,
// < > : " | ? *) as "_", no trailing blanks or dots, reserved device names prefixed with "_";
// "belge" when nothing is left.
QString guvenliDosyaAdi(const QString &adi);

// The "Dosyalar" tab: the documents the distributor offers (DosyaListesi2), loaded in the
// background the first time the tab is shown (again after a failed first load), each row with
// its type icon, description, download button and progress bar. "İndir" asks, downloads the
// document on the UI thread (the window stays usable; progress per 1024 bytes in the row), saves
// it on the desktop under its plain file name, plays the information sound and opens it. Only
// one download runs at a time. The file is written under a temporary name and takes its own only
// when complete, so a broken download never leaves part of a file under the document's name.
class Dosyalar : public QWidget
{
    Q_OBJECT
public:
    Dosyalar(Oturum &oturum, Kabuk &kabuk, QWidget *page);
    ~Dosyalar() override;

    // True while a download runs.
    bool _indirmeyapiliyormu = false;

    void tabdosyalarShow();
    bool yuklendi() const { return m_yuklendi; }
    bool yukleniyor() const;
    // "İndir" of a table row: asks, then downloads; nothing while a download runs.
    void indirTiklandi(int tabloSatiri);
    // Downloads document n into the desktop folder.
    void BelgeyiIndir(int n);

    LocalTable *dosyatable() const { return m_tablo; }
    DataGrid *grid() const { return m_grid; }

signals:
    void yuklemeBitti(bool hata);
    // A download ended: the saved path, empty when nothing was saved.
    void indirmeBitti(const QString &yol);

private:
    void ilerlemeYaz(int n, int yuzde);

    Oturum &m_oturum;
    Kabuk &m_kabuk;
    LocalTable *m_tablo;
    DataGrid *m_grid;
    bool m_yuklendi = false;
    SekmeYukleyici *m_yukleyici;
};

} // namespace kervo
