// The login window driven against a live application server with the demo accounts.
#include "app/form1.h"
#include "calls/accounts.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/uppercaselineedit.h"
#include "server/sunucuadresi.h"
#include "signin/ayardosyasi.h"
#include "signin/girisform.h"
#include "signin/kullanicikayit.h"
#include "storage/database.h"
#include "testserver.h"
#include "web/dosyaindir.h"
#include "wire/sonucbilgisi.h"

#include <httplib.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

using namespace kervo;

namespace {

// The warning text expected for a rejected login: a wrong name or password, an inactive account,
// or empty fields sent with the mouse.
const QString kHatali = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");

// Runs action once on the next window of type T that is shown (one that a step opens with
// exec()), from that window's own event loop.
template<class T> class AcilisIzleyici : public QObject
{
public:
    // The action is stored and run later, after the window is shown.
    explicit AcilisIzleyici(std::function<void(T *)> action)
        : m_action(std::move(action))
    {
    }
    // Installed on the application, so it sees events for every object. Returning false lets the
    // Show event go on to the window.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_done) {
            // m_done stops a second window of the same type from triggering before deleteLater
            // takes effect.
            if (auto *t = qobject_cast<T *>(watched)) {
                m_done = true;
                QPointer<T> p(t);
                // singleShot(0) defers the action until the modal exec loop is running. Having t
                // as context and the QPointer check skip the action if the window is gone first.
                // The action is captured by copy because this filter deletes itself.
                QTimer::singleShot(0, t, [p, action = m_action] {
                    if (p)
                        action(p);
                });
                deleteLater();
            }
        }
        return false;
    }

private:
    std::function<void(T *)> m_action;
    bool m_done = false;
};

template<class T> void acilincaYap(std::function<void(T *)> action)
{
    // The filter has no parent; it deletes itself once it has fired.
    qApp->installEventFilter(new AcilisIzleyici<T>(std::move(action)));
}

QByteArray dosyaIcerigi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One login window with the state the main window would hand it.
struct Giris
{
    explicit Giris(const QString &computerId)
    {
        // The form's computer identity comes from this first disk database entry, as pencere
        // checks through idsi.
        fake.diskDatabase[0] = computerId;
        pointAtApplicationServer(bagc);
    }
    Tgirisform &ac()
    {
        // Each call builds a new form whose bagim and Bilgim point into this Giris. Members are
        // destroyed in reverse order, so form goes before sbilgi, bagc and fake.
        form = std::make_unique<Tgirisform>();
        form->bagim = &bagc;
        form->Bilgim = &sbilgi;
        form->show();
        form->activateWindow();
        return *form;
    }
    void yaz(const QString &adi, const QString &sifre)
    {
        // Fields are cleared first, so a second call replaces the text rather than appending to
        // it.
        form->adi()->clear();
        form->sifre()->clear();
        QTest::keyClicks(form->adi(), adi);
        // Each password character is sent as a key event that carries only its text, so blanks
        // arrive in the field as typed.
        for (QChar c : sifre) // keyClicks would drop the trailing blank's meaning nowhere
            QTest::sendKeyEvent(QTest::Click, form->sifre(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    // Presses "Giriş" and waits until the attempt has been decided.
    bool girisYap()
    {
        // The spy exists before the click, so a signal emitted during the click itself is still
        // caught. wait returns false after 30 seconds without it.
        QSignalSpy bitti(form.get(), &Tgirisform::girisDenemesiBitti);
        QTest::mouseClick(form->Button1(), Qt::LeftButton);
        return bitti.wait(30000);
    }

    FakeSystemServices fake;
    Connection bagc;
    TSonucBilgisi sbilgi;
    std::unique_ptr<Tgirisform> form;
};

} // namespace

class TestGirisform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pencere();
    void ilkAcilis();
    void ayarlarlaAcilis_data();
    void ayarlarlaAcilis();
    void dogruGiris_data();
    void dogruGiris();
    void hataliGiris_data();
    void hataliGiris();
    void pasifHesap();
    void bilinmeyenBilgisayar();
    void farkliSurum_data();
    void farkliSurum();
    void sunucuYok();
    void enterKurallari();
    void fareIleGirisBoslukDenetlemez();
    void vazgec();
    void saticiGirisi_data();
    void saticiGirisi();
    void surukleme();
    void anaPencere();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<httplib::Server> m_web;
    std::thread m_webThread;
    int m_webPort = 0;
    // Counts downloads served by the local web server, so farkliSurum can check that exactly one
    // happened.
    int m_indirmeler = 0;
};

void TestGirisform::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    // The server is loaded with the demo accounts and release 19, the release the tests expect.
    m_server = std::make_unique<TestServer>(TestServer::Handlers{}, o);

    // The distributor's web site for the self-update.
    m_web = std::make_unique<httplib::Server>();
    m_web->Get("/program/IKervoOtomotivSetup.exe",
               [this](const httplib::Request &, httplib::Response &res) {
                   ++m_indirmeler;
                   // A 300000-byte body; farkliSurum checks the saved installer has exactly this
                   // size.
                   res.set_content(std::string(300000, 'K'), "application/octet-stream");
               });
    // Bound to a free loopback port; the environment variable below then points the update
    // download at it.
    m_webPort = m_web->bind_to_any_port("127.0.0.1");
    QVERIFY(m_webPort > 0);
    m_webThread = std::thread([this] { m_web->listen_after_bind(); });
    // Spin until the listener runs, so no test can reach the update before the server accepts
    // connections.
    while (!m_web->is_running())
        std::this_thread::yield();
    qputenv("KERVO_RELEASE_URL",
            QStringLiteral("http://127.0.0.1:%1/program/IKervoOtomotivSetup.exe")
                .arg(m_webPort)
                .toUtf8());
}

void TestGirisform::cleanupTestCase()
{
    // stop makes listen_after_bind return, which is what lets join finish.
    m_web->stop();
    m_webThread.join();
    m_server.reset();
}

void TestGirisform::pencere()
{
    Giris g(QStringLiteral("DEMO-BAYI"));
    Tgirisform &f = g.ac();
    QCOMPARE(f.windowTitle(), QStringLiteral("Giriş"));
    QVERIFY(f.isWindow());
    QVERIFY(!f.parentWidget());
    QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
    // The masked flags must be exactly Qt::Window: a top-level window with no parent, not a dialog
    // or tool type.
    QCOMPARE(f.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    // Shaped by the picture: the corners are cut away, the middle is there.
    QVERIFY(!f.mask().isEmpty());
    // Points near the corners lie outside the mask and the centre lies inside, so the window's
    // shape follows its picture.
    QVERIFY(!f.mask().contains(QPoint(1, f.height() - 2)));
    QVERIFY(!f.mask().contains(QPoint(2, 2)));
    QVERIFY(f.mask().contains(QPoint(f.width() / 2, f.height() / 2)));

    QCOMPARE(f.findChild<QWidget *>(QStringLiteral("adi")), f.adi());
    QCOMPARE(f.findChild<QWidget *>(QStringLiteral("sifre")), f.sifre());
    QCOMPARE(f.sifre()->echoMode(), QLineEdit::Password);
    QCOMPARE(f.benihatirla()->text(), QStringLiteral("Beni hatırla"));
    QCOMPARE(f.Button1()->text(), QStringLiteral("Giriş"));
    QCOMPARE(f.Button2()->text(), QStringLiteral("Vazgeç"));
    QCOMPARE(f.RxGIFAnimator1()->objectName(), QStringLiteral("RxGIFAnimator1"));
    QVERIFY(!f.RxGIFAnimator1()->isVisible());
    QStringList etiketler;
    // Only labels that act as buddies of the two fields are collected; sorting makes the check
    // independent of child order.
    for (QLabel *l : f.findChildren<QLabel *>()) {
        if (l->buddy() == f.adi() || l->buddy() == f.sifre())
            etiketler << l->text();
    }
    etiketler.sort();
    QCOMPARE(etiketler,
             (QStringList{QStringLiteral(" Kullanıcı Adı:"), QStringLiteral(" Şifre:")}));
    // idsi holds the identity placed in diskDatabase[0] by Giris.
    QCOMPARE(f.idsi, QStringLiteral("DEMO-BAYI"));
}

void TestGirisform::ilkAcilis()
{
    Giris g(QStringLiteral("DEMO-BAYI"));
    QVERIFY(!QFile::exists(girisAyarDosyasiYolu()));
    Tgirisform &f = g.ac();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QVERIFY(f.adi()->text().isEmpty());
    QVERIFY(f.sifre()->text().isEmpty());
    // With no settings file, the fields are empty, the checkbox starts checked and the focus is on
    // the name field.
    QVERIFY(f.benihatirla()->isChecked());
    QCOMPARE(QApplication::focusWidget(), f.adi());
    QVERIFY(!QFile::exists(girisAyarDosyasiYolu())); // reading creates nothing
}

void TestGirisform::ayarlarlaAcilis_data()
{
    QTest::addColumn<QByteArray>("dosya");
    QTest::addColumn<bool>("isaretli");
    QTest::addColumn<QString>("adi");
    QTest::addColumn<QString>("sifre");
    QTest::newRow("remember") << QByteArray(
                                     "[kullanici]\r\nisim=BAYI\r\nsifre=1234\r\nhatırla=1\r\n")
                              << true << "BAYI"
                              << "1234";
    // hatırla=0 leaves the fields empty even though the file holds a name and password.
    QTest::newRow("do not remember: fields stay empty")
        << QByteArray("[kullanici]\nisim=BAYI\nsifre=1234\nhatırla=0\n") << false << ""
        << "";
    // An absent hatırla key counts as remembered, so the stored values are shown.
    QTest::newRow("no hatırla key: remembered")
        << QByteArray("[kullanici]\nisim=BAYI3\nsifre=99\n") << true << "BAYI3"
        << "99";
    QTest::newRow("no keys at all") << QByteArray("[baska]\nx=1\n") << true << ""
                                    << "";
}

void TestGirisform::ayarlarlaAcilis()
{
    QFETCH(QByteArray, dosya);
    QFETCH(bool, isaretli);
    QFETCH(QString, adi);
    QFETCH(QString, sifre);
    Giris g(QStringLiteral("DEMO-BAYI"));
    // The file is written before ac(), because the form reads it when it opens.
    QFile f(girisAyarDosyasiYolu());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dosya);
    f.close();

    Tgirisform &form = g.ac();
    QCOMPARE(form.benihatirla()->isChecked(), isaretli);
    QCOMPARE(form.adi()->text(), adi);
    QCOMPARE(form.sifre()->text(), sifre);
}

void TestGirisform::dogruGiris_data()
{
    QTest::addColumn<bool>("hatirla");
    QTest::newRow("remember me") << true;
    QTest::newRow("do not remember me: name and password still written") << false;
}

void TestGirisform::dogruGiris()
{
    QFETCH(bool, hatirla);
    Giris g(QStringLiteral("DEMO-BAYI"));
    Tgirisform &f = g.ac();
    f.benihatirla()->setChecked(hatirla);
    g.yaz(QStringLiteral("bayi"), QStringLiteral("1234"));
    // Lower-case typing is stored upper case, so the server receives "BAYI".
    QCOMPARE(f.adi()->text(), QStringLiteral("BAYI")); // typed letters become upper case

    QVERIFY(g.girisYap());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(g.fake.messages.isEmpty());
    QVERIFY(g.fake.endRequests.isEmpty());
    QVERIFY(g.fake.startedPrograms.isEmpty()); // release 19: no update
    QVERIFY(!f.RxGIFAnimator1()->isVisible());

    // The session record holds the account and this computer's fresh identity.
    QCOMPARE(g.sbilgi.ADI(), QStringLiteral("BAYI"));
    QVERIFY(g.sbilgi.Varmi());
    QVERIFY(g.sbilgi.CARINO() > 0);
    QCOMPARE(g.sbilgi.MusteriTipi(), 0);
    QCOMPARE(g.sbilgi.Version(), 19);
    QCOMPARE(g.sbilgi.BILGISAYARID(), QStringLiteral("DEMO-BAYI"));
    QCOMPARE(g.sbilgi.BilgiSayarAdi(), QStringLiteral("BAYI-PC"));
    QCOMPARE(g.sbilgi.BilgisayarKullanici(), QStringLiteral("ahmet"));
    QCOMPARE(g.sbilgi.Icip(), QStringLiteral("192.168.1.20"));
    QCOMPARE(g.sbilgi.Disip(), QStringLiteral("127.0.0.1"));

    // The settings are written in both rows; only the hatırla value differs.
    const QByteArray dosya = dosyaIcerigi(girisAyarDosyasiYolu());
    QVERIFY(dosya.contains("[kullanici]"));
    QVERIFY(dosya.contains("isim=BAYI\n"));
    QVERIFY(dosya.contains("sifre=1234\n"));
    QVERIFY(dosya.contains(hatirla ? "hatırla=1\n" : "hatırla=0\n"));
}

void TestGirisform::hataliGiris_data()
{
    QTest::addColumn<QString>("adi");
    QTest::addColumn<QString>("sifre");
    // The rows show that blanks are not trimmed: a trailing blank in the password or a leading
    // blank in the name is a different login.
    QTest::newRow("wrong password") << "BAYI"
                                    << "12345";
    QTest::newRow("password with a trailing blank") << "BAYI"
                                                    << "1234 ";
    QTest::newRow("name of another account") << "BAYI3"
                                             << "1234";
    QTest::newRow("name with a leading blank") << " BAYI"
                                               << "1234";
}

void TestGirisform::hataliGiris()
{
    QFETCH(QString, adi);
    QFETCH(QString, sifre);
    Giris g(QStringLiteral("DEMO-BAYI"));
    Tgirisform &f = g.ac();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    g.yaz(adi, sifre);
    // The password field keeps exactly what was typed, including any blank.
    QCOMPARE(f.sifre()->text(), sifre);

    QVERIFY(g.girisYap());
    QCOMPARE(g.fake.messageTexts(), QStringList{kHatali});
    QCOMPARE(g.fake.messages.first().kind, MessageKind::Warning);
    // After a rejection the form stays open, the button is re-enabled with the text "Giriş!", the
    // name is focused and selected, no settings are written, and no end is requested.
    QVERIFY(f.isVisible());
    QCOMPARE(f.result(), 0);
    QVERIFY(f.Button1()->isEnabled());
    QCOMPARE(f.Button1()->text(), QStringLiteral("Giriş!"));
    QCOMPARE(QApplication::focusWidget(), f.adi());
    QCOMPARE(f.adi()->selectedText(), f.adi()->text());
    QVERIFY(!QFile::exists(girisAyarDosyasiYolu()));
    QVERIFY(g.fake.endRequests.isEmpty());

    // A second attempt with the right password is accepted.
    g.yaz(QStringLiteral("BAYI"), QStringLiteral("1234"));
    QVERIFY(g.girisYap());
    QCOMPARE(f.result(), int(QDialog::Accepted));
}

void TestGirisform::pasifHesap()
{
    Giris g(QStringLiteral("DEMO-PASIFBAYI"));
    Tgirisform &f = g.ac();
    f.benihatirla()->setChecked(false);
    g.yaz(QStringLiteral("PASIFBAYI"), QStringLiteral("1234"));
    QVERIFY(g.girisYap());
    // The account's AKTIF value of 0 still reaches the record, even though ADI stays empty.
    QCOMPARE(g.sbilgi.AKTIF(), 0);
    QCOMPARE(g.fake.messageTexts(), QStringList{kHatali});
    QVERIFY(f.isVisible());
    QVERIFY(f.Button1()->isEnabled());
    // The server confirms the name and password of an active account only: the answer carries
    // nothing of the inactive one, so the login writes no settings for it.
    QVERIFY(g.sbilgi.ADI().isEmpty());
    QVERIFY(!QFile::exists(girisAyarDosyasiYolu()));
}

void TestGirisform::bilinmeyenBilgisayar()
{
    Giris g(QStringLiteral("KAYITSIZ-PC-1"));
    Tgirisform &f = g.ac();
    g.yaz(QStringLiteral("BAYI"), QStringLiteral("1234"));
    QString baslik, kimlik;
    int bitisIstekleri = -1;
    // Installed before the click, because the registration form opens modally inside the login
    // attempt. The action records what it sees while the form is open and then closes it.
    acilincaYap<Tkullanicikayit>([&](Tkullanicikayit *k) {
        baslik = k->windowTitle();
        kimlik = k->lblid()->text();
        bitisIstekleri = int(g.fake.endRequests.size());
        QCOMPARE(k->durum(), TIstek::tyeni);
        k->Button1()->click(); // "Kapat"
    });
    QVERIFY(g.girisYap());
    QCOMPARE(baslik, QStringLiteral("B2B İstek Formu"));
    QCOMPARE(kimlik, QStringLiteral("Bilgisayar ID: KAYITSIZ-PC-1"));
    QCOMPARE(bitisIstekleri, 0); // the process ends only after the form closed
    // Exactly one end request, with the value 0, made after the registration form closed; no
    // message is shown and no settings are written.
    QCOMPARE(g.fake.endRequests, QList<int>{0});
    QVERIFY(f.result() != QDialog::Accepted);
    QVERIFY(g.fake.messages.isEmpty());
    QVERIFY(!QFile::exists(girisAyarDosyasiYolu()));
}

void TestGirisform::farkliSurum_data()
{
    QTest::addColumn<int>("surum");
    QTest::newRow("newer release") << 20;
    QTest::newRow("older release") << 18;
}

void TestGirisform::farkliSurum()
{
    QFETCH(int, surum);
    // Any release other than 19, newer or older, triggers the update.
    appserver::setRelease(m_server->database(), surum);
    Giris g(QStringLiteral("DEMO-BAYI"));
    Tgirisform &f = g.ac();
    // A wrong password is used so that the flow after the update is visible as the rejection
    // warning.
    g.yaz(QStringLiteral("BAYI"), QStringLiteral("YANLIS"));
    QString surumMetni;
    acilincaYap<Tdosyaindir>([&](Tdosyaindir *d) { surumMetni = d->sLabel1()->text(); });
    // The update comes before name and password are compared.
    int baslatilanlar = -1;
    // Records how many programs had been started by the moment the warning appeared; 1 means the
    // installer started before the comparison.
    g.fake.onMessage = [&](const FakeSystemServices::Message &) {
        baslatilanlar = int(g.fake.startedPrograms.size());
    };
    const int onceki = m_indirmeler;
    const bool bitti = g.girisYap();
    // The release is set back to 19 before any check, because a failed QVERIFY returns early and
    // would leave later tests facing an update.
    appserver::setRelease(m_server->database(), 19);
    QVERIFY(bitti);

    // The label text ends with the server's release followed by "-19".
    QVERIFY(surumMetni.endsWith(QStringLiteral("Version: %1-19").arg(surum)));
    QCOMPARE(m_indirmeler, onceki + 1);
    QCOMPARE(g.fake.startedPrograms.size(), 1);
    QCOMPARE(g.fake.startedPrograms.first().first, Tdosyaindir::kayitYolu());
    // The downloaded installer is started from kayitYolu with "/silent", and an end with the value
    // 0 is requested.
    QCOMPARE(g.fake.startedPrograms.first().second, QStringList{QStringLiteral("/silent")});
    QCOMPARE(g.fake.endRequests, QList<int>{0});
    QCOMPARE(dosyaIcerigi(Tdosyaindir::kayitYolu()).size(), 300000);
    // Where the end is only recorded, the login goes on to the comparison.
    QCOMPARE(baslatilanlar, 1);
    QCOMPARE(g.fake.messageTexts(), QStringList{kHatali});
    QVERIFY(f.isVisible());
}

void TestGirisform::sunucuYok()
{
    Giris g(QStringLiteral("DEMO-BAYI"));
    Tgirisform &f = g.ac();
    g.yaz(QStringLiteral("BAYI"), QStringLiteral("1234"));
    qint64 beklenen = -1;
    // Records the total sleep time at the moment the error message is shown.
    g.fake.onMessage = [&](const FakeSystemServices::Message &) { beklenen = g.fake.sleptMs; };
    {
        // A server that is gone: KERVO_SERVER names its closed port while it lives.
        TestServer kapali;
        kapali.stop();
        QVERIFY(g.girisYap());
    }
    QCOMPARE(g.fake.messageTexts(), QStringList{QStringLiteral("Bağlantı Kurulamadı !")});
    QCOMPARE(g.fake.messages.first().kind, MessageKind::Error);
    QCOMPARE(beklenen, qint64(11 * 500)); // shown only after all 11 attempts and their waits
    QVERIFY(f.Button1()->isEnabled());
    QCOMPARE(f.Button1()->text(), QStringLiteral("Giriş!"));
    QVERIFY(!f.RxGIFAnimator1()->isVisible());
    QVERIFY(f.isVisible());
    QVERIFY(g.fake.endRequests.isEmpty());
    // Nothing from a failed connection reaches the record.
    QVERIFY(!g.sbilgi.Varmi()); // nothing was copied
}

void TestGirisform::enterKurallari()
{
    Giris g(QStringLiteral("DEMO-BAYI"));
    Tgirisform &f = g.ac();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // Empty (or blank) name: warning, critical-stop sound, the focus stays.
    QTest::keyClicks(f.adi(), QStringLiteral("   "));
    QTest::keyClick(f.adi(), Qt::Key_Return);
    QCOMPARE(g.fake.messageTexts(),
             QStringList{QStringLiteral("Lütfen kullanıcı adını giriniz !")});
    QCOMPARE(g.fake.messages.last().kind, MessageKind::Warning);
    QCOMPARE(g.fake.messages.last().buttons, MessageButtons(MessageButton::Ok));
    QCOMPARE(g.fake.sounds, QList<MessageKind>{MessageKind::Error});
    QCOMPARE(QApplication::focusWidget(), f.adi());
    QCOMPARE(f.adi()->selectedText(), QStringLiteral("   "));
    QVERIFY(f.isVisible());
    // Return in the field did not act as a default button press.
    QCOMPARE(f.result(), 0); // the key did not reach a button

    // A name: on to the password, whose text is selected.
    f.sifre()->setText(QStringLiteral("ESKI"));
    f.adi()->clear();
    QTest::keyClicks(f.adi(), QStringLiteral("BAYI"));
    // Enter, like Return, moves on to the password and selects its old text without adding a
    // message.
    QTest::keyClick(f.adi(), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), f.sifre());
    QCOMPARE(f.sifre()->selectedText(), QStringLiteral("ESKI"));
    QCOMPARE(g.fake.messages.size(), 1);

    // Empty password.
    f.sifre()->clear();
    // An empty password gives a second warning and sound, and the focus stays on the password
    // field.
    QTest::keyClick(f.sifre(), Qt::Key_Return);
    QCOMPARE(g.fake.messages.last().text, QStringLiteral("Lütfen kullanıcı şifresini giriniz !"));
    QCOMPARE(g.fake.sounds.size(), 2);
    QCOMPARE(QApplication::focusWidget(), f.sifre());

    // A password: the login starts as with "Giriş".
    QTest::keyClicks(f.sifre(), QStringLiteral("1234"));
    QSignalSpy bitti(&f, &Tgirisform::girisDenemesiBitti);
    QTest::keyClick(f.sifre(), Qt::Key_Return);
    // Right after the key, the attempt is under way: the button is disabled with "Bağlanıyor..."
    // and the animation is shown. The spy then waits for the end.
    QVERIFY(!f.Button1()->isEnabled());
    QCOMPARE(f.Button1()->text(), QStringLiteral("Bağlanıyor..."));
    QVERIFY(f.RxGIFAnimator1()->isVisible());
    QVERIFY(bitti.wait(30000));
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // A successful login adds no message to the two warnings.
    QCOMPARE(g.fake.messages.size(), 2);
}

// Clicking the button with both fields empty skips the checks that Enter makes; the attempt goes
// to the server, which rejects it.
void TestGirisform::fareIleGirisBoslukDenetlemez()
{
    Giris g(QStringLiteral("DEMO-BAYI"));
    g.ac();
    QVERIFY(g.girisYap());
    QCOMPARE(g.fake.messageTexts(), QStringList{kHatali});
}

// Vazgeç requests an end with 0 and hides the form without accepting it.
void TestGirisform::vazgec()
{
    Giris g(QStringLiteral("DEMO-BAYI"));
    Tgirisform &f = g.ac();
    QTest::mouseClick(f.Button2(), Qt::LeftButton);
    QCOMPARE(g.fake.endRequests, QList<int>{0});
    QVERIFY(!f.isVisible());
    QVERIFY(f.result() != QDialog::Accepted);
}

void TestGirisform::saticiGirisi_data()
{
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<int>("secim"); // -1 no hook, 0 not confirmed, 1 confirmed
    QTest::addColumn<bool>("kabul");
    QTest::addColumn<bool>("secimSoruldu");
    // A salesperson is asked to choose a customer through musteriSecimi, and the answer decides
    // acceptance. A cancelled choice requests an end instead. With no hook the login is accepted
    // unasked, and a dealer is never asked.
    QTest::newRow("salesperson, customer chosen") << "SATICI1" << 1 << true << true;
    QTest::newRow("salesperson, choice cancelled") << "SATICI2" << 0 << false << true;
    QTest::newRow("salesperson, no customer console yet") << "SATICI1" << -1 << true << false;
    QTest::newRow("dealer: no customer choice") << "BAYI3" << 0 << true << false;
}

void TestGirisform::saticiGirisi()
{
    QFETCH(QString, kullanici);
    QFETCH(int, secim);
    QFETCH(bool, kabul);
    QFETCH(bool, secimSoruldu);
    Giris g(QStringLiteral("DEMO-") + kullanici);
    Tgirisform &f = g.ac();
    bool soruldu = false;
    if (secim >= 0) {
        f.musteriSecimi = [&](Tgirisform &giris, Connection &c, TSonucBilgisi &b) {
            soruldu = true;
            // The same template and record, already holding the account.
            [&] {
                QCOMPARE(&giris, &f);
                QCOMPARE(&c, &g.bagc);
                QCOMPARE(&b, &g.sbilgi);
                QCOMPARE(b.ADI(), kullanici);
            }();
            return secim == 1;
        };
    }
    g.yaz(kullanici, QStringLiteral("1234"));
    QVERIFY(g.girisYap());
    QCOMPARE(soruldu, secimSoruldu);
    QCOMPARE(f.result() == QDialog::Accepted, kabul);
    QCOMPARE(g.fake.endRequests, kabul ? QList<int>{} : QList<int>{0});
    // The settings file exists in every row, including the one where the choice was cancelled.
    QVERIFY(QFile::exists(girisAyarDosyasiYolu()));
}

void TestGirisform::surukleme()
{
    Giris g(QStringLiteral("DEMO-BAYI"));
    Tgirisform &f = g.ac();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QPoint once = f.pos();
    // Press at (40, 120) and release at (70, 140); the window must move by the same (30, 20).
    QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(40, 120));
    QTest::mouseMove(&f, QPoint(70, 140));
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(70, 140));
    // QTRY_COMPARE waits, because the window system applies the move asynchronously.
    QTRY_COMPARE(f.pos(), once + QPoint(30, 20));
}

void TestGirisform::anaPencere()
{
    // No Giris helper here; the main window builds its own connection and form, so only the fake
    // services and the identity are set up.
    FakeSystemServices fake;
    fake.diskDatabase[0] = QStringLiteral("DEMO-BAYI4");
    TForm1 form;
    acilincaYap<Tgirisform>([](Tgirisform *f) {
        QTest::keyClicks(f->adi(), QStringLiteral("BAYI4"));
        QTest::keyClicks(f->sifre(), QStringLiteral("1234"));
        f->Button1()->click();
    });
    // GirisGoster opens the login form; the hook types a valid login, so it returns true and the
    // record holds the account.
    QVERIFY(form.GirisGoster());
    QCOMPARE(form.sbilgi().ADI(), QStringLiteral("BAYI4"));
    QCOMPARE(form.sbilgi().MusteriTipi(), 4);

    // The second time Vazgeç is pressed, so GirisGoster returns false and an end with 0 is
    // requested.
    acilincaYap<Tgirisform>([](Tgirisform *f) { f->Button2()->click(); });
    QVERIFY(!form.GirisGoster());
    QCOMPARE(fake.endRequests, QList<int>{0});
}

QTEST_MAIN(TestGirisform)
#include "tst_girisform.moc"
