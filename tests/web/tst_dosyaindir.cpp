// The self-update window against a local web server: progress, saving, starting, and failures
// that leave no file behind.
#include "buildconfig.h"
#include "platform/system/fakesystemservices.h"
#include "web/dosyaindir.h"

#include <httplib.h>
#include <zlib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace kervo;

namespace {

// Byte count of the served setup file. It gives the expected progress texts, e.g. 2362180 /
// 1048576 = 2.2527, shown as "2,25" in the Turkish locale.
constexpr qint64 kBoy = 2362180;

// Builds n bytes of a fixed pattern that changes from byte to byte and holds zero bytes (byte 0 is
// '\0'). A download that drops, repeats or reorders a chunk, or stops at a zero byte, then fails
// the content comparison.
std::string icerik(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 7919u + i / 251u) & 0xFF);
    return s;
}

// Compresses into a gzip stream in one pass. The window bits 16 + 15 make zlib write the gzip
// header and trailer instead of the zlib ones.
std::string gzipla(const std::string &in)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus some slack gives room for the whole output, so the single Z_FINISH call
    // can finish the stream. The string is then cut down to total_out.
    std::string out(deflateBound(&z, uLong(in.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// An unreadable or missing file gives an empty array, so the content comparison fails instead of
// the test aborting.
QByteArray oku(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDosyaIndir : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void ilerlemeMetni_data();
    void ilerlemeMetni();
    void surumAdresi();
    void pencere();
    void indirVeBaslat_data();
    void indirVeBaslat();
    void istekBasliklari();
    void basarisizIndirme_data();
    void basarisizIndirme();
    void kaydedilemeyenDosya();
    void birKezIndirir();

private:
    // Runs a window on the given path of the local server until its download has ended.
    std::unique_ptr<Tdosyaindir> calistir(const QString &yol, bool *bitti = nullptr);

    // Runs on m_thread for the whole test case. Each window download goes to it over loopback.
    httplib::Server m_web;
    std::thread m_thread;
    int m_port = 0;
    // Body served by the download routes, filled once in initTestCase.
    std::string m_dosya;
    // Guards m_basliklar, which the server thread writes and the test thread reads.
    std::mutex m_mutex;
    // Headers of the most recent request only, since the handler clears the map on each request.
    std::map<std::string, std::string> m_basliklar;
    // Counts every request that reaches the server. It is atomic because the server thread
    // increments it while tests read it.
    std::atomic<int> m_istekler{0};
};

void TestDosyaIndir::initTestCase()
{
    // Makes the default locale Turkish, so the download tests can expect comma decimals such as
    // "2,25".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    m_dosya = icerik(size_t(kBoy));
    // Runs before routing for every request. It returns Unhandled so the matching Get handler
    // still answers.
    m_web.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
        ++m_istekler;
        std::lock_guard lock(m_mutex);
        m_basliklar.clear();
        for (const auto &[k, v] : req.headers)
            m_basliklar[k] = v;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Plain response with a Content-Length of the full size.
    m_web.Get("/tam", [this](const httplib::Request &, httplib::Response &res) {
        res.set_content(m_dosya, "application/octet-stream");
    });
    m_web.Get("/parcali", [this](const httplib::Request &, httplib::Response &res) {
        // Sends no Content-Length. Each call writes up to 100000 bytes at the given offset:
        // 2362180 bytes take 24 calls, the last carrying 62180, after which done() ends the
        // stream.
        res.set_chunked_content_provider(
            "application/octet-stream", [this](size_t offset, httplib::DataSink &sink) {
                const size_t n = std::min<size_t>(100000, m_dosya.size() - offset);
                sink.write(m_dosya.data() + offset, n);
                if (offset + n == m_dosya.size())
                    sink.done();
                return true;
            });
    });
    // The body is compressed and the Content-Encoding header asks the client to inflate it. The
    // Content-Length is the compressed size, which the progress check relies on.
    m_web.Get("/gzip", [this](const httplib::Request &, httplib::Response &res) {
        res.set_content(gzipla(m_dosya), "application/octet-stream");
        res.set_header("Content-Encoding", "gzip");
    });
    m_web.Get("/yonlendir",
              [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/tam"); });
    m_web.Get("/yok", [](const httplib::Request &, httplib::Response &res) {
        res.status = 404;
        res.set_content("<html>Bulunamadi</html>", "text/html");
    });
    m_web.Get("/sunucuhatasi", [](const httplib::Request &, httplib::Response &res) {
        res.status = 500;
        res.set_content(std::string(5000, 'E'), "text/html");
    });
    m_web.Get("/kirik", [this](const httplib::Request &, httplib::Response &res) {
        // Announces the full size but writes only at offsets 0, 100000, 200000 and 300000. At
        // offset 400000 it returns false, so the transfer ends with 400000 of 2362180 bytes.
        res.set_content_provider(m_dosya.size(), "application/octet-stream",
                                 [this](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset >= 400000)
                                         return false; // the connection breaks off
                                     sink.write(m_dosya.data() + offset, 100000);
                                     return true;
                                 });
    });
    m_web.Get("/bozukgzip", [this](const httplib::Request &, httplib::Response &res) {
        // Half of a gzip stream with a matching length. The transfer completes, but inflating runs
        // out of data before the trailer.
        std::string z = gzipla(m_dosya);
        z.resize(z.size() / 2);
        res.set_content(z, "application/octet-stream");
        res.set_header("Content-Encoding", "gzip");
    });
    // Port 0 style bind on loopback, so the kernel picks a free port.
    m_port = m_web.bind_to_any_port("127.0.0.1");
    QVERIFY(m_port > 0);
    // listen_after_bind blocks, so it gets its own thread. The loop below waits for the accept
    // loop, so the first window cannot connect too early.
    m_thread = std::thread([this] { m_web.listen_after_bind(); });
    while (!m_web.is_running())
        std::this_thread::yield();
}

void TestDosyaIndir::cleanupTestCase()
{
    // stop() makes listen_after_bind return, which join needs.
    m_web.stop();
    m_thread.join();
}

void TestDosyaIndir::init()
{
    // Each test starts from the built-in release address; surumAdresi's first comparison depends
    // on it.
    qunsetenv("KERVO_RELEASE_URL");
}

// Points the release address at the given path of the local server and shows a new window. Showing
// it starts the download, which these tests wait on. The spy is made before show() so an early
// signal is not lost. *bitti is true only if the signal came within 30 s and its first argument is
// true.
std::unique_ptr<Tdosyaindir> TestDosyaIndir::calistir(const QString &yol, bool *bitti)
{
    qputenv("KERVO_RELEASE_URL",
            QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(yol).toUtf8());
    auto w = Tdosyaindir::Yeni(nullptr, 20);
    QSignalSpy spy(w.get(), &Tdosyaindir::indirmeBitti);
    w->show();
    const bool ok = spy.wait(30000);
    if (bitti)
        *bitti = ok && spy.first().first().toBool();
    return w;
}

void TestDosyaIndir::ilerlemeMetni_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("toplam");
    QTest::addColumn<qint64>("alinan");
    QTest::addColumn<QString>("metin");
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // 1181090 / 2362180 = 50 %, and 1181090 / 1048576 = 1.126, rounded to "1,13".
    QTest::newRow("half, Turkish") << tr << qint64(2362180) << qint64(1181090)
                                   << QStringLiteral("Bilgi: %50,00  İndirilen: 1,13/2,25 Mb");
    QTest::newRow("half, English")
        << QLocale(QLocale::English, QLocale::UnitedStates) << qint64(2362180) << qint64(1181090)
        << QStringLiteral("Bilgi: %50.00  İndirilen: 1.13/2.25 Mb");
    // 3000 MiB is more than an int holds. The row also expects "3000,00" with no group separator
    // even though the locale would insert one.
    QTest::newRow("large file: no thousands separator")
        << tr << qint64(3000) * 1048576 << qint64(1500) * 1048576
        << QStringLiteral("Bilgi: %50,00  İndirilen: 1500,00/3000,00 Mb");
    QTest::newRow("start") << tr << qint64(1048576) << qint64(0)
                           << QStringLiteral("Bilgi: %0,00  İndirilen: 0,00/1,00 Mb");
}

void TestDosyaIndir::ilerlemeMetni()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, toplam);
    QFETCH(qint64, alinan);
    QFETCH(QString, metin);
    // The restore comes before QCOMPARE because a failing compare returns at once and would leave
    // the locale changed for later rows.
    const QLocale onceki;
    QLocale::setDefault(locale);
    const QString sonuc = Tdosyaindir::ilerlemeMetni(toplam, alinan);
    QLocale::setDefault(onceki);
    QCOMPARE(sonuc, metin);
}

void TestDosyaIndir::surumAdresi()
{
    // Without the variable the address is built from KERVO_WEB_HOST. With it, the variable's value
    // replaces the whole address.
    QCOMPARE(kervo::surumAdresi(),
             QUrl(QStringLiteral("https://" KERVO_WEB_HOST "/program/IKervoOtomotivSetup.exe")));
    qputenv("KERVO_RELEASE_URL", "http://127.0.0.1:8080/program/IKervoOtomotivSetup.exe");
    QCOMPARE(kervo::surumAdresi(),
             QUrl(QStringLiteral("http://127.0.0.1:8080/program/IKervoOtomotivSetup.exe")));
}

void TestDosyaIndir::pencere()
{
    FakeSystemServices fake;
    // Built but never shown, so no download starts and basladi() stays false.
    auto w = Tdosyaindir::Yeni(nullptr, 20);
    QCOMPARE(w->windowTitle(), QStringLiteral("Dosya İndir"));
    QCOMPARE(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(w->size(), QSize(543, 309));
    QCOMPARE(w->sLabel1()->text(),
             QStringLiteral("KERVO Otomotiv Online Sipariş Programı (Dalvire) Programının\n"
                            "Yeni versiyonu indirilecektir\nLütfen Bekleyiniz...!\n"
                            "Version: 20-19"));
    QCOMPARE(w->sLabel1()->font().pixelSize(), 27);
    QCOMPARE(w->bilgi()->text(), QStringLiteral("bilgi"));
    QVERIFY(w->bilgi()->font().bold());
    QCOMPARE(w->ProgressBar1()->height(), 30);
    QVERIFY(!w->basladi());
    QCOMPARE(Tdosyaindir::kayitYolu(), fake.knownFolder(KnownFolder::LocalAppData) +
                                           QStringLiteral("/IKervoOtomotivSetup.exe"));
}

void TestDosyaIndir::indirVeBaslat_data()
{
    QTest::addColumn<QString>("yol");
    QTest::addColumn<bool>("uzunlukVar");
    QTest::newRow("with content length") << "/tam" << true;
    QTest::newRow("without content length (chunked)") << "/parcali" << false;
    QTest::newRow("compressed by the web server") << "/gzip" << true;
    QTest::newRow("redirected") << "/yonlendir" << true;
}

void TestDosyaIndir::indirVeBaslat()
{
    QFETCH(QString, yol);
    QFETCH(bool, uzunlukVar);
    FakeSystemServices fake;
    // A leftover setup file from an earlier update goes first.
    QFile eski(Tdosyaindir::kayitYolu());
    // An older file of other content sits at the save path. The content comparison then proves it
    // was replaced, not kept or appended to.
    QVERIFY(eski.open(QIODevice::WriteOnly));
    eski.write("ESKI SURUM");
    eski.close();

    bool bitti = false;
    auto w = calistir(yol, &bitti);
    QVERIFY2(bitti, qPrintable(fake.messageTexts().join(QLatin1Char('|'))));
    QCOMPARE(oku(Tdosyaindir::kayitYolu()), QByteArray::fromStdString(m_dosya));
    // The saved file must be executable for its owner before it is started with "/silent".
    QVERIFY(QFile::permissions(Tdosyaindir::kayitYolu()) & QFileDevice::ExeOwner);
    QCOMPARE(fake.startedPrograms.size(), 1);
    QCOMPARE(fake.startedPrograms.first().first, Tdosyaindir::kayitYolu());
    QCOMPARE(fake.startedPrograms.first().second, QStringList{QStringLiteral("/silent")});
    QCOMPARE(fake.endRequests, QList<int>{0});
    QVERIFY(fake.messages.isEmpty());
    QVERIFY(!w->isVisible());
    if (uzunlukVar) {
        // For /gzip the progress counts the compressed bytes from Content-Length, not the inflated
        // file size.
        const qint64 boy = yol == QLatin1String("/gzip") ? qint64(gzipla(m_dosya).size()) : kBoy;
        QCOMPARE(w->bilgi()->text(), Tdosyaindir::ilerlemeMetni(boy, boy));
        QCOMPARE(w->ProgressBar1()->maximum(), int(boy));
        QCOMPARE(w->ProgressBar1()->value(), int(boy));
        if (yol == QLatin1String("/tam"))
            QCOMPARE(w->bilgi()->text(), QStringLiteral("Bilgi: %100,00  İndirilen: 2,25/2,25 Mb"));
    } else {
        // Without a length the label keeps its initial "bilgi" and the bar stays at 0.
        QCOMPARE(w->bilgi()->text(), QStringLiteral("bilgi"));
        QCOMPARE(w->ProgressBar1()->value(), 0);
    }
    // Only the finished file is in the folder.
    QCOMPARE(QDir(fake.knownFolder(KnownFolder::LocalAppData)).entryList(QDir::Files),
             QStringList{QStringLiteral("IKervoOtomotivSetup.exe")});
}

void TestDosyaIndir::istekBasliklari()
{
    FakeSystemServices fake;
    bool bitti = false;
    // /tam has no redirect, so the window makes one request and m_basliklar holds its headers.
    calistir(QStringLiteral("/tam"), &bitti);
    QVERIFY(bitti);
    std::lock_guard lock(m_mutex);
    QCOMPARE(QString::fromStdString(m_basliklar["Accept"]),
             QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,"
                            "image/apng,*/*;q=0.8"));
    QCOMPARE(QString::fromStdString(m_basliklar["Accept-Encoding"]),
             QStringLiteral("gzip, deflate"));
    QCOMPARE(QString::fromStdString(m_basliklar["Accept-Language"]),
             QStringLiteral("en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4"));
    QCOMPARE(QString::fromStdString(m_basliklar["User-Agent"]),
             QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                            "(KHTML, like Gecko) Chrome/60.0.3112.32 Safari/537.36"));
    QVERIFY(m_basliklar.find("Cookie") == m_basliklar.end());
}

void TestDosyaIndir::basarisizIndirme_data()
{
    QTest::addColumn<QString>("yol");
    QTest::newRow("not found") << "/yok";
    QTest::newRow("server error") << "/sunucuhatasi";
    QTest::newRow("connection broken with content length") << "/kirik";
    QTest::newRow("compressed body cut short") << "/bozukgzip";
    // Not a path: this row connects to a port that nobody listens on.
    QTest::newRow("nobody listening") << "KAPALI";
}

void TestDosyaIndir::basarisizIndirme()
{
    QFETCH(QString, yol);
    FakeSystemServices fake;
    QFile eski(Tdosyaindir::kayitYolu());
    QVERIFY(eski.open(QIODevice::WriteOnly));
    eski.write("ESKI SURUM");
    eski.close();

    // Starts as true so the test cannot pass when no result is written.
    bool bitti = true;
    std::unique_ptr<Tdosyaindir> w;
    if (yol == QLatin1String("KAPALI")) {
        QTcpServer bos;
        // Port 0 makes the system give a free port. Closing the server right away leaves that port
        // with no listener, so the connection is refused.
        QVERIFY(bos.listen(QHostAddress::LocalHost, 0));
        const int port = bos.serverPort();
        bos.close();
        qputenv("KERVO_RELEASE_URL", QStringLiteral("http://127.0.0.1:%1/x").arg(port).toUtf8());
        w = Tdosyaindir::Yeni(nullptr, 20);
        QSignalSpy spy(w.get(), &Tdosyaindir::indirmeBitti);
        w->show();
        QVERIFY(spy.wait(30000));
        bitti = spy.first().first().toBool();
    } else {
        w = calistir(yol, &bitti);
    }
    QVERIFY(!bitti);
    QCOMPARE(fake.messages.size(), 1);
    // The prefix has 20 characters (13 + line break + 6), so the size check below needs at least
    // one character of reason.
    QVERIFY2(fake.messages.first().text.startsWith(QStringLiteral("Hata Oluştu !\nHata: ")),
             qPrintable(fake.messages.first().text));
    QVERIFY(fake.messages.first().text.size() > 20); // the reason follows
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
    // Even a failed download asks to end with code 0, and nothing is started.
    QCOMPARE(fake.endRequests, QList<int>{0});
    QVERIFY(fake.startedPrograms.isEmpty());
    // Neither the old file nor a part of the new one is left.
    QVERIFY(QDir(fake.knownFolder(KnownFolder::LocalAppData)).entryList(QDir::Files).isEmpty());
}

void TestDosyaIndir::kaydedilemeyenDosya()
{
    FakeSystemServices fake;
    // A folder in the way of the file: it can be neither deleted nor replaced.
    QVERIFY(QDir().mkpath(Tdosyaindir::kayitYolu()));
    bool bitti = true;
    auto w = calistir(QStringLiteral("/tam"), &bitti);
    // The file cannot be written, so the signal carries false. Unlike a network failure, no end is
    // requested.
    QVERIFY(!bitti);
    QCOMPARE(fake.messages.size(), 1);
    QVERIFY(fake.messages.first().text.contains(Tdosyaindir::kayitYolu()));
    // The window stays open; the login goes on when the user closes it.
    QVERIFY(w->isVisible());
    QVERIFY(fake.endRequests.isEmpty());
    QVERIFY(fake.startedPrograms.isEmpty());
    // Once the download has ended, close() succeeds and the dialog result is Rejected.
    QVERIFY(w->close());
    QCOMPARE(w->result(), int(QDialog::Rejected));
}

void TestDosyaIndir::birKezIndirir()
{
    FakeSystemServices fake;
    qputenv("KERVO_RELEASE_URL", QStringLiteral("http://127.0.0.1:%1/tam").arg(m_port).toUtf8());
    // Request count before this window, so only its own requests are compared.
    const int once = m_istekler;
    auto w = Tdosyaindir::Yeni(nullptr, 20);
    QSignalSpy spy(w.get(), &Tdosyaindir::indirmeBitti);
    w->show();
    w->activateWindow();
    // Starts the download by calling Indir directly instead of waiting for show to do it.
    w->Indir();
    QVERIFY(w->basladi());
    // While it runs, neither Escape nor the close box goes back to the login with the old
    // release (no event is processed in between, so the download cannot have ended).
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(spy.isEmpty());
    QEvent etkin(QEvent::WindowActivate);
    // An activation event while the download runs, and a second Indir after it ends, must not
    // start another download. The request count below shows exactly one.
    QApplication::sendEvent(w.get(), &etkin);
    // Running the event loop here lets the download progress and finish.
    QVERIFY(spy.wait(30000));
    w->Indir();
    QCOMPARE(m_istekler - once, 1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(fake.startedPrograms.size(), 1);
}

QTEST_MAIN(TestDosyaIndir)
#include "tst_dosyaindir.moc"
