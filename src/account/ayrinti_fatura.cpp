#include "account/ayrinti_fatura.h"

#include "common/parabicimle.h"
#include "common/tutarpaneli.h"
#include "platform/grid/datagrid.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

namespace kervo {

namespace {

enum class Gorunum { Gorunur, Secilebilir, Gizli };

GridColumn sutun(const char *alan, const QString &baslik, Gorunum g, CellKind tur = CellKind::Text)
{
    GridColumn c;
    c.field = QLatin1String(alan);
    c.caption = baslik;
    c.visible = g == Gorunum::Gorunur;
    c.offered = g != Gorunum::Gizli;
    c.kind = tur;
    return c;
}

QList<GridColumn> faturaSutunlari()
{
    const Gorunum g = Gorunum::Gorunur;
    const Gorunum s = Gorunum::Secilebilir;
    const Gorunum x = Gorunum::Gizli;
    QList<GridColumn> c;
    GridColumn oem = sutun("OEMNO", QStringLiteral("Oem No"), g);
    oem.footer = FooterKind::Count;
    c << oem;
    c << sutun("STOKADI", QStringLiteral("Açıklama"), g);
    c << sutun("FINISHKOD", QStringLiteral("Finish Kod"), g);
    c << sutun("MARKA", QStringLiteral("Marka"), g);
    c << sutun("MODEL", QStringLiteral("Model"), g);
    c << sutun("ANAGRUP", QStringLiteral("Ana Grup"), g);
    c << sutun("BIRIM", QStringLiteral("Birim"), g);
    GridColumn miktar = sutun("STOKHAR_MIKTAR", QStringLiteral("Miktar"), g);
    miktar.footer = FooterKind::Sum;
    c << miktar;
    c << sutun("STOKHAR_TLBIRIMFIYATI", QStringLiteral("Birim Fiyat"), g);
    c << sutun("STOKHAR_TLTUTAR", QStringLiteral("Tutar"), g);
    c << sutun("STOKHAR_INDIRIM1", QStringLiteral("%İnd1 "), g);
    c << sutun("STOKHAR_INDIRIM2", QStringLiteral("%İnd2"), g);
    c << sutun("KDV", QStringLiteral("Kdv"), g);
    c << sutun("STOKHAR_TOPLAMINDIRIM", QStringLiteral("İndirim Tutarı"), g);
    c << sutun("STOKHAR_TOPLAMMASRAF", QStringLiteral("Masraf Toplamı"), g);
    c << sutun("STOKHAR_NETTLBIRIMFIYATI", QStringLiteral("Net Birim Fiyat"), g);
    c << sutun("STOKHAR_NETTLTUTAR", QStringLiteral("Net Tutar"), g);

    c << sutun("OZELKOD", QStringLiteral("Özel Kod"), s);
    c << sutun("BARKOD", QStringLiteral("Barkod"), s);
    c << sutun("STOKHAR_HAREKETTARIHI", QStringLiteral("Tarih"), s);
    c << sutun("STOKHAR_HAREKETTIPI2", QStringLiteral("Türü"), s);
    c << sutun("EVRAKNO", QStringLiteral("Evrak No"), s);
    c << sutun("STOKHAR_TLVERGI", QStringLiteral("Vergi"), s);
    c << sutun("IRSALIYEEVRAKNO", QStringLiteral("İrsaliye No"), s);
    c << sutun("STOKHAR_IRSTARIHI", QStringLiteral("İrsaliye Tarihi"), s);
    c << sutun("SATIRACIKLMASI", QStringLiteral("Açıklama"), s);
    c << sutun("STOKHAR_SAAT", QStringLiteral("Saat"), s);
    c << sutun("STOKHAR_VADE", QStringLiteral("Vade(Gün)"), s);
    c << sutun("SIPARISEVRAKNO", QStringLiteral("Sipariş EvrakNo"), s);
    c << sutun("SIPARISTARIHI", QStringLiteral("Sipariş Tarihi"), s);
    c << sutun("IRSALIYETIP2", QStringLiteral("İrsaliye Tipi"), s);

    for (int i = 3; i <= 8; ++i) {
        const QByteArray alan = "STOKHAR_INDIRIM" + QByteArray::number(i);
        c << sutun(alan.constData(), QStringLiteral("%İnd%1").arg(i), x);
    }
    const std::pair<const char *, const char *> gizliler[] = {
        {"STOKHAR_DOVIZBIRIMFIYATI", "Döviz Birim Fiyat"},
        {"STOKHAR_DOVIZVERGI", "Döviz Vergi"},
        {"STOKHAR_DOVIZTUTAR", "Döviz Tutar"},
        {"STOKHAR_PARTI", "Parti"},
        {"STOKHAR_BEDEN", "Beden"},
        {"STOKHAR_RENK", "Renk"},
        {"STOKHAR_MASRAF1", "%Masraf1"},
        {"STOKHAR_MASRAF2", "%Masraf2"},
        {"STOKHAR_DOVIZTOPLAMINDIRIM", "Döviz İndirim Tutar"},
        {"STOKHAR_DOVIZTOPLAMMASRAF", "Döviz Masraf Tutarı"},
        {"STOKHAR_NETDOVIZBIRIMFIYATI", "Net Döviz Birim Fiyat"},
        {"STOKHAR_NETDOVIZTUTAR", "Net Döviz Tutar"},
        {"STOKHAR_KURTL", "KurTL"},
        {"SATICIADI", "Satıcısı"},
    };
    for (const auto &[alan, baslik] : gizliler)
        c << sutun(alan, QString::fromUtf8(baslik), x);
    for (const char *alan :
         {"SIPARISTIPI", "IRSALIYETIPINO", "STOKCARIKOD", "SUBE_NO", "STOKHAR_CARINO",
          "KUR_KURSIMGE", "URETICIKODU", "DPKOD", "ENADI", "PKOD", "BELGENO", "IDNO"})
        c << sutun(alan, QString(), x);
    return c;
}

} // namespace

Tayrinti_fatura::Tayrinti_fatura(QWidget *parent)
    : QDialog(parent)
    , m_fatura(new LocalTable(this))
    , m_alt(new LocalTable(this))
{
    setObjectName(QStringLiteral("ayrinti_fatura"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntısı"));
    m_fatura->setObjectName(QStringLiteral("fatura"));
    m_alt->setObjectName(QStringLiteral("alt"));

    auto *dikey = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_grid->setColumns(faturaSutunlari());
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setFooterVisible(true);
    m_grid->setTable(m_fatura);
    dikey->addWidget(m_grid, 1);
    // The stretch follows the rows' area: the grid itself is resized before its viewport is.
    m_grid->view()->viewport()->installEventFilter(this);
    dikey->addWidget(altPanelKur());
}

Tayrinti_fatura::~Tayrinti_fatura() = default;

QWidget *Tayrinti_fatura::altPanelKur()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("altpanel"));
    auto *yatay = new QHBoxLayout(panel);
    yatay->setContentsMargins(0, 0, 0, 0);

    auto *bilgiler = new QGroupBox(QStringLiteral("Evrak Bilgileri"), panel);
    bilgiler->setObjectName(QStringLiteral("evrakbilgileri"));
    auto *bilgiIzgara = new QGridLayout(bilgiler);
    const std::tuple<QString, const char *, QLabel **> bilgiSatirlari[] = {
        {QStringLiteral("Tarih:"), "tarih", &m_tarih},
        {QStringLiteral("Evrak Cinsi:"), "evrakcinsi", &m_evrakCinsi},
        {QStringLiteral("Temsilci:"), "temsilci", &m_temsilci},
        {QStringLiteral("Evrak No:"), "evrakno", &m_evrakNo},
        {QStringLiteral("Vade (Gün):"), "vade", &m_vade},
    };
    int satir = 0;
    for (const auto &[baslik, ad, etiket] : bilgiSatirlari) {
        bilgiIzgara->addWidget(new QLabel(baslik, bilgiler), satir, 0);
        *etiket = degerEtiketi(ad, bilgiler);
        (*etiket)->setMinimumWidth(180);
        bilgiIzgara->addWidget(*etiket, satir, 1);
        ++satir;
    }
    yatay->addWidget(bilgiler);
    yatay->addStretch(1);

    yatay->addWidget(
        tutarKutusu(QString(), "toplamlar",
                    {{QStringLiteral("Toplam:"), "toplam", &m_toplam},
                     {QStringLiteral("İndirim Toplam:"), "toplamindirim", &m_toplamIndirim},
                     {QStringLiteral("Ara Toplam:"), "matrah", &m_matrah},
                     {QStringLiteral("Vergi:"), "kdvtutar", &m_kdvTutar},
                     {QStringLiteral("Genel Toplam:"), "kdvdahil", &m_kdvDahil}},
                    130, panel));
    yatay->addLayout(kapatVeExcelTuslari(this, panel, &m_kapat, &m_excel));
    connect(m_excel, &QPushButton::clicked, this, &Tayrinti_fatura::excelKaydet);
    return panel;
}

void Tayrinti_fatura::EnIyile()
{
    // The widths the contents ask for are the proportions the stretch keeps.
    m_grid->bestFit();
    m_grid->setAutoWidth(true);

    const QLocale yerel;
    auto toplam = [&](const char *alan) {
        const LocalTable &t = *m_alt;
        const int c = t.fieldIndex(QLatin1String(alan));
        // The last row received counts; an empty value or table counts as 0.
        const double v = c >= 0 && t.rowCount() > 0 ? t.asDouble(t.rowCount() - 1, c) : 0.0;
        return formatNumber(v, kParaBicimi, yerel);
    };
    m_toplam->setText(toplam("TOPLAM"));
    m_toplamIndirim->setText(toplam("TOPLAMINDIRIM"));
    m_matrah->setText(toplam("MATRAH"));
    m_kdvTutar->setText(toplam("KDVTUTAR"));
    m_kdvDahil->setText(toplam("KDVDAHIL"));

    auto baslik = [&](const char *alan) {
        const LocalTable &t = *m_fatura;
        const int c = t.fieldIndex(QLatin1String(alan));
        if (c < 0 || t.rowCount() == 0)
            return QString();
        const int r = t.recNo() >= 0 ? t.recNo() : 0;
        return t.displayText(r, c, yerel);
    };
    m_tarih->setText(baslik("STOKHAR_HAREKETTARIHI"));
    m_evrakCinsi->setText(baslik("STOKHAR_HAREKETTIPI2"));
    m_temsilci->setText(baslik("SATICIADI"));
    m_evrakNo->setText(baslik("EVRAKNO"));
    m_vade->setText(baslik("STOKHAR_VADE"));

    const QScreen *ekran = screen();
    const QRect alan = ekran ? ekran->availableGeometry() : QRect(0, 0, 1366, 768);
    setGeometry(alan.left() + 40, alan.top() + 75, alan.width() - 80, alan.height() - 150);

    ParaBicimle(*m_fatura);
}

void Tayrinti_fatura::excelKaydet()
{
    m_grid->exportWithDialog(this, SystemServices::instance(), DataGrid::ExportRows::AllTable);
}

bool Tayrinti_fatura::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view()->viewport() && event->type() == QEvent::Resize)
        m_grid->setAutoWidth(true);
    return QDialog::eventFilter(watched, event);
}

} // namespace kervo
