/*
 * Builds the documents tab: a read-only grid over a LocalTable that SekmeYukleyici fills from
 * DosyaListesi2. After the call, each row's TUR is set from the extension of its path and its
 * ILERI is set to 0. A row's download button asks for confirmation and then calls BelgeyiIndir.
 * BelgeyiIndir fetches the document on the calling thread over a fresh connection, writes the
 * percentage into that row's ILERI cell, saves the file through QSaveFile into the folder
 * IndirmeKlasoru picks, and opens it. _indirmeyapiliyormu turns away a second download and a list
 * load while a download runs. indirmeBitti reports the saved path, or an empty string when nothing
 * was saved.
 */
#include "content/dosyalar.h"
#include "wire/dosyaadi.h"

#include "common/kabuk.h"
#include "common/mesajgoster.h"
#include "common/oturum.h"
#include "common/sekmeyukleyici.h"
#include "common/tarayici.h"
#include "platform/grid/datagrid.h"
#include "platform/rpc/connection.h"
#include "platform/system/systemservices.h"
#include "platform/table/localtable.h"
#include "platform/widgets/artwork.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace kervo {

namespace {

// The progress step in bytes: the bar moves once for each whole block of this size that arrives.
constexpr qint64 kParca = 1024;

// An error of the download with the type name its message shows.
class IndirmeHatasi : public std::runtime_error
{
public:
    // The message goes into what() as UTF-8 via toStdString, and BelgeyiIndir reads it back with
    // fromStdString.
    IndirmeHatasi(QString tur, const QString &mesaj)
        : std::runtime_error(mesaj.toStdString())
        , m_tur(std::move(tur))
    {
    }
    const QString &tur() const { return m_tur; }

private:
    QString m_tur;
};

QList<GridColumn> dosyaSutunlari()
{
    GridColumn sirano;
    sirano.field = QStringLiteral("SIRANO");
    sirano.visible = false;
    sirano.offered = false;
    GridColumn tur;
    tur.field = QStringLiteral("TUR");
    tur.caption = QStringLiteral("Tür");
    tur.width = 79;
    tur.kind = CellKind::Icon;
    tur.iconSize = QSize(32, 32);
    tur.alignment = Qt::AlignCenter;
    // The order of the icons and texts matches the numbers DosyaTuruAl returns: index 4 is the PDF
    // icon and text, 6 the spreadsheet, 0 the generic file.
    const char *ikonlar[7] = {"dosya_diger", "dosya_veritabani", "dosya_resim", "dosya_yazi",
                              "dosya_pdf",   "dosya_sunum",      "dosya_tablo"};
    const QStringList yazilar{QStringLiteral("Dosya"),        QStringLiteral("Veritabanı"),
                              QStringLiteral("Resim"),        QStringLiteral("Belge"),
                              QStringLiteral("PDF"),          QStringLiteral("Sunum"),
                              QStringLiteral("Hesap Tablosu")};
    for (const char *i : ikonlar)
        tur.icons << artworkIcon(QLatin1String(i));
    tur.iconTexts = yazilar;
    GridColumn aciklama;
    aciklama.field = QStringLiteral("ACIKLAMA");
    aciklama.caption = QStringLiteral("Dosya Açıklama");
    aciklama.width = 522;
    aciklama.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    GridColumn indir;
    indir.field = QStringLiteral("INDIR");
    indir.caption = QStringLiteral("İndir");
    indir.width = 113;
    indir.kind = CellKind::Button;
    indir.buttonIcon = artworkIcon(QStringLiteral("indir"));
    GridColumn yol;
    yol.field = QStringLiteral("DOSYAYOL");
    yol.visible = false;
    yol.offered = false;
    GridColumn ileri;
    ileri.field = QStringLiteral("ILERI");
    ileri.width = 250;
    ileri.kind = CellKind::Progress;
    // SIRANO and DOSYAYOL are hidden and not offered, yet they stay in the column list; the
    // download reads SIRANO and the post-step reads DOSYAYOL.
    QList<GridColumn> list{sirano, tur, aciklama, indir, yol, ileri};
    for (GridColumn &c : list)
        c.filterable = false;
    return list;
}

} // namespace

int DosyaTuruAl(const QString &yol)
{
    // The last dot in the whole path is used, so "rapor.pdf" gives ".PDF" and 4, "foto.jpeg" gives
    // 0, and "a.b\dosya" gives ".B\DOSYA" and 0.
    const qsizetype nokta = yol.lastIndexOf(u'.');
    const QString uzanti = nokta < 0 ? QString() : yol.mid(nokta).toUpper();
    if (uzanti == QLatin1String(".PDF"))
        return 4;
    if (uzanti == QLatin1String(".XLSX") || uzanti == QLatin1String(".XLS"))
        return 6;
    if (uzanti == QLatin1String(".BMP") || uzanti == QLatin1String(".PNG") ||
        uzanti == QLatin1String(".JPG"))
        return 2;
    if (uzanti == QLatin1String(".DOC") || uzanti == QLatin1String(".DOCX"))
        return 3;
    if (uzanti == QLatin1String(".PPT") || uzanti == QLatin1String(".PPTX"))
        return 5;
    if (uzanti == QLatin1String(".MDB"))
        return 1;
    return 0;
}

// Where a document is saved: the user's desktop folder as the system names it, created when
// missing; when it has none or it cannot be made, the downloads folder (created as well).
QString IndirmeKlasoru()
{
    // The desktop is tried first; a folder is taken only when its path is non-empty, mkpath
    // succeeds (it also succeeds when the folder already exists) and the folder is writable.
    for (KnownFolder k : {KnownFolder::Desktop, KnownFolder::Downloads}) {
        const QString yol = SystemServices::instance().knownFolder(k);
        if (!yol.isEmpty() && QDir().mkpath(yol) && QFileInfo(yol).isWritable())
            return yol;
    }
    // BelgeyiIndir shows this as "Hata: Exception: " followed by the message.
    throw IndirmeHatasi(QStringLiteral("Exception"),
                        QStringLiteral("Belgenin kaydedileceği bir klasör (masaüstü ya da "
                                       "indirilenler) bulunamadı ve oluşturulamadı."));
}

QString guvenliDosyaAdi(const QString &adi)
{
    return duzDosyaAdi(adi);
}

Dosyalar::Dosyalar(Oturum &oturum, Kabuk &kabuk, QWidget *page)
    : QWidget(page)
    , m_oturum(oturum)
    , m_kabuk(kabuk)
    , m_tablo(new LocalTable(this))
{
    setObjectName(QStringLiteral("dosyalar"));
    m_tablo->setObjectName(QStringLiteral("dosyatable"));
    // When the page has a layout, the widget places itself in it.
    if (page && page->layout())
        page->layout()->addWidget(this);
    auto *dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(0, 0, 0, 0);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridDBTableViewdosyalar"));
    m_grid->setColumns(dosyaSutunlari());
    m_grid->setReadOnly(true);
    m_grid->setRowHeight(58);
    m_grid->setHeaderHeight(40);
    m_grid->setFilterButtonsVisible(false);
    m_grid->setTable(m_tablo);
    dikey->addWidget(m_grid);

    // The grid reports a table row, which indirTiklandi checks against the table's row count.
    connect(m_grid, &DataGrid::buttonClicked, this,
            [this](int satir, const QString &) { indirTiklandi(satir); });
    connect(&kabuk, &Kabuk::sekmeDegisti, this, [this](Sekme s) {
        if (s == Sekme::Dosyalar)
            tabdosyalarShow();
    });
    // Loaded once; a failed load is made again the next time the tab is shown, not while one
    // runs.
    m_yukleyici = new SekmeYukleyici(kabuk, Mesgul::Dosyalar, *m_grid, m_tablo, this);
    m_yukleyici->setTekrar(SekmeYukleyici::Tekrar::Yoksay);
    m_yukleyici->setRozet(Sekme::Dosyalar);
    // m_yuklendi is set only on an error-free placement, so a failed load is tried again the next
    // time the tab is shown.
    connect(m_yukleyici, &SekmeYukleyici::yerlesiyor, this, [this](bool hata) {
        if (!hata)
            m_yuklendi = true;
    });
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, &Dosyalar::yuklemeBitti);
}

Dosyalar::~Dosyalar() = default;

void Dosyalar::tabdosyalarShow()
{
    // No load is started during a download, because the download writes its progress into this
    // table's rows, nor after a successful load.
    if (_indirmeyapiliyormu || m_yuklendi)
        return;
    m_yukleyici->yukle([this]() -> SekmeYukleyici::Cagri {
        // The connection is cloned here, and the returned call keeps its own shared copy for as
        // long as it runs.
        std::shared_ptr<const Connection> sablon = m_oturum.bagc().cloneConnection();
        return [sablon](LocalTable &sonuc) {
            return SunucuCagrisi(
                *sablon, 0, [](TServerMethods1Client &client) { return client.DosyaListesi2(); },
                &sonuc,
                [](LocalTable &t) {
                    // fieldIndex gives a negative index for a missing field. A missing TUR or
                    // ILERI is skipped, and a missing DOSYAYOL gives an empty path and so type 0.
                    const int yol = t.fieldIndex(QStringLiteral("DOSYAYOL"));
                    const int tur = t.fieldIndex(QStringLiteral("TUR"));
                    const int ileri = t.fieldIndex(QStringLiteral("ILERI"));
                    for (int r = 0; r < t.rowCount(); ++r) {
                        if (tur >= 0)
                            t.setValue(r, tur,
                                       DosyaTuruAl(yol >= 0 ? t.asString(r, yol) : QString()));
                        if (ileri >= 0)
                            t.setValue(r, ileri, 0);
                    }
                });
        };
    });
}

bool Dosyalar::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void Dosyalar::indirTiklandi(int tabloSatiri)
{
    // A row out of range, or any click during a download, is ignored.
    if (_indirmeyapiliyormu || tabloSatiri < 0 || tabloSatiri >= m_tablo->rowCount())
        return;
    m_grid->setFocusedRow(tabloSatiri);
    // SIRANO is the document number passed to BelgeIndir and used later to find the row for
    // progress.
    const int n = int(m_tablo->asInt(tabloSatiri, m_tablo->fieldIndex(QStringLiteral("SIRANO"))));
    const QString d =
        m_tablo->asString(tabloSatiri, m_tablo->fieldIndex(QStringLiteral("ACIKLAMA")));
    if (MesajGoster(QStringLiteral("Belge: ") + d + QStringLiteral("\nİndirmek İstiyor musunuz ?"),
                    MessageKind::Confirmation, MessageButton::Yes | MessageButton::No,
                    MessageButton::Yes) == MessageButton::Yes)
        BelgeyiIndir(n);
}

// Finds the first row whose SIRANO equals n; when there is no such row, or a field is missing, the
// table is left unchanged.
void Dosyalar::ilerlemeYaz(int n, int yuzde)
{
    const int sirano = m_tablo->fieldIndex(QStringLiteral("SIRANO"));
    const int ileri = m_tablo->fieldIndex(QStringLiteral("ILERI"));
    if (sirano < 0 || ileri < 0)
        return;
    for (int r = 0; r < m_tablo->rowCount(); ++r) {
        if (m_tablo->asInt(r, sirano) == n) {
            m_tablo->setValue(r, ileri, yuzde);
            return;
        }
    }
}

void Dosyalar::BelgeyiIndir(int n)
{
    if (_indirmeyapiliyormu)
        return;
    // The flag is set before any processEvents call below, so a click that arrives meanwhile is
    // refused by indirTiklandi and by this method.
    _indirmeyapiliyormu = true;
    QString kaydedilen;
    std::unique_ptr<Connection> baglanti = m_oturum.bagc().cloneConnection();
    int gosterilen = 0;
    // gosterilen remembers the last value written, so the end of the method can tell whether the
    // bar ever moved.
    const auto ilerleme = [&](int yuzde) {
        gosterilen = yuzde;
        ilerlemeYaz(n, yuzde);
    };
    ilerleme(0);
    try {
        baglanti->open();
        TServerMethods1Client client(*baglanti);
        // Progress after every 1024 bytes as they arrive; the window stays usable meanwhile.
        qint64 bildirilen = 0;
        client.setProgress([&](qint64 alinan, qint64 toplam) {
            // The loop takes one step per whole block. With toplam 10000 and 3000 bytes received
            // from bildirilen 0, it writes 10 (100*1024/10000) and 20 (at 2048), then stops
            // because 3072 exceeds 3000. With toplam 0 there is no progress.
            while (toplam > 0 && bildirilen + kParca <= alinan) {
                bildirilen += kParca;
                // 100 only once the document is saved.
                ilerleme(std::min(99, int(100 * bildirilen / toplam)));
                // Events are processed so the window repaints and stays usable; clicks that arrive
                // during this are turned away by the flag.
                QCoreApplication::processEvents();
            }
            return true;
        });
        qint64 s = 0;
        QString adi;
        const QByteArray *akis = client.BelgeIndir(n, s, adi);
        // When the size is 0 or there is no buffer, nothing is saved and no message is shown; the
        // bar is reset below.
        if (s > 0 && akis) {
            const qint64 r = akis->size();
            // Catches up when the last part was shorter than a block. With s 10000 and r 10000
            // after steps up to 9216, it writes min(99, 100) = 99.
            if (r > bildirilen) {
                ilerleme(std::min(99, int(100 * r / s)));
                QCoreApplication::processEvents();
            }
            // A short transfer (r different from s) saves nothing and shows no message.
            if (r == s) {
                const QString yol = IndirmeKlasoru() + u'/' + guvenliDosyaAdi(adi);
                // Written under a temporary name; the document's name only when complete.
                QSaveFile dosya(yol);
                // The file is never written straight onto the target when no temporary file can be
                // made; a QSaveFile that is not committed discards its temporary file.
                dosya.setDirectWriteFallback(false);
                if (!dosya.open(QIODevice::WriteOnly) || dosya.write(*akis) != r || !dosya.commit())
                    throw IndirmeHatasi(
                        QStringLiteral("EFCreateError"),
                        QStringLiteral("Dosya yazılamadı: %1 (%2)")
                            .arg(QDir::toNativeSeparators(yol), dosya.errorString()));
                kaydedilen = yol;
                ilerleme(100);
                // Where it went (the message's sound is the download's).
                MesajGoster(QStringLiteral("Belge kaydedildi:\r\n") + QDir::toNativeSeparators(yol),
                            MessageKind::Information, MessageButton::Ok, MessageButton::Ok);
                DisaridaAc(QUrl::fromLocalFile(yol));
            }
        }
    } catch (const RemoteError &e) {
        MesajGoster(QStringLiteral("Hata: ") + e.className() + QStringLiteral(": ") + e.message(),
                    MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
    } catch (const IndirmeHatasi &e) {
        MesajGoster(QStringLiteral("Hata: ") + e.tur() + QStringLiteral(": ") +
                        QString::fromStdString(e.what()),
                    MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
    } catch (const std::exception &e) {
        MesajGoster(QStringLiteral("Hata: Exception: ") + QString::fromStdString(e.what()),
                    MessageKind::Error, MessageButton::Ok, MessageButton::Ok);
    }
    // The connection is closed on every path, because all exceptions are caught above.
    baglanti->close();
    // A download that did not end in a saved file does not show as done.
    if (kaydedilen.isEmpty() && gosterilen != 0)
        ilerleme(0);
    // The flag is cleared before the signal, so a handler of indirmeBitti can start another
    // download.
    _indirmeyapiliyormu = false;
    emit indirmeBitti(kaydedilen);
}

} // namespace kervo
