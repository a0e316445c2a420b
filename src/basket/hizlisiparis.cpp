/*
 * Builds the "Hızlı Sipariş" dialog and takes a list of codes through to the basket. Text typed
 * into the list box, or a file's rows written into it by dosyaAl, is split by satirlariAyir and
 * sent by kontrolEt to HizliSiparisKontrol in one call. tabloyuDoldur turns the result into one
 * grid row per list line, with a combo box for an ambiguous code. The check cell of each grid row
 * carries the chosen stock number under kStokNoRolu, which ozetiYaz counts and sepeteEkle sends to
 * HizliSiparisEkle. Editing the list after a check disables "Sepete Ekle" until the list is
 * checked again.
 */
#include "basket/hizlisiparis.h"

#include "common/kabuk.h"
#include "common/mesajgoster.h"
#include "common/oturum.h"
#include "common/parabicimle.h"
#include "platform/grid/xlsxreader.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/kurallar.h"
#include "wire/sonucbilgisi.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace kervo {

namespace {

// What the server's check found (SONUC).
enum Sonuc { kBulundu = 1, kBelirsiz = 2, kBulunamadi = 3, kSiparisEdilemez = 4 };

// Where the grid keeps a line's stock number (0: none chosen) and its state.
constexpr int kStokNoRolu = Qt::UserRole + 1;

// True for digits with at most one "." or "," fraction. "2", "2,5" and "2.5" pass; ".5", "-1" and
// "1e3" do not, so such a last word stays part of the code.
bool sayiMi(const QString &s)
{
    static const QRegularExpression sayi(QStringLiteral("^\\d+([.,]\\d+)?$"));
    return sayi.match(s).hasMatch();
}

// A caption as compared: upper case without Turkish marks and blanks.
QString baslikAnahtari(const QString &baslik)
{
    QString s = buyukHarf(baslik.trimmed());
    static const std::pair<char16_t, char16_t> harfler[] = {
        {u'İ', u'I'}, {u'Ç', u'C'}, {u'Ğ', u'G'}, {u'Ö', u'O'}, {u'Ş', u'S'}, {u'Ü', u'U'}};
    for (const auto &[turkce, duz] : harfler)
        s.replace(QChar(turkce), QChar(duz));
    // Every character outside A-Z and 0-9 is removed, blanks and any other letter included. For
    // example "STOK KODU" becomes "STOKKODU" and "ÜRÜN KODU" becomes "URUNKODU", which match the
    // captions dosyadanOku looks for.
    s.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    return s;
}

// Splits a text file into rows of trimmed cells and honours double quotes. Rows break only at line
// breaks, so an empty line, including the one after a final newline, gives a row holding one empty
// cell.
QList<QStringList> csvSatirlari(const QByteArray &veri)
{
    QString metin = QString::fromUtf8(veri);
    // A leading byte-order mark would otherwise stick to the first caption and keep it from
    // matching.
    if (metin.startsWith(QChar(0xFEFF)))
        metin.remove(0, 1);
    const QStringList satirlar = metin.split(QRegularExpression(QStringLiteral("\r?\n")));
    // The separator the first line uses most: ";" (Turkish Excel), tab or ",".
    QChar ayirici = u';';
    const QString ilk = satirlar.value(0);
    if (ilk.count(u'\t') > ilk.count(ayirici))
        ayirici = u'\t';
    // Tab replaces ";" only when there are more tabs, and "," replaces whichever was chosen only
    // when there are more commas. In "a,b,c\tx" one tab beats no semicolon, then two commas beat
    // one tab, so "," is the separator.
    if (ilk.count(u',') > ilk.count(ayirici))
        ayirici = u',';
    QList<QStringList> out;
    for (const QString &satir : satirlar) {
        QStringList hucreler;
        QString hucre;
        bool tirnak = false;
        for (qsizetype i = 0; i < satir.size(); ++i) {
            const QChar c = satir[i];
            if (c == u'"') {
                // Inside quotes a pair "" stands for one quote character and the second is
                // skipped. Any other quote opens or closes quoting, and a separator inside quotes
                // stays in the cell.
                if (tirnak && i + 1 < satir.size() && satir[i + 1] == u'"') {
                    hucre += c;
                    ++i;
                } else {
                    tirnak = !tirnak;
                }
            } else if (c == ayirici && !tirnak) {
                hucreler << hucre.trimmed();
                hucre.clear();
            } else {
                hucre += c;
            }
        }
        hucreler << hucre.trimmed();
        out << hucreler;
    }
    return out;
}

QString paraMetni(double v)
{
    return formatNumber(v, kParaBicimi, QLocale());
}

} // namespace

THizliSiparis::THizliSiparis(Oturum &oturum, Kabuk &kabuk, QWidget *parent)
    : QDialog(parent)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
{
    setObjectName(QStringLiteral("HizliSiparis"));
    setWindowTitle(QStringLiteral("Hızlı Sipariş"));
    // The default picker shows an open-file dialog. An empty answer, as on cancel, reads nothing,
    // and a caller may replace the picker.
    dosyaSec = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Listeyi Dosyadan Al"), QString(),
            QStringLiteral("Listeler (*.xlsx *.csv *.txt);;Tüm Dosyalar (*)"));
    };

    auto *dikey = new QVBoxLayout(this);
    auto *listeBasligi = new QLabel(
        QStringLiteral("&Liste (her satırda kod ve miktar; boşluk, sekme ya da ; ile):"), this);
    m_liste = new QPlainTextEdit(this);
    m_liste->setObjectName(QStringLiteral("liste"));
    m_liste->setTabChangesFocus(true);
    m_liste->setPlaceholderText(
        QStringLiteral("8694000000123 2\n1K0 615 301 AA;4\nBOSCH 0986.45\t1"));
    m_liste->setMaximumHeight(150);
    listeBasligi->setBuddy(m_liste);
    dikey->addWidget(listeBasligi);
    dikey->addWidget(m_liste);

    auto *ustTuslar = new QHBoxLayout;
    m_kontrol = new QPushButton(QStringLiteral("&Kontrol Et"), this);
    m_kontrol->setObjectName(QStringLiteral("kontrolet"));
    m_dosya = new QPushButton(QStringLiteral("&Dosyadan Al..."), this);
    m_dosya->setObjectName(QStringLiteral("dosyadanal"));
    ustTuslar->addWidget(m_kontrol);
    ustTuslar->addWidget(m_dosya);
    ustTuslar->addStretch(1);
    dikey->addLayout(ustTuslar);

    auto *tabloBasligi = new QLabel(QStringLiteral("Kontrol &edilen satırlar:"), this);
    m_tablo = new QTableWidget(0, 11, this);
    m_tablo->setObjectName(QStringLiteral("satirlar"));
    m_tablo->setHorizontalHeaderLabels({QString(), QStringLiteral("Satır"), QStringLiteral("Kod"),
                                        QStringLiteral("Miktar"), QStringLiteral("Durum"),
                                        QStringLiteral("Barkod"), QStringLiteral("Stok Açıklama"),
                                        QStringLiteral("Marka"), QStringLiteral("Net Fiyat"),
                                        QStringLiteral("Tutar"), QStringLiteral("Stok")});
    // Accounts of kind 3 see no availability, as in the stock list.
    m_tablo->setColumnHidden(cStok, oturum.sbilgi().MusteriTipi() == 3);
    m_tablo->verticalHeader()->hide();
    m_tablo->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tablo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tablo->setAlternatingRowColors(true);
    m_tablo->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tablo->horizontalHeader()->setSectionResizeMode(cAdi, QHeaderView::Stretch);
    tabloBasligi->setBuddy(m_tablo);
    dikey->addWidget(tabloBasligi);
    dikey->addWidget(m_tablo, 1);

    m_ozet = new QLabel(this);
    m_ozet->setObjectName(QStringLiteral("ozet"));
    dikey->addWidget(m_ozet);

    auto *altTuslar = new QHBoxLayout;
    altTuslar->addStretch(1);
    m_sepeteEkle = new QPushButton(QStringLiteral("&Sepete Ekle"), this);
    m_sepeteEkle->setObjectName(QStringLiteral("sepeteekle"));
    m_sepeteEkle->setEnabled(false);
    m_kapat = new QPushButton(QStringLiteral("Kapat"), this);
    m_kapat->setObjectName(QStringLiteral("kapat"));
    altTuslar->addWidget(m_sepeteEkle);
    altTuslar->addWidget(m_kapat);
    dikey->addLayout(altTuslar);

    // Enter checks the list until it is checked, then adds it; Escape closes.
    m_kontrol->setDefault(true);
    setTabOrder(m_liste, m_kontrol);
    setTabOrder(m_kontrol, m_dosya);
    setTabOrder(m_dosya, m_tablo);
    setTabOrder(m_tablo, m_sepeteEkle);
    setTabOrder(m_sepeteEkle, m_kapat);

    connect(m_kontrol, &QPushButton::clicked, this, [this] { kontrolEt(); });
    // The dialog closes only when sepeteEkle stores the lines; on false it stays open with the
    // grid intact.
    connect(m_sepeteEkle, &QPushButton::clicked, this, [this] {
        if (sepeteEkle())
            accept();
    });
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_dosya, &QPushButton::clicked, this, [this] {
        const QString yol = dosyaSec ? dosyaSec() : QString();
        if (!yol.isEmpty())
            dosyaAl(yol);
    });
    // Any edit makes the grid stale, so Enter goes back to checking and the stale lines cannot be
    // added. tabloyuDoldur enables the button again.
    connect(m_liste, &QPlainTextEdit::textChanged, this, [this] {
        m_kontrol->setDefault(true);
        m_sepeteEkle->setEnabled(false);
    });
    resize(1000, 600);
}

THizliSiparis::~THizliSiparis() = default;

// From the placeholder: "1K0 615 301 AA;4" splits at ";" into code "1K0 615 301 AA" and quantity
// "4". "8694000000123 2" has no tab or ";", so it splits at blanks and the numeric last word "2"
// becomes the quantity. "ABC DEF" ends in no number and is kept whole as the code with an empty
// quantity.
QList<THizliSiparis::Satir> THizliSiparis::satirlariAyir(const QString &metin)
{
    QList<Satir> out;
    for (const QString &ham : metin.split(QRegularExpression(QStringLiteral("\r?\n|\r")))) {
        const QString satir = ham.trimmed();
        if (satir.isEmpty())
            continue;
        const QStringList parcalar =
            satir.split(QRegularExpression(QStringLiteral("[\t;]")), Qt::SkipEmptyParts);
        // With a tab or ";" only the first two non-empty fields count; any later field is dropped.
        if (parcalar.size() >= 2) {
            out << Satir{parcalar.first().trimmed(), parcalar.at(1).trimmed()};
            continue;
        }
        // Runs of blanks collapse when the words are joined again, so "A  B 3" gives code "A B"
        // and quantity "3".
        QStringList sozcukler = satir.split(QRegularExpression(QStringLiteral("\\s+")));
        if (sozcukler.size() >= 2 && sayiMi(sozcukler.last())) {
            const QString miktar = sozcukler.takeLast();
            out << Satir{sozcukler.join(u' '), miktar};
        } else {
            out << Satir{satir, QString()};
        }
    }
    return out;
}

std::optional<QList<THizliSiparis::Satir>> THizliSiparis::dosyadanOku(const QString &yol,
                                                                      QString *hata)
{
    QList<QStringList> satirlar;
    QFile dosya(yol);
    if (!dosya.open(QIODevice::ReadOnly)) {
        if (hata)
            *hata = dosya.errorString();
        return std::nullopt;
    }
    const QByteArray bas = dosya.peek(4);
    // An .xlsx file is a ZIP archive, which starts with "PK", and any other content is read as
    // delimited text whatever its extension. The file is closed so readXlsxRows can read it by
    // path, and that function's failure reason comes back through hata.
    if (bas.startsWith("PK")) {
        dosya.close();
        std::optional<QList<QStringList>> okunan = readXlsxRows(yol, hata);
        if (!okunan)
            return std::nullopt;
        satirlar = *okunan;
    } else {
        // Text files over 16 MiB (16 << 20 = 16,777,216 bytes) are refused before being read into
        // memory.
        if (dosya.size() > (16 << 20)) {
            if (hata)
                *hata = QStringLiteral("dosya çok büyük");
            return std::nullopt;
        }
        satirlar = csvSatirlari(dosya.readAll());
    }

    // The captions: the first row that names a code column.
    static const QStringList kodlar = {QStringLiteral("BARKOD"),  QStringLiteral("STOKKODU"),
                                       QStringLiteral("KOD"),     QStringLiteral("URUNKODU"),
                                       QStringLiteral("OENO"),    QStringLiteral("OEMNO"),
                                       QStringLiteral("PARCANO"), QStringLiteral("URETICIKODU")};
    static const QStringList miktarlar = {QStringLiteral("MIKTAR"), QStringLiteral("ADET"),
                                          QStringLiteral("MIKTARI")};
    // If no caption row is found among the first 10 rows, the code comes from the first column and
    // the quantity from the second, starting at row 0.
    int kodSutunu = 0, miktarSutunu = 1, ilkSatir = 0;
    for (int r = 0; r < satirlar.size() && r < 10; ++r) {
        QStringList anahtarlar;
        for (const QString &h : satirlar[r])
            anahtarlar << baslikAnahtari(h);
        int kod = -1;
        // The code caption is picked by the order of kodlar, not by column. A row holding both
        // "Kod" and "Barkod" therefore uses the barcode column.
        for (const QString &aranan : kodlar)
            if (kod < 0)
                kod = int(anahtarlar.indexOf(aranan));
        if (kod < 0)
            continue;
        int miktar = -1;
        for (const QString &aranan : miktarlar)
            if (miktar < 0)
                miktar = int(anahtarlar.indexOf(aranan));
        // A caption row without a quantity caption leaves miktarSutunu at -1, so every quantity is
        // empty. Data begins on the row after the captions.
        kodSutunu = kod;
        miktarSutunu = miktar;
        ilkSatir = r + 1;
        break;
    }
    QList<Satir> out;
    for (int r = ilkSatir; r < satirlar.size(); ++r) {
        const QString kod = satirlar[r].value(kodSutunu).trimmed();
        if (kod.isEmpty())
            continue;
        QString miktar = miktarSutunu >= 0 ? satirlar[r].value(miktarSutunu).trimmed() : QString();
        // A number the spreadsheet stored ("3" or "2.5") or one written the Turkish way.
        bool sayi = false;
        // A whole number loses its fraction, so "3.0" and "2,0" become "3" and "2". "2,5" and
        // anything that is not a number keep their text.
        const double m = QString(miktar).replace(u',', u'.').toDouble(&sayi);
        if (sayi && m == std::floor(m))
            miktar = QString::number(qint64(m));
        out << Satir{kod, miktar};
    }
    return out;
}

bool THizliSiparis::dosyaAl(const QString &yol)
{
    QString hata;
    const std::optional<QList<Satir>> satirlar = dosyadanOku(yol, &hata);
    // The message names only the file, not its full path, with the reader's reason on the next
    // line.
    if (!satirlar) {
        MesajGoster(QStringLiteral("Dosya okunamadı: %1\n%2").arg(QFileInfo(yol).fileName(), hata),
                    MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
        return false;
    }
    // Each line is written as code, tab and quantity, so satirlariAyir splits it back even when
    // the code holds blanks. Setting the text resets the buttons through textChanged before
    // kontrolEt refills the grid.
    QStringList metin;
    for (const Satir &s : *satirlar)
        metin << (s.miktar.isEmpty() ? s.kod : s.kod + u'\t' + s.miktar);
    m_liste->setPlainText(metin.join(u'\n'));
    return kontrolEt();
}

bool THizliSiparis::kontrolEt()
{
    const QList<Satir> satirlar = satirlariAyir(m_liste->toPlainText());
    // If the list is empty or has more than 1000 lines, the server is not called and the grid
    // stays as it was.
    if (satirlar.isEmpty()) {
        MesajGoster(QStringLiteral("Kontrol edilecek satır yok."), MessageKind::Warning,
                    MessageButton::Ok, MessageButton::Ok);
        return false;
    }
    if (satirlar.size() > 1000) {
        MesajGoster(QStringLiteral("Bir listede en çok 1000 satır olabilir."), MessageKind::Warning,
                    MessageButton::Ok, MessageButton::Ok);
        return false;
    }
    QStringList gonderilen;
    for (const Satir &s : satirlar)
        gonderilen << QString(s.kod).remove(u'\t') + u'\t' + s.miktar;
    LocalTable sonuc;
    const qint32 carino = m_oturum.sbilgi().CARINO();
    const bool tamam = KorumaliCagri(m_oturum.bagc(), 0, [&](TServerMethods1Client &client) {
        const LocalTable *t =
            client.HizliSiparisKontrol(carino, gonderilen.join(u'\n')); // the client's own
        // The returned table is copied into sonuc inside the call, while the client still holds
        // it.
        sonuc.copyFrom(*t);
    });
    // On a failed call the grid and buttons stay as they were.
    if (!tamam)
        return false;
    tabloyuDoldur(sonuc);
    return true;
}

// Fills the grid with one row per distinct SATIR value. In each group the first result row gives
// the state and details; the other rows only fill the combo box of an ambiguous line.
void THizliSiparis::tabloyuDoldur(LocalTable &sonuc)
{
    const auto f = [&](const char *ad) { return sonuc.fieldIndex(QLatin1String(ad)); };
    const int satirS = f("SATIR"), kodS = f("KOD"), miktarS = f("MIKTAR"), sonucS = f("SONUC"),
              aciklamaS = f("ACIKLAMA"), stoknoS = f("STOKNO"), barkodS = f("BARKOD"),
              adiS = f("ADI"), markaS = f("MARKA"), netS = f("NETFIYAT"), tutarS = f("TUTAR"),
              durumS = f("DURUM");
    // The result's rows by line: one each, several for an ambiguous code.
    std::map<int, QList<int>> satirlar;
    for (int r = 0; r < sonuc.rowCount(); ++r)
        satirlar[int(sonuc.asInt(r, satirS))] << r;

    // Dropping to zero rows first deletes the old items and combo boxes before the new rows are
    // made.
    m_tablo->setRowCount(0);
    m_tablo->setRowCount(int(satirlar.size()));
    int t = 0;
    for (const auto &[no, rows] : satirlar) {
        const int r = rows.first();
        const int durum = int(sonuc.asInt(r, sonucS));
        const auto hucre = [&](int sutun, const QString &metin, bool sag = false) {
            auto *h = new QTableWidgetItem(metin);
            if (sag)
                h->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tablo->setItem(t, sutun, h);
            return h;
        };
        auto *sec = hucre(cSec, QString());
        // Only found lines start ticked. An ambiguous line can be ticked but starts unticked, and
        // every other state loses all flags so it can never be ticked.
        sec->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        sec->setCheckState(durum == kBulundu ? Qt::Checked : Qt::Unchecked);
        if (durum != kBulundu && durum != kBelirsiz)
            sec->setFlags(Qt::NoItemFlags);
        // The stock number is 0 for every line that was not found, and sepeteEkle skips 0, so an
        // ambiguous line is added only after a choice.
        sec->setData(kStokNoRolu, durum == kBulundu ? sonuc.asInt(r, stoknoS) : 0);
        hucre(cSatir, QString::number(no), true);
        hucre(cKod, sonuc.asString(r, kodS));
        hucre(cMiktar,
              formatNumber(sonuc.asDouble(r, miktarS), QStringLiteral("#,##0.##"), QLocale()),
              true);
        // ozetiYaz counts lines by these exact texts and prefixes, so the two must change
        // together.
        const QString durumMetni =
            durum == kBulundu    ? QStringLiteral("Bulundu")
            : durum == kBelirsiz ? QStringLiteral("Seçiniz (%1 ürün)").arg(rows.size())
            : durum == kBulunamadi
                ? QStringLiteral("Bulunamadı")
                : QStringLiteral("Sipariş edilemez: %1").arg(sonuc.asString(r, aciklamaS));
        hucre(cDurum, durumMetni)
            ->setForeground(durum == kBulundu    ? QColor(0x1B, 0x7A, 0x2E)
                            : durum == kBelirsiz ? QColor(0xB0, 0x6A, 0x00)
                                                 : QColor(0xB0, 0x20, 0x20));
        if (durum == kBelirsiz) {
            auto *secim = new QComboBox(m_tablo);
            secim->setObjectName(QStringLiteral("secim%1").arg(no));
            // The first entry carries 0, so choosing it again unticks the line; each candidate
            // entry carries its own STOKNO.
            secim->addItem(QStringLiteral("Ürün seçiniz..."), 0);
            for (int a : rows)
                secim->addItem(QStringLiteral("%1 - %2 - %3 - %4")
                                   .arg(sonuc.asString(a, barkodS), sonuc.asString(a, adiS),
                                        sonuc.asString(a, markaS),
                                        paraMetni(sonuc.asDouble(a, netS))),
                               sonuc.asInt(a, stoknoS));
            m_tablo->setCellWidget(t, cAdi, secim);
            // Choosing an item stores its stock number in the check cell and ticks or unticks it.
            // The tick also fires itemChanged.
            connect(secim, &QComboBox::currentIndexChanged, this, [this, sec, secim] {
                const qint64 stokno = secim->currentData().toLongLong();
                sec->setData(kStokNoRolu, stokno);
                sec->setCheckState(stokno != 0 ? Qt::Checked : Qt::Unchecked);
                ozetiYaz();
            });
        } else if (!sonuc.isNull(r, stoknoS)) {
            hucre(cBarkod, sonuc.asString(r, barkodS));
            hucre(cAdi, sonuc.asString(r, adiS))->setToolTip(sonuc.asString(r, adiS));
            hucre(cMarka, sonuc.asString(r, markaS));
            hucre(cFiyat, paraMetni(sonuc.asDouble(r, netS)), true);
            if (durum == kBulundu)
                hucre(cTutar, paraMetni(sonuc.asDouble(r, tutarS)), true);
            static const QStringList stokDurumlari{QStringLiteral("Yok"),
                                                   QStringLiteral("Var"),
                                                   QStringLiteral("Telefon Açınız"),
                                                   QStringLiteral("Yolda"),
                                                   QStringLiteral("Özel Sipariş"),
                                                   QStringLiteral("Tedarik Sürecinde")};
            // DURUM indexes stokDurumlari, and a value outside 0..5 shows no text. The icon name
            // is still built from that value.
            const int stok = int(sonuc.asInt(r, durumS));
            hucre(cStok, stokDurumlari.value(stok))
                ->setIcon(artworkIcon(QStringLiteral("durum%1").arg(stok)));
        }
        ++t;
    }
    // UniqueConnection stops a repeated check from connecting the handler again and running the
    // summary several times per change.
    connect(m_tablo, &QTableWidget::itemChanged, this, &THizliSiparis::ozetiYaz,
            Qt::UniqueConnection);
    ozetiYaz();
    // Once the grid is filled, Enter adds to the basket until the list is edited.
    m_sepeteEkle->setEnabled(true);
    m_sepeteEkle->setDefault(true);
    m_tablo->setFocus(Qt::OtherFocusReason);
}

// Counts lines by their Durum text. Any text other than the three known ones, or no Durum item at
// all, counts as not orderable. The count to add uses the same test as sepeteEkle: ticked and a
// nonzero stock number.
void THizliSiparis::ozetiYaz()
{
    int bulundu = 0, bekleyen = 0, yok = 0, edilemez = 0, secili = 0;
    for (int r = 0; r < m_tablo->rowCount(); ++r) {
        const QTableWidgetItem *sec = m_tablo->item(r, cSec);
        const QString durum =
            m_tablo->item(r, cDurum) ? m_tablo->item(r, cDurum)->text() : QString();
        if (durum == QStringLiteral("Bulundu"))
            ++bulundu;
        else if (durum.startsWith(QStringLiteral("Seçiniz")))
            ++bekleyen;
        else if (durum == QStringLiteral("Bulunamadı"))
            ++yok;
        else
            ++edilemez;
        if (sec && sec->checkState() == Qt::Checked && sec->data(kStokNoRolu).toLongLong() != 0)
            ++secili;
    }
    m_ozet->setText(QStringLiteral("%1 satır: %2 bulundu, %3 seçim bekliyor, %4 bulunamadı, %5 "
                                   "sipariş edilemez. Sepete eklenecek: %6 satır.")
                        .arg(m_tablo->rowCount())
                        .arg(bulundu)
                        .arg(bekleyen)
                        .arg(yok)
                        .arg(edilemez)
                        .arg(secili));
}

bool THizliSiparis::sepeteEkle()
{
    QStringList satirlar;
    // Builds one "stokno<TAB>quantity" line for each ticked row with a chosen stock number. The
    // quantity is the grid's formatted text.
    for (int r = 0; r < m_tablo->rowCount(); ++r) {
        const QTableWidgetItem *sec = m_tablo->item(r, cSec);
        const qint64 stokno = sec ? sec->data(kStokNoRolu).toLongLong() : 0;
        if (!sec || sec->checkState() != Qt::Checked || stokno == 0)
            continue;
        QString miktar = m_tablo->item(r, cMiktar)->text();
        // The grid shows quantities with group separators. Removing them turns "1.250" into "1250"
        // in a Turkish locale, while a decimal separator such as the "," in "2,5" stays.
        miktar.remove(QLocale().groupSeparator());
        satirlar << QString::number(stokno) + u'\t' + miktar;
    }
    if (satirlar.isEmpty()) {
        MesajGoster(QStringLiteral("Sepete eklenecek satır yok."), MessageKind::Warning,
                    MessageButton::Ok, MessageButton::Ok);
        return false;
    }
    qint32 eklenen = 0;
    const qint32 carino = m_oturum.sbilgi().CARINO();
    if (!KorumaliCagri(m_oturum.bagc(), 0, [&](TServerMethods1Client &client) {
            eklenen = client.HizliSiparisEkle(carino, satirlar.join(u'\n'));
        }))
        return false;
    // Success needs the server to report exactly as many lines as were sent. Any other count is
    // shown as an error and the dialog stays open.
    if (eklenen != satirlar.size()) {
        MesajGoster(QStringLiteral("Satırlar sepete eklenemedi; listeyi yeniden kontrol ediniz."),
                    MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
        return false;
    }
    // SepetYukle is called and true returned only after a full success, which lets the button's
    // handler close the dialog with accept.
    m_kabuk.SepetYukle();
    MesajGoster(QStringLiteral("%1 satır sepete eklendi.").arg(eklenen), MessageKind::Information,
                MessageButton::Ok, MessageButton::Ok);
    return true;
}

} // namespace kervo
