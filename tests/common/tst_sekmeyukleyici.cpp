// The background load of a tab (SekmeYukleyici) on its own, with a work the test holds on the
// thread pool until it lets it go: what the tab shows while it runs and after it succeeded or
// failed, and what becomes of a load asked for while one runs.
#include "common/mesajgoster.h"
#include "common/sekmeyukleyici.h"
#include "platform/grid/datagrid.h"
#include "platform/system/fakesystemservices.h"
#include "platform/table/localtable.h"
#include "testkabuk.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <stdexcept>

using namespace kervo;

namespace {

enum class Sonuc { Basarili, Basarisiz, Istisna };

// A list with one column N and the given number of rows.
void doldur(LocalTable &t, int adet)
{
    t.defineFields({{QStringLiteral("N"), FieldType::Int32}});
    for (int i = 0; i < adet; ++i)
        t.setValue(t.appendRow(), 0, i);
}

// One tab around a loader: its grid over the list, in the page of "Yeni Stoklar".
struct Sekme1
{
    explicit Sekme1(bool listeli)
        : grid(new DataGrid(kabuk.sayfa(Sekme::Yeniler)))
        , liste(new LocalTable(grid))
        , yukleyici(kabuk, Mesgul::Yeniler, *grid, listeli ? liste : nullptr, nullptr)
    {
        GridColumn n;
        n.field = QStringLiteral("N");
        grid->setColumns({n});
        doldur(*liste, 2);
        grid->setTable(liste);
    }

    TestKabuk kabuk;
    DataGrid *grid;
    LocalTable *liste;
    SekmeYukleyici yukleyici;
};

} // namespace

Q_DECLARE_METATYPE(Sonuc)
Q_DECLARE_METATYPE(SekmeYukleyici::Tekrar)

class TestSekmeYukleyici : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void yukleme_data();
    void yukleme();
    void yuklenirkenIstenen_data();
    void yuklenirkenIstenen();
    void yuklenecekYoksa();

private:
    // The works of the tests wait here until the test lets them go.
    SekmeYukleyici::Cagri tutulan(int adet, Sonuc sonuc = Sonuc::Basarili)
    {
        return [this, adet, sonuc](LocalTable &t) {
            m_calisan.fetch_add(1);
            m_serbest.acquire();
            if (sonuc == Sonuc::Istisna)
                throw std::runtime_error("görev");
            doldur(t, adet);
            return sonuc == Sonuc::Basarili;
        };
    }

    QSemaphore m_serbest;
    std::atomic<int> m_calisan{0};
};

void TestSekmeYukleyici::cleanup()
{
    // A failed check must not leave a work waiting on the pool.
    m_serbest.release(100);
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    m_serbest.acquire(m_serbest.available());
    m_calisan = 0;
}

void TestSekmeYukleyici::yukleme_data()
{
    QTest::addColumn<Sonuc>("sonuc");
    QTest::addColumn<bool>("listeli");
    QTest::addColumn<bool>("izgaraKapanir");
    QTest::newRow("basarili") << Sonuc::Basarili << true << true;
    QTest::newRow("basarisiz: liste kalir") << Sonuc::Basarisiz << true << true;
    QTest::newRow("istisna: liste kalir") << Sonuc::Istisna << true << true;
    QTest::newRow("izgara acik kalir") << Sonuc::Basarili << true << false;
    QTest::newRow("listeyi ekran doldurur") << Sonuc::Basarili << false << true;
    QTest::newRow("listeyi ekran doldurur, basarisiz") << Sonuc::Basarisiz << false << true;
}

// Busy animation, grid and list while the work runs, and after it: the rows of the result and
// the badge on success, the rows before and no badge on failure, then the message.
void TestSekmeYukleyici::yukleme()
{
    QFETCH(Sonuc, sonuc);
    QFETCH(bool, listeli);
    QFETCH(bool, izgaraKapanir);
    const bool basarili = sonuc == Sonuc::Basarili;
    FakeSystemServices fake;
    Sekme1 s(listeli);
    s.yukleyici.setRozet(Sekme::Yeniler);
    s.yukleyici.setIzgaraKapanir(izgaraKapanir);

    QStringList adimlar;
    connect(&s.yukleyici, &SekmeYukleyici::basliyor, this, [&] { adimlar << "basliyor"; });
    connect(&s.yukleyici, &SekmeYukleyici::yerlesiyor, this, [&](bool hata) {
        adimlar << QStringLiteral("yerlesiyor %1").arg(hata);
        // The screen's own step: the result is in the list, the grid not attached yet.
        QCOMPARE(s.liste->rowCount(), basarili && listeli ? 5 : 2);
        if (listeli)
            QCOMPARE(s.grid->table(), nullptr);
        QVERIFY(s.kabuk.mesgul(Mesgul::Yeniler));
    });
    connect(&s.yukleyici, &SekmeYukleyici::bitti, this, [&](bool hata) {
        adimlar << QStringLiteral("bitti %1").arg(hata);
        QVERIFY(!s.kabuk.mesgul(Mesgul::Yeniler));
        QVERIFY(s.grid->isEnabled());
        QVERIFY(fake.messages.isEmpty()); // the message comes after the screen's last step
    });

    s.yukleyici.yukle([&] { return tutulan(5, sonuc); });
    QCOMPARE(adimlar, QStringList{"basliyor"});
    QVERIFY(s.yukleyici.yukleniyor());
    QVERIFY(s.kabuk.mesgul(Mesgul::Yeniler));
    QVERIFY(!s.kabuk.aramaSuruyor());
    QCOMPARE(s.grid->isEnabled(), !izgaraKapanir);
    QCOMPARE(s.grid->table(), listeli ? nullptr : s.liste);
    QVERIFY(s.grid->isUpdating());

    QSignalSpy bitti(&s.yukleyici, &SekmeYukleyici::bitti);
    m_serbest.release();
    QVERIFY(bitti.wait(30000));
    QCOMPARE(adimlar, (QStringList{"basliyor", QStringLiteral("yerlesiyor %1").arg(!basarili),
                                   QStringLiteral("bitti %1").arg(!basarili)}));
    QVERIFY(!s.yukleyici.yukleniyor());
    QCOMPARE(s.grid->table(), s.liste);
    QVERIFY(!s.grid->isUpdating());
    QVERIFY(s.grid->isEnabled());
    QCOMPARE(s.liste->rowCount(), basarili && listeli ? 5 : 2);
    QCOMPARE(s.kabuk.rozet(Sekme::Yeniler), basarili && listeli ? 5 : -1);
    QCOMPARE(fake.messageTexts(),
             basarili ? QStringList() : QStringList{baglantiKurulamiyorMesaji()});
    QCOMPARE(m_calisan.load(), 1);
}

void TestSekmeYukleyici::yuklenirkenIstenen_data()
{
    QTest::addColumn<SekmeYukleyici::Tekrar>("tekrar");
    QTest::addColumn<int>("istekler");
    QTest::addColumn<int>("yuklemeler");
    QTest::addColumn<int>("satirlar");
    using T = SekmeYukleyici::Tekrar;
    QTest::newRow("yeniden: istek yok") << T::SonraYeniden << 0 << 1 << 10;
    QTest::newRow("yeniden: bir istek") << T::SonraYeniden << 1 << 2 << 11;
    QTest::newRow("yeniden: uc istek, bir yukleme, sonuncusu") << T::SonraYeniden << 3 << 2 << 13;
    QTest::newRow("yoksay: bir istek") << T::Yoksay << 1 << 1 << 10;
    QTest::newRow("yoksay: uc istek") << T::Yoksay << 3 << 1 << 10;
}

// Loads asked for while one runs: at most one more after it, made with what was asked last, and
// started after the running one has finished; or none.
void TestSekmeYukleyici::yuklenirkenIstenen()
{
    QFETCH(SekmeYukleyici::Tekrar, tekrar);
    QFETCH(int, istekler);
    QFETCH(int, yuklemeler);
    QFETCH(int, satirlar);
    FakeSystemServices fake;
    Sekme1 s(true);
    s.yukleyici.setTekrar(tekrar);
    s.yukleyici.setRozet(Sekme::Yeniler);
    int hazirlanan = 0;
    QSignalSpy basliyor(&s.yukleyici, &SekmeYukleyici::basliyor);
    QSignalSpy bitti(&s.yukleyici, &SekmeYukleyici::bitti);
    connect(&s.yukleyici, &SekmeYukleyici::basliyor, this, [&] {
        // A load starts only when none runs: the one before has finished all its steps.
        QCOMPARE(bitti.size(), basliyor.size() - 1);
    });

    s.yukleyici.yukle([&] {
        ++hazirlanan;
        return tutulan(10);
    });
    for (int i = 1; i <= istekler; ++i) {
        s.yukleyici.yukle([&, i] {
            ++hazirlanan;
            return tutulan(10 + i);
        });
    }
    QCOMPARE(hazirlanan, 1);
    m_serbest.release(yuklemeler);
    QTRY_COMPARE(bitti.size(), yuklemeler);
    // Nothing more starts.
    QCoreApplication::processEvents();
    QCOMPARE(basliyor.size(), yuklemeler);
    QCOMPARE(hazirlanan, yuklemeler);
    QCOMPARE(m_calisan.load(), yuklemeler);
    QVERIFY(!s.yukleyici.yukleniyor());
    QVERIFY(!s.kabuk.mesgul(Mesgul::Yeniler));
    QCOMPARE(s.liste->rowCount(), satirlar);
    QCOMPARE(s.kabuk.rozet(Sekme::Yeniler), satirlar);
    QVERIFY(fake.messages.isEmpty());
}

// A preparation that answers no work (an account without that list) changes nothing.
void TestSekmeYukleyici::yuklenecekYoksa()
{
    FakeSystemServices fake;
    Sekme1 s(true);
    QSignalSpy basliyor(&s.yukleyici, &SekmeYukleyici::basliyor);
    s.yukleyici.yukle([] { return SekmeYukleyici::Cagri(); });
    QCOMPARE(basliyor.size(), 0);
    QVERIFY(!s.yukleyici.yukleniyor());
    QVERIFY(!s.kabuk.mesgul(Mesgul::Yeniler));
    QCOMPARE(s.grid->table(), s.liste);
    QVERIFY(s.grid->isEnabled());
    QCOMPARE(m_calisan.load(), 0);
}

QTEST_MAIN(TestSekmeYukleyici)
#include "tst_sekmeyukleyici.moc"
