/*
 * Builds the "Sipariş Ayrıntısı" dialog: a read-only DataGrid over the owned LocalTable sepet, and
 * a bottom panel with the footer labels, two note boxes, the totals box and the buttons. The
 * constructor builds every widget, so SepetHesapla, which computes the totals through
 * SiparisTutarlari and copies the footer object's texts into the labels, can run whenever the
 * opener has filled both. The two repeat buttons stay hidden until setTekrarSiparis hands over a
 * callback. That call also switches the grid to extended selection, so seciliSatirlar can collect
 * the SIRANO values of several lines.
 */
#include "basket/ayrinti_siparis.h"

#include "basket/siparissatirlari.h"
#include "common/metin.h"
#include "common/parabicimle.h"
#include "common/tutarpaneli.h"
#include "platform/grid/datagrid.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "wire/siparisdipayrinti.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace kervo {

namespace {

QLabel *baslikEtiketi(const QString &metin, QWidget *parent)
{
    // Plain text, so a caption is never read as rich text.
    auto *l = new QLabel(metin, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

Tayrinti_siparis::Tayrinti_siparis(QWidget *parent)
    : QDialog(parent)
    , m_sepet(new LocalTable(this))
    , m_asagi(std::make_unique<TSiparisDipAyrinti>())
{
    setObjectName(QStringLiteral("ayrinti_siparis"));
    setWindowTitle(QStringLiteral("Sipariş Ayrıntısı"));
    // Closing only hides the dialog, so after exec the opener can still read toplamlar() and the
    // tables.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_sepet->setObjectName(QStringLiteral("sepet"));

    auto *dikey = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridDBTableView1"));
    m_grid->setColumns(SiparisSatirSutunlari(SiparisSatirIzgarasi::Ayrinti));
    // Twenty-one weight units share the width: a smaller type keeps amounts of the one-unit
    // columns readable.
    QFont yazi = m_grid->font();
    // Example: a 10 pt grid font becomes 9 pt.
    yazi.setPointSizeF(yazi.pointSizeF() * 0.9);
    m_grid->setFont(yazi);
    m_grid->setReadOnly(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setRowHeight(40);
    m_grid->setHeaderHeight(40);
    m_grid->setFooterVisible(true);
    // m_sepet is created in the initialiser list, so it already exists when the grid is bound to
    // it.
    m_grid->setTable(m_sepet);
    // Lets eventFilter redistribute the column widths each time the grid is resized.
    m_grid->installEventFilter(this);
    dikey->addWidget(m_grid, 1);
    dikey->addWidget(altPanelKur());
}

Tayrinti_siparis::~Tayrinti_siparis() = default;

QWidget *Tayrinti_siparis::altPanelKur()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("altpanel"));
    auto *yatay = new QHBoxLayout(panel);
    yatay->setContentsMargins(0, 0, 0, 0);

    auto *bilgiler = new QGroupBox(QStringLiteral("Sipariş Bilgileri"), panel);
    bilgiler->setObjectName(QStringLiteral("siparisbilgileri"));
    auto *bilgiIzgara = new QGridLayout(bilgiler);
    const std::pair<QString, QLabel **> bilgiSatirlari[] = {
        {QStringLiteral("Sipariş Durumu:"), &m_durumu},
        {QStringLiteral("Teslim Cinsi:"), &m_teslimCinsi},
        {QStringLiteral("Kargo Cinsi:"), &m_kargoCinsi},
        {QStringLiteral("Kargo:"), &m_kargo},
        {QStringLiteral("Veren:"), &m_veren},
    };
    // Indexed by the same row counter as bilgiSatirlari, so both arrays must keep the same length
    // and order.
    const char *bilgiAdlari[] = {"durumu", "teslimcinsi", "kargocinsi", "kargo", "veren"};
    int satir = 0;
    for (const auto &[baslik, etiket] : bilgiSatirlari) {
        bilgiIzgara->addWidget(baslikEtiketi(baslik, bilgiler), satir, 0);
        *etiket = degerEtiketi(bilgiAdlari[satir], bilgiler);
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
        d->addWidget(kutu);
        return std::pair{grup, kutu};
    };
    auto [sizinGrup, sizin] = notKutusu(QStringLiteral("Mesajınız:"), "sizinmesaj");
    auto [bizimGrup, bizim] = notKutusu(QStringLiteral("Siparişi Alanın Notu:"), "bizimmesaj");
    m_sizinMesaj = sizin;
    m_bizimMesaj = bizim;
    yatay->addWidget(sizinGrup, 1);
    yatay->addWidget(bizimGrup, 1);

    // The labels created here are the ones toplaml, vergil, genelToplaml and the other total
    // getters return.
    yatay->addWidget(m_tutarlar.kutu(panel));
    // Fills m_kapat and m_excel through the pointers and returns the button column the repeat
    // buttons are added to.
    QVBoxLayout *tuslar = kapatVeExcelTuslari(this, panel, &m_kapat, &m_excel);
    yatay->addLayout(tuslar);
    connect(m_excel, &QPushButton::clicked, this, &Tayrinti_siparis::excelKaydet);
    // Ours: the order again; hidden until the opener says what they do.
    m_tekrar = new QPushButton(QStringLiteral("Tekrar Sipariş Et"), panel);
    m_tekrar->setObjectName(QStringLiteral("tekrarsiparis"));
    m_secilenleriTekrar = new QPushButton(QStringLiteral("Seçilenleri Tekrar\nSipariş Et"), panel);
    m_secilenleriTekrar->setObjectName(QStringLiteral("secilenleritekrarsiparis"));
    for (QPushButton *b : {m_tekrar, m_secilenleriTekrar}) {
        b->setMinimumSize(130, 40);
        b->hide();
        // Inserted before the column's last item rather than appended after it.
        tuslar->insertWidget(tuslar->count() - 1, b);
    }
    connect(m_tekrar, &QPushButton::clicked, this, [this] {
        if (m_tekrarEt)
            m_tekrarEt({});
    });
    connect(m_secilenleriTekrar, &QPushButton::clicked, this, [this] {
        const QList<qint32> satirlar = seciliSatirlar();
        // Without a callback or a selection, nothing happens.
        if (m_tekrarEt && !satirlar.isEmpty())
            m_tekrarEt(satirlar);
    });
    return panel;
}

void Tayrinti_siparis::setTekrarSiparis(std::function<void(const QList<qint32> &)> tekrar)
{
    m_tekrarEt = std::move(tekrar);
    // Passing an empty function hides both buttons again and returns the grid to single selection.
    m_tekrar->setVisible(bool(m_tekrarEt));
    m_secilenleriTekrar->setVisible(bool(m_tekrarEt));
    m_grid->view()->setSelectionMode(m_tekrarEt ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
}

QList<qint32> Tayrinti_siparis::seciliSatirlar() const
{
    QList<qint32> out;
    const int sirano = m_sepet->fieldIndex(QStringLiteral("SIRANO"));
    // Without a SIRANO field, the list is empty.
    if (sirano < 0)
        return out;
    const QModelIndexList secili = m_grid->view()->selectionModel()->selectedRows();
    for (const QModelIndex &i : secili) {
        // Converts the view's row to the table's row; a negative answer is skipped.
        const int satir = m_grid->tableRowAt(i.row());
        if (satir >= 0)
            out << qint32(m_sepet->asInt(satir, sirano));
    }
    // Ascending whatever the selection order: selecting lines with SIRANO 5 and then 2 gives [2,
    // 5].
    std::sort(out.begin(), out.end());
    return out;
}

void Tayrinti_siparis::SepetHesapla()
{
    // Every line counts; the running sums are rounded after each line.
    m_toplam = m_tutarlar.hesaplaGoster(*m_sepet);

    const TSiparisDipAyrinti &dip = *m_asagi;
    m_durumu->setText(dip.Durumu());
    m_teslimCinsi->setText(dip.TeslimCinsi());
    m_kargoCinsi->setText(dip.KargoCinsi());
    m_kargo->setText(dip.Kargo());
    m_veren->setText(dip.Veren());
    m_sizinMesaj->setPlainText(dip.SizinMesaj());
    QString bizim = dip.BizimMesaj();
    // The seller's note is added only when kirp leaves it non-empty. Example: "Teşekkürler"
    // becomes "Teşekkürler", a newline, 22 dashes, "Satıcı Notu:" and the note, each on its own
    // line.
    if (!kirp(dip.SaticiNotu()).isEmpty()) {
        if (!bizim.isEmpty() && !bizim.endsWith(QLatin1Char('\n')))
            bizim += QLatin1Char('\n');
        bizim += QString(22, QLatin1Char('-')) + QLatin1Char('\n') +
                 QStringLiteral("Satıcı Notu:") + QLatin1Char('\n') + dip.SaticiNotu();
    }
    m_bizimMesaj->setPlainText(bizim);

    // 50 pixels from the left screen edge, the screen's width less 100 and height less 150.
    const QScreen *ekran = screen();
    // Without a screen, a 1366×768 area at the origin is assumed.
    const QRect alan = ekran ? ekran->availableGeometry() : QRect(0, 0, 1366, 768);
    // Example: an available area of 1920×1040 at (0,0) gives x 50, y 75, width 1820, height 890,
    // leaving equal margins above and below.
    setGeometry(alan.left() + 50, alan.top() + 75, alan.width() - 100, alan.height() - 150);
}

void Tayrinti_siparis::excelKaydet()
{
    // Exports every row of the table, not only the selected ones.
    m_grid->exportWithDialog(this, SystemServices::instance(), DataGrid::ExportRows::AllTable);
}

bool Tayrinti_siparis::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        m_grid->distributeWidths(DataGrid::kDefaultWidthMargin);
    return QDialog::eventFilter(watched, event);
}

} // namespace kervo
