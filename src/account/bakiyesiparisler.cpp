/*
 * Runs the open order balances window. The upper part has a read-only grid over bakiyesepet and a
 * legend of availability icons; below a splitter are the focused order's details, two notes and
 * the amount totals. The opener sets bagim and bilgi, calls Kurallar to choose columns and menu
 * items by customer type and opener, and calls BakiyeAlalim to load. Then the window is embedded
 * through Gom or shown modally. Every server call goes through cagir, which opens the connection,
 * closes it afterwards and reports failures. Focusing a line of another order fetches that order's
 * footer into m_asagi, and dipYenile shows it. The popup menu deletes, changes or reprices the
 * focused balance, and each of these reloads the list.
 */
#include "account/bakiyesiparisler.h"

#include "account/bakiyedegistir.h"
#include "account/fiyatdegistir.h"
#include "basket/siparissatirlari.h"
#include "common/genislikdagit.h"
#include "common/kalicibolucu.h"
#include "common/mesajgoster.h"
#include "common/metin.h"
#include "common/parabicimle.h"
#include "common/tutarpaneli.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "platform/widgets/moneyedit.h"
#include "server/servermethods1client.h"
#include "wire/kurallar.h"
#include "wire/siparisdipayrinti.h"
#include "wire/sonucbilgisi.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <tuple>

namespace kervo {

namespace {

// Field names of the columns that Kurallar shows or hides; each one must name a field among the
// order line columns.
const QString kIlkFiyat = QStringLiteral("ILKFIYAT");
const QString kEldeki = QStringLiteral("ELDEKI");
const QString kDurum = QStringLiteral("DURUM");
const QString kAlinan = QStringLiteral("ALINANSIPARIS");
const QString kVerilen = QStringLiteral("VERILENSIPARIS");

// The columns of the order lines window, with "Kod" over FINISHKOD and OEMNO hidden but offered.
QList<GridColumn> bakiyeSutunlari()
{
    // Starts from the Hareketler layout of the order line columns and changes only two of them;
    // every other column stays as that layout defines it.
    QList<GridColumn> s = SiparisSatirSutunlari(SiparisSatirIzgarasi::Hareketler);
    for (GridColumn &c : s) {
        if (c.field == QLatin1String("FINISHKOD"))
            c.caption = QStringLiteral("Kod");
        else if (c.field == QLatin1String("OEMNO"))
            c.visible = false;
    }
    return s;
}

// A quantity in the general number format: no grouping, as many decimals as it has.
QString genelSayi(const QVariant &v)
{
    // The default locale keeps the user's decimal separator. With 'g' and 15 significant digits, 2
    // prints as "2" and 2.5 as "2.5" in an English locale.
    QLocale yerel;
    yerel.setNumberOptions(QLocale::OmitGroupSeparator);
    return yerel.toString(v.toDouble(), 'g', 15);
}

} // namespace

Tbakiyesiparisler::Tbakiyesiparisler(QWidget *parent)
    : QDialog(parent)
    , m_bakiyesepet(new LocalTable(this))
    , m_asagi(std::make_unique<TSiparisDipAyrinti>())
{
    setObjectName(QStringLiteral("bakiyesiparisler"));
    setWindowTitle(QStringLiteral("Bakiye Siparişler"));
    m_bakiyesepet->setObjectName(QStringLiteral("bakiyesepet"));

    // The list and its legend above, the order's details and amounts below, with a splitter
    // between them that the user may move (kept for each user).
    auto *disDikey = new QVBoxLayout(this);
    m_bolucu = new QSplitter(Qt::Vertical, this);
    m_bolucu->setObjectName(QStringLiteral("bakiyebolucu"));
    // Neither part of the splitter can be dragged down to zero height.
    m_bolucu->setChildrenCollapsible(false);
    disDikey->addWidget(m_bolucu);
    auto *ust = new QWidget(m_bolucu);
    auto *dikey = new QVBoxLayout(ust);
    dikey->setContentsMargins(0, 0, 0, 0);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridDBTableView1"));
    m_grid->setColumns(bakiyeSutunlari());
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setRowHeight(28);
    m_grid->setHeaderHeight(36);
    m_grid->setFooterVisible(true);
    m_grid->setTable(m_bakiyesepet);
    // The filter refits the columns every time the grid is resized.
    m_grid->installEventFilter(this);
    dikey->addWidget(m_grid, 1);
    dikey->addWidget(durumSeridiKur());
    m_bolucu->addWidget(ust);
    m_bolucu->addWidget(altPanelKur());
    // Extra height goes to the list; the bottom panel keeps its size.
    m_bolucu->setStretchFactor(0, 1);
    m_bolucu->setStretchFactor(1, 0);
    // bilgi is set only after construction, so the user name for the key "bakiye" is read through
    // the lambda rather than now.
    new KaliciBolucu(*m_bolucu, QStringLiteral("bakiye"),
                     [this] { return bilgi ? bilgi->ADI() : QString(); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_sil = m_popup->addAction(QStringLiteral("Bakiyeyi Sil"));
    m_sil->setObjectName(QStringLiteral("BakiyeyiSil1"));
    m_popup->addSeparator();
    m_degistir = m_popup->addAction(QStringLiteral("Bakiye Değiştir"));
    m_degistir->setObjectName(QStringLiteral("BakiyeDegistir1"));
    m_fiyatAyirac = m_popup->addSeparator();
    m_fiyat = m_popup->addAction(QStringLiteral("Fiyat Değiştir"));
    m_fiyat->setObjectName(QStringLiteral("FiyatDegistir1"));
    // The price item and its separator stay hidden until Kurallar finds a customer type that may
    // change prices.
    m_fiyat->setVisible(false);
    m_fiyatAyirac->setVisible(false);
    m_grid->setPopupMenu(m_popup);

    // These are replaceable, like modalGoster in Bakiyeler, so the two dialogs can be answered
    // without running them. Each returns the dialog result.
    degistirGoster = [](Tbakiyedegistir &d) { return d.exec(); };
    fiyatGoster = [](Tfiyatdegistir &d) { return d.exec(); };

    connect(m_sil, &QAction::triggered, this, &Tbakiyesiparisler::BakiyeyiSil1Click);
    connect(m_degistir, &QAction::triggered, this, &Tbakiyesiparisler::BakiyeDegistir1Click);
    connect(m_fiyat, &QAction::triggered, this, &Tbakiyesiparisler::FiyatDegistir1Click);
    // Each change of the focused row may fetch another order's footer.
    connect(m_grid, &DataGrid::focusedRowChanged, this, &Tbakiyesiparisler::odakDegisti);
}

Tbakiyesiparisler::~Tbakiyesiparisler() = default;

QWidget *Tbakiyesiparisler::durumSeridiKur()
{
    m_durumSeridi = new QWidget(this);
    m_durumSeridi->setObjectName(QStringLiteral("durumseridi"));
    auto *yatay = new QHBoxLayout(m_durumSeridi);
    yatay->setContentsMargins(4, 2, 4, 2);
    auto *baslik = new QLabel(QStringLiteral("Durum Açıklaması:"), m_durumSeridi);
    QFont kalin = baslik->font();
    kalin.setBold(true);
    baslik->setFont(kalin);
    yatay->addWidget(baslik);
    // The availability codes in the legend's order, each with its icon.
    const std::pair<int, const char *> kalemler[] = {
        {1, " Stok mevcut  "},      {2, " Telefon Açınız  "}, {3, " Yolda  "},
        {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "},   {0, " Yok  "},
    };
    for (const auto &[kod, metin] : kalemler) {
        auto *ikon = new QLabel(m_durumSeridi);
        ikon->setPixmap(artworkIcon(QStringLiteral("durum%1").arg(kod)).pixmap(20, 20));
        yatay->addWidget(ikon);
        yatay->addWidget(new QLabel(QString::fromUtf8(metin), m_durumSeridi));
    }
    yatay->addStretch(1);
    return m_durumSeridi;
}

QWidget *Tbakiyesiparisler::altPanelKur()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("altpanel"));
    // The Maximum vertical policy keeps the bottom panel from growing past its preferred height,
    // so the list gets the rest.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *yatay = new QHBoxLayout(panel);
    yatay->setContentsMargins(0, 0, 0, 0);

    auto *bilgiler = new QGroupBox(QStringLiteral("Sipariş Bilgileri"), panel);
    bilgiler->setObjectName(QStringLiteral("siparisbilgileri"));
    auto *bilgiIzgara = new QGridLayout(bilgiler);
    bilgiIzgara->setVerticalSpacing(2);
    // Each row is a caption, the object name of its value label, and the member that receives the
    // label.
    const std::tuple<QString, const char *, QLabel **> bilgiSatirlari[] = {
        {QStringLiteral("Sipariş Durumu:"), "durumu", &m_durumu},
        {QStringLiteral("Teslim Cinsi:"), "teslimcinsi", &m_teslimCinsi},
        {QStringLiteral("Kargo Cinsi:"), "kargocinsi", &m_kargoCinsi},
        {QStringLiteral("Kargo:"), "kargo", &m_kargo},
        {QStringLiteral("Veren:"), "veren", &m_veren},
    };
    int satir = 0;
    for (const auto &[baslik, ad, etiket] : bilgiSatirlari) {
        bilgiIzgara->addWidget(new QLabel(baslik, bilgiler), satir, 0);
        *etiket = degerEtiketi(ad, bilgiler);
        (*etiket)->setMinimumWidth(160);
        bilgiIzgara->addWidget(*etiket, satir, 1);
        ++satir;
    }
    yatay->addWidget(bilgiler);

    auto notKutusu = [panel](const QString &baslik, const char *ad) {
        auto *grup = new QGroupBox(baslik, panel);
        auto *d = new QVBoxLayout(grup);
        auto *kutu = new QPlainTextEdit(grup);
        kutu->setObjectName(QLatin1String(ad));
        kutu->setReadOnly(true);
        // A few lines each: the list keeps most of the height, embedded in its tab too.
        kutu->setMaximumHeight(64);
        d->addWidget(kutu);
        return std::pair{grup, kutu};
    };
    auto [sizinGrup, sizin] = notKutusu(QStringLiteral("Mesajınız:"), "sizinmesaj");
    auto [bizimGrup, bizim] = notKutusu(QStringLiteral("Siparişi Alanın Notu:"), "bizimmesaj");
    m_sizinMesaj = sizin;
    m_bizimMesaj = bizim;
    yatay->addWidget(sizinGrup, 1);
    yatay->addWidget(bizimGrup, 1);

    // m_tutarlar builds the box of amount labels; here only its row spacing is tightened. The cast
    // requires the box's layout to be a QGridLayout.
    QGroupBox *tutar = m_tutarlar.kutu(panel);
    static_cast<QGridLayout *>(tutar->layout())->setVerticalSpacing(2);
    yatay->addWidget(tutar);
    // The helper creates both buttons and stores them through the pointers. autoDefault is then
    // turned off so Enter presses neither.
    yatay->addLayout(kapatVeExcelTuslari(this, panel, &m_kapat, &m_excel));
    for (QPushButton *b : {m_kapat, m_excel})
        b->setAutoDefault(false);
    connect(m_excel, &QPushButton::clicked, this, &Tbakiyesiparisler::excelKaydet);
    return panel;
}

void Tbakiyesiparisler::sutunGoster(const QString &alan, bool goster)
{
    // Both flags change together for each column switched here.
    m_grid->setColumnVisible(alan, goster);
    m_grid->setColumnOffered(alan, goster);
}

void Tbakiyesiparisler::Kurallar(Acan acan)
{
    // Without bilgi, the customer type counts as 0.
    const int tip = bilgi ? bilgi->MusteriTipi() : 0;
    // Kurallar only switches things on, except DURUM for type 3, so calling it again never hides
    // what an earlier call showed.
    if (fiyatDegistirebilir(tip)) {
        sutunGoster(kIlkFiyat, true);
        m_fiyat->setVisible(true);
        m_fiyatAyirac->setVisible(true);
    }
    // Example: a seller account opened from its tab gets ELDEKI, ALINANSIPARIS and VERILENSIPARIS;
    // opened from the list (Liste) it gets ELDEKI only. The seller console shows all three
    // whatever the type.
    if (saticiHesabi(tip) || acan == Acan::SaticiKonsolu) {
        sutunGoster(kEldeki, true);
        if (acan != Acan::Liste) {
            sutunGoster(kAlinan, true);
            sutunGoster(kVerilen, true);
        }
    }
    // Customer type 3 does not see the availability column.
    if (tip == 3)
        sutunGoster(kDurum, false);
}

void Tbakiyesiparisler::Gom(QWidget *sayfa)
{
    // The window becomes a plain child widget of the page instead of a top-level dialog. While
    // m_gomulu is set, Escape reaches reject and does nothing.
    setParent(sayfa, Qt::Widget);
    m_gomulu = true;
    m_kapat->setVisible(false);
    // Without a layout on the page, the window takes only the page's current size and does not
    // follow later resizes.
    if (sayfa->layout())
        sayfa->layout()->addWidget(this);
    else
        setGeometry(QRect(QPoint(0, 0), sayfa->size()));
}

std::unique_ptr<TSonucBilgisi> Tbakiyesiparisler::kopya() const
{
    // Each call makes a fresh copy of the session record, left empty when bilgi is missing, and
    // hands it to one server call as a unique_ptr.
    auto k = std::make_unique<TSonucBilgisi>();
    if (bilgi)
        k->Kopyala(*bilgi);
    return k;
}

bool Tbakiyesiparisler::cagir(const std::function<void(TServerMethods1Client &)> &cagri)
{
    // Without a connection, nothing is called and false is returned without any message.
    if (!bagim)
        return false;
    try {
        bagim->open();
        // Kapat closes the connection on leaving the try block, also when the call throws. It is
        // built only after open succeeds, so a failed open is never closed.
        struct Kapat
        {
            Connection &c;
            ~Kapat() { c.close(); }
        } kapat{*bagim};
        TServerMethods1Client client(*bagim);
        cagri(client);
        return true;
    } catch (const RemoteError &e) {
        // No answer at all: the server cannot be reached. Otherwise the server's own reason.
        if (e.httpStatus() == 0)
            MesajGoster(baglantiKurulamiyorMesaji(), MessageKind::Error, MessageButton::Ok,
                        MessageButton::Ok);
        else
            HataRaporu(e);
    } catch (const std::exception &e) {
        // Any other exception is reported as well. In every failure case cagir returns false.
        HataRaporu(e);
    }
    return false;
}

bool Tbakiyesiparisler::BakiyeAlalim()
{
    // odakDegisti ignores focus changes while this flag is set, so refilling the table fetches no
    // footer.
    m_yukleniyor = true;
    const qint32 carino = bilgi ? bilgi->CARINO() : 0;
    const bool tamam = cagir([&](TServerMethods1Client &client) {
        // The result belongs to the client.
        const LocalTable *sonuc = client.BakiyelerVer(carino);
        m_grid->beginUpdate();
        // On a null answer the old lines stay in the table and are formatted again.
        if (sonuc)
            m_bakiyesepet->copyFrom(*sonuc);
        ParaBicimle(*m_bakiyesepet);
        m_grid->endUpdate();
    });
    m_yukleniyor = false;
    // The totals and the footer are refreshed even after a failed call, from whatever the table
    // and m_asagi still hold.
    toplamlariHesapla();
    dipYenile();
    if (tamam) {
        // The focused line after the reload asks for its order's footer.
        m_odakIdno = -1;
        odakDegisti(m_grid->focusedRow());
    }
    // yuklendi carries true when the load failed.
    emit yuklendi(!tamam);
    return tamam;
}

void Tbakiyesiparisler::toplamlariHesapla()
{
    // Every open balance counts, whatever its order.
    m_toplam = m_tutarlar.hesaplaGoster(*m_bakiyesepet);
}

void Tbakiyesiparisler::dipYenile()
{
    // dipYenile writes into the record itself, so a cleared seller note stays cleared until the
    // next footer is copied in.
    TSiparisDipAyrinti &dip = *m_asagi;
    m_durumu->setText(dip.Durumu());
    m_teslimCinsi->setText(dip.TeslimCinsi());
    m_kargoCinsi->setText(dip.KargoCinsi());
    m_kargo->setText(dip.Kargo());
    m_veren->setText(dip.Veren());
    m_sizinMesaj->setPlainText(dip.SizinMesaj());
    // Dealers never see the salesperson's note, whatever the server sends.
    if (!bilgi || !saticiHesabi(bilgi->MusteriTipi()))
        dip.SetSaticiNotu(QString());
    QString bizim = dip.BizimMesaj();
    // Example: BizimMesaj "Kargo yarın" with the note "Acil" becomes "Kargo yarın", then 22
    // dashes, then "Satıcı Notu:", then "Acil", each on its own line. A note that kirp leaves
    // empty adds nothing.
    if (!kirp(dip.SaticiNotu()).isEmpty()) {
        if (!bizim.isEmpty() && !bizim.endsWith(QLatin1Char('\n')))
            bizim += QLatin1Char('\n');
        bizim += QString(22, QLatin1Char('-')) + QLatin1Char('\n') +
                 QStringLiteral("Satıcı Notu:") + QLatin1Char('\n') + dip.SaticiNotu();
    }
    m_bizimMesaj->setPlainText(bizim);
}

void Tbakiyesiparisler::odakDegisti(int satir)
{
    // No footer is fetched while loading or when no row is focused.
    if (m_yukleniyor || satir < 0)
        return;
    const int idno = odak("IDNO").toInt();
    if (idno == m_odakIdno)
        return; // the same order's footer is shown already
    // m_odakIdno is set before the call. If the call fails, the old footer stays, and this order
    // is not asked for again until another order has been focused.
    m_odakIdno = idno;
    cagir([&](TServerMethods1Client &client) {
        // The first argument is 0. A null answer leaves the previous order's footer on show.
        if (const TSiparisDipAyrinti *dip = client.SiparisAytintisiDip(0, idno))
            m_asagi->Kopyala(*dip);
    });
    dipYenile();
}

QVariant Tbakiyesiparisler::odak(const char *alan) const
{
    return m_grid->focusedValue(QLatin1String(alan));
}

void Tbakiyesiparisler::Goster()
{
    // Example: an available area of 1920×1040 at (0, 0) gives the window position (50, 50) and
    // size 1820×890. Without a screen, 1366×768 is assumed.
    const QScreen *ekran = screen();
    const QRect alan = ekran ? ekran->availableGeometry() : QRect(0, 0, 1366, 768);
    setGeometry(alan.left() + 50, alan.top() + 50, alan.width() - 100, alan.height() - 150);
}

void Tbakiyesiparisler::BakiyeyiSil1Click()
{
    if (m_grid->focusedRow() < 0)
        return;
    const qint32 stokno = odak("STOK_STOKNO").toInt();
    const qint32 sirano = odak("SIRANO").toInt();
    const qint32 stokharNo = odak("STOKHAR_NO").toInt();
    const double miktar = odak("MIKTAR").toDouble();
    const double kalan = odak("KALAN").toDouble();
    const QString barkod = odak("BARKOD").toString();
    // The default answer is No, so pressing Enter on the question keeps the balance.
    if (MesajGoster(QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"),
                    MessageKind::Confirmation, MessageButton::Yes | MessageButton::No,
                    MessageButton::No) != MessageButton::Yes)
        return;
    cagir([&](TServerMethods1Client &client) {
        // MIKTAR and KALAN are sent as read. The reload that follows runs even when the call
        // failed.
        client.BakiyeDuzenle(kopya(), stokno, sirano, stokharNo, miktar, kalan, barkod);
    });
    BakiyeAlalim();
}

void Tbakiyesiparisler::BakiyeDegistir1Click()
{
    if (m_grid->focusedRow() < 0)
        return;
    const qint32 stokno = odak("STOK_STOKNO").toInt();
    const qint32 sirano = odak("SIRANO").toInt();
    const qint32 stokharNo = odak("STOKHAR_NO").toInt();
    const QString barkod = odak("BARKOD").toString();
    // Unlike deletion, the default answer here is Yes.
    if (MesajGoster(QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"),
                    MessageKind::Confirmation, MessageButton::Yes | MessageButton::No,
                    MessageButton::Yes) != MessageButton::Yes)
        return;
    // The dialog is parented to the top-level window, so its showEvent centres it over that
    // window.
    Tbakiyedegistir d(window());
    d.barkod()->setText(barkod);
    d.aciklama()->setText(odak("ACIKLAMA").toString());
    d.finishKod()->setText(odak("FINISHKOD").toString());
    d.marka()->setText(odak("MARKA").toString());
    d.model()->setText(odak("MODEL").toString());
    // Quantities show without grouping; for example, 1500 appears as "1500".
    d.alinanSiparis()->setText(genelSayi(odak("MIKTAR")));
    d.teslimEdilen()->setText(genelSayi(odak("TESLIMEDILEN")));
    d.elimizde()->setText(genelSayi(odak("ELDEKI")));
    d.eskiBakiye()->setText(genelSayi(odak("KALAN")));
    // Dealers of kind 0 see the caption without the stock in hand.
    if (bilgi && bilgi->MusteriTipi() == 0)
        d.elimizde()->setVisible(false);
    if (degistirGoster(d) != QDialog::Accepted)
        return;
    // The new balance is passed as both of the two quantity arguments below.
    const double yeni = d.adet()->value();
    qint32 sonuc = 0;
    const bool yanit = cagir([&](TServerMethods1Client &client) {
        sonuc = client.BakiyeDegistir(kopya(), stokno, sirano, stokharNo, yeni, yeni, barkod);
    });
    BakiyeAlalim();
    if (!yanit)
        return; // the user was told why
    // Success is told only for a change the server made.
    if (sonuc != 0)
        MesajGoster(QStringLiteral("Bakiye Değiştirildi !"), MessageKind::Information,
                    MessageButton::Ok, MessageButton::Ok);
    else
        MesajGoster(QStringLiteral("Bakiye değiştirilmedi: satır açık bakiye değil ya da yeni "
                                   "bakiye eskisiyle aynı."),
                    MessageKind::Warning, MessageButton::Ok, MessageButton::Ok);
}

void Tbakiyesiparisler::FiyatDegistir1Click()
{
    // While Kurallar has not shown the price item, the action does nothing even if it is
    // triggered.
    if (m_grid->focusedRow() < 0 || !m_fiyat->isVisible())
        return;
    const double miktar = odak("MIKTAR").toDouble();
    const qint32 sirano = odak("SIRANO").toInt();
    const qint32 stokharNo = odak("STOKHAR_NO").toInt();
    const QString barkod = odak("BARKOD").toString();
    Tfiyatdegistir d(this);
    d._fiyat()->setValue(odak("BIRIMFIYAT").toDouble());
    d._iskonto()->setValue(odak("INDIRIMORANI1").toDouble());
    d.setKdvOrani(odak("KDV").toDouble());
    if (fiyatGoster(d) != QDialog::Accepted)
        return;
    const double fiyat = d.fiyat();
    const double oran = d.iskonto();
    qint32 sonuc = 0;
    const bool yanit = cagir([&](TServerMethods1Client &client) {
        // MIKTAR fills both quantity arguments. The argument after the session copy is 0 here,
        // where BakiyeDegistir passes the stock number.
        sonuc = client.BakiyeFiyatDegistir(kopya(), 0, sirano, stokharNo, miktar, miktar, barkod,
                                           fiyat, oran);
    });
    BakiyeAlalim();
    if (!yanit)
        return;
    if (sonuc != 0)
        SystemServices::instance().showMessage(QStringLiteral("Fiyat Değiştirildi !"),
                                               MessageKind::Information, MessageButton::Ok,
                                               MessageButton::Ok);
    else
        MesajGoster(QStringLiteral("Fiyat değiştirilmedi: satır açık bakiye değil ya da fiyat "
                                   "ve indirim oranı aynı."),
                    MessageKind::Warning, MessageButton::Ok, MessageButton::Ok);
}

void Tbakiyesiparisler::reject()
{
    // Embedded in its tab, the window ignores Escape and stays open; as a dialog it closes
    // normally.
    if (!m_gomulu)
        QDialog::reject();
}

void Tbakiyesiparisler::excelKaydet()
{
    m_grid->exportWithDialog(this, SystemServices::instance(), DataGrid::ExportRows::AllTable);
}

bool Tbakiyesiparisler::eventFilter(QObject *watched, QEvent *event)
{
    // Example: on a screen wider than 1152 pixels, GenislikDagit spreads the columns with 30 as
    // its argument. At 1152 pixels or narrower, the columns are fitted with bestFit.
    if (watched == m_grid && event->type() == QEvent::Resize) {
        const QScreen *ekran = screen();
        if (ekran && ekran->geometry().width() > 1152)
            GenislikDagit(*m_grid, 30);
        else
            m_grid->bestFit();
    }
    return QDialog::eventFilter(watched, event);
}

void Tbakiyesiparisler::SaticiKonsolundanAc(QWidget *sahip, Connection &bag,
                                            const TSonucBilgisi &bilgim, qint32 carino,
                                            const std::function<void(Tbakiyesiparisler &)> &goster)
{
    // The window gets its own copy of the session record with the customer number replaced by
    // carino, so the console's record is left unchanged.
    Tbakiyesiparisler w(sahip);
    w.m_kendiBilgisi = std::make_unique<TSonucBilgisi>();
    w.m_kendiBilgisi->Kopyala(bilgim);
    w.m_kendiBilgisi->SetCARINO(carino);
    w.bilgi = w.m_kendiBilgisi.get();
    w.bagim = &bag;
    // The window opens maximised instead of at the geometry that Goster would set.
    w.setWindowState(Qt::WindowMaximized);
    // SaticiKonsolu shows ELDEKI, ALINANSIPARIS and VERILENSIPARIS whatever the customer type.
    w.Kurallar(Acan::SaticiKonsolu);
    w.BakiyeAlalim();
    // Without a goster function the window runs modally. Either way, w lives on the stack and is
    // destroyed when this method returns.
    if (goster)
        goster(w);
    else
        w.exec();
}

} // namespace kervo
