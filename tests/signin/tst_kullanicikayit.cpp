// The account request form in both modes against a live application server.
#include "app/form1.h"
#include "calls/methodregistry.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "signin/kullanicikayit.h"
#include "storage/database.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kervo;

namespace {

// One row of giden_mail as read by mailler. The fields come in the same order as the SELECT
// columns, so column 11 lands in soran.
struct Mail
{
    // sifreOzeti holds what the server stored for the password, which ikiKezGonder checks with
    // verifyPassword rather than by comparing text.
    QString baslik, firma, adres2, fax, vd, vn, kargo, kullanici, sifreOzeti, bilgisayar, tur;
    int soran = 0; // the signed-in account that asked; 0 for a computer without one
};

// Returns every queued mail row in SIRANO order. It returns an empty list when nothing was queued,
// which is how the tests prove a click sent nothing; init clears the table so each row starts
// empty.
QList<Mail> mailler(appserver::Database &db)
{
    QList<Mail> out;
    appserver::Statement st = db.prepare(
        "SELECT BASLIK, FIRMAADI, ADRES2, FAX, VERGIDAIRESI, VERGINO, KARGOAMBAR, KULLANICIADI,"
        " SIFREOZETI, BILGISAYARID, TUR, COALESCE(KULLANICINO, 0) FROM giden_mail ORDER BY SIRANO");
    // Reads until step reports no more rows. The indexes 0–11 must follow the SELECT list above,
    // so adding a column means renumbering here.
    while (st.step())
        out.append({st.qstring(0), st.qstring(1), st.qstring(2), st.qstring(3), st.qstring(4),
                    st.qstring(5), st.qstring(6), st.qstring(7), st.qstring(8), st.qstring(9),
                    st.qstring(10), st.int32(11)});
    return out;
}

// The required boxes in the order they are checked, with their messages.
const QList<QPair<const char *, QString>> kZorunlu = {
    {"firmaadi", QStringLiteral("Firma Adı boş olamaz !")},
    {"adres1", QStringLiteral("Adres boş olamaz !")},
    {"ilce", QStringLiteral("İlçe Adı boş olamaz !")},
    {"sehir", QStringLiteral("Şehir Adı boş olamaz !")},
    {"telefon", QStringLiteral("Telefon  boş olamaz !")},
    {"yetkili", QStringLiteral("Yetkili  boş olamaz !")},
    {"kullaniciadi", QStringLiteral("Kullanıcı  boş olamaz !")},
    {"sifre", QStringLiteral("Şifre  boş olamaz !")},
    {"mail", QStringLiteral("Mail  boş olamaz !")},
};

// Looks up a QLineEdit by object name among all descendants of w. The names in kZorunlu must match
// the form's object names, because doldur and dogrulamaSirasi use the result without checking it.
QLineEdit *kutu(QWidget *w, const char *name)
{
    return w->findChild<QLineEdit *>(QLatin1String(name));
}

// Fills only the required boxes, each with "X-" plus its own name; for example, firmaadi becomes
// "X-firmaadi", which ikiKezGonder later finds in the stored mail. Optional boxes keep whatever
// they held.
void doldur(Tkullanicikayit &k)
{
    for (const auto &z : kZorunlu)
        kutu(&k, z.first)->setText(QStringLiteral("X-") + QLatin1String(z.first));
}

} // namespace

// Drives the account request form, built through Yeni for a new account or Ac for a password
// change, and reads back the messages the fake services collect and the rows the server queued.
class TestKullaniciKayit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void yeniKullaniciPenceresi();
    void adVeSifreBuyukHarf();
    void dogrulamaSirasi_data();
    void dogrulamaSirasi();
    void sifreDegistirmeDoldurulur_data();
    void sifreDegistirmeDoldurulur();
    void ikiKezGonder_data();
    void ikiKezGonder();
    void sunucuYok();
    void uzakHata();
    void anaPencereMenusu();

private:
    // Created once in initTestCase and shared by every test except sunucuYok and uzakHata, which
    // start servers of their own.
    std::unique_ptr<TestServer> m_server;
    // Session details handed to the form. Ac mode copies ADI and CariAdi from it into kullaniciadi
    // and firmaadi.
    TSonucBilgisi m_bilgi;
};

// Demo data supplies the computers and accounts that the data rows name, such as DEMO-BAYI and
// SATICI1.
void TestKullaniciKayit::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(TestServer::Handlers{}, o);
}

// Runs before each test function and each data row, so every row starts with no queued mail and
// with the same session values.
void TestKullaniciKayit::init()
{
    m_server->database().exec("DELETE FROM giden_mail");
    m_bilgi = TSonucBilgisi();
    m_bilgi.SetADI(QStringLiteral("BAYI"));
    m_bilgi.SetCariAdi(QStringLiteral("YILDIZ OTO"));
}

// A name or password asked for here must be typable at the login, whose boxes give capitals.
void TestKullaniciKayit::adVeSifreBuyukHarf()
{
    // Messages, sleeps and the disk id go through this fake while it lives, so each test creates
    // its own.
    FakeSystemServices fake;
    auto c = m_server->connection();
    auto k = Tkullanicikayit::Yeni(nullptr, m_bilgi, *c);
    // Typing goes through key events so that the box's own input handling runs. Note the result:
    // "i" becomes "I", not "İ", while "ş" becomes "Ş".
    for (QLineEdit *e : {k->kullaniciadi(), k->sifre()}) {
        for (QChar ch : QStringLiteral("bayi şifre"))
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QCOMPARE(e->text(), QStringLiteral("BAYI ŞIFRE"));
    }
    // The other boxes keep what is typed.
    QTest::sendKeyEvent(QTest::Click, k->mail(), Qt::Key_unknown, QStringLiteral("a"),
                        Qt::NoModifier);
    // Only the name and password boxes change case; mail keeps the lowercase "a".
    QCOMPARE(k->mail()->text(), QStringLiteral("a"));
}

void TestKullaniciKayit::yeniKullaniciPenceresi()
{
    FakeSystemServices fake;
    // The id the form shows is this disk value upper-cased: "yeni-pc-7" appears as "YENI-PC-7" in
    // lblid.
    fake.diskDatabase[0] = QStringLiteral("yeni-pc-7");
    auto c = m_server->connection();
    auto k = Tkullanicikayit::Yeni(nullptr, m_bilgi, *c);
    QCOMPARE(k->windowTitle(), QStringLiteral("B2B İstek Formu"));
    QCOMPARE(k->durum(), TIstek::tyeni);
    QCOMPARE(k->lblid()->text(), QStringLiteral("Bilgisayar ID: YENI-PC-7"));
    QCOMPARE(k->size(), QSize(705, 514));
    QCOMPARE(k->sifre()->echoMode(), QLineEdit::Normal);
    QCOMPARE(k->Button2()->text(), QStringLiteral("Gönder"));
    QCOMPARE(k->Button1()->text(), QStringLiteral("Kapat"));
    // In Yeni mode no box is pre-filled, not even from m_bilgi.
    for (QLineEdit *e : k->findChildren<QLineEdit *>())
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    QVERIFY(fake.messages.isEmpty()); // nothing is asked of the server in this mode

    // Tab order as the form reads, labels leading to their boxes.
    const QStringList sira{
        "firmaadi", "adres1",       "adres2", "ilce", "sehir",      "telefon", "fax",    "vd", "vn",
        "yetkili",  "kullaniciadi", "sifre",  "mail", "kargoambar", "Button2", "Button1"};
    // Follows the focus chain from firmaadi for all 16 names. A box inserted, removed or reordered
    // in the chain fails at the first name that no longer matches.
    QWidget *w = k->firmaadi();
    for (const QString &name : sira) {
        QCOMPARE(w->objectName(), name);
        w = w->nextInFocusChain();
    }
    // Collects "label text>buddy name" only for labels with a buddy. The check below uses
    // contains, so extra buddied labels do not fail it.
    QStringList etiketler;
    for (QLabel *l : k->findChildren<QLabel *>())
        if (l->buddy())
            etiketler << l->text() + QLatin1Char('>') + l->buddy()->objectName();
    for (const QString &e :
         {QStringLiteral("Firma Adı:>firmaadi"), QStringLiteral("İlçe/Şehir:>ilce"),
          QStringLiteral("Telefon/Fax:>telefon"), QStringLiteral("Vergi Dairesi / No:>vd"),
          QStringLiteral("Kargo Ambar:>kargoambar")})
        QVERIFY2(etiketler.contains(e), qPrintable(e));

    QPointer<Tkullanicikayit> p(k.get());
    k->show();
    // Kapat hides the dialog and leaves Rejected as its result.
    k->Button1()->click();
    QVERIFY(!k->isVisible());
    QCOMPARE(k->result(), int(QDialog::Rejected));
}

// One row per required box, by its index in kZorunlu and with empty content, plus two rows holding
// only blanks. These show that whitespace counts as empty: "   " in firmaadi and "\t\n" in mail.
void TestKullaniciKayit::dogrulamaSirasi_data()
{
    QTest::addColumn<int>("bos");
    QTest::addColumn<QString>("icerik");
    for (int i = 0; i < kZorunlu.size(); ++i)
        QTest::newRow(kZorunlu[i].first) << i << QString();
    QTest::newRow("firm name of blanks") << 0 << QStringLiteral("   ");
    QTest::newRow("mail of a tab and a line end") << 8 << QStringLiteral("\t\n");
}

// The window must be active for the focus check at the end to see the offending box.
void TestKullaniciKayit::dogrulamaSirasi()
{
    QFETCH(int, bos);
    QFETCH(QString, icerik);
    FakeSystemServices fake;
    auto c = m_server->connection();
    auto k = Tkullanicikayit::Yeni(nullptr, m_bilgi, *c);
    k->show();
    k->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(k.get()));
    doldur(*k);
    // Every later box empty too: the first empty one in the order is reported.
    for (int i = bos; i < kZorunlu.size(); ++i)
        kutu(k.get(), kZorunlu[i].first)->clear();
    QLineEdit *hedef = kutu(k.get(), kZorunlu[bos].first);
    hedef->setText(icerik);

    // A failed check gives one OK-only warning, moves focus to the box, selects its content (the
    // blanks, in the whitespace rows), queues no mail and keeps the window open.
    QTest::mouseClick(k->Button2(), Qt::LeftButton);
    QCOMPARE(fake.messageTexts(), QStringList{kZorunlu[bos].second});
    QCOMPARE(fake.messages.first().kind, MessageKind::Warning);
    QCOMPARE(fake.messages.first().buttons, MessageButtons(MessageButton::Ok));
    QCOMPARE(QApplication::focusWidget(), hedef);
    QCOMPARE(hedef->selectedText(), icerik);
    QVERIFY(mailler(m_server->database()).isEmpty());
    QVERIFY(k->isVisible());
}

// The kart column says whether the address boxes come filled from the computer's customer card.
// Only a registered dealer's computer gets one.
void TestKullaniciKayit::sifreDegistirmeDoldurulur_data()
{
    QTest::addColumn<QString>("bilgisayar");
    QTest::addColumn<QString>("kullanici"); // signed in as
    QTest::addColumn<bool>("kart");
    QTest::newRow("registered dealer computer") << "DEMO-BAYI"
                                                << "BAYI" << true;
    QTest::newRow("unknown computer: no card") << "KAYITSIZ-PC"
                                               << "BAYI" << false;
    QTest::newRow("salesperson: no customer card") << "DEMO-SATICI1"
                                                   << "SATICI1" << false;
}

// The row signs in before calling Ac, so the form loads with that session. firmaadi and
// kullaniciadi come from m_bilgi whether or not a card is found.
void TestKullaniciKayit::sifreDegistirmeDoldurulur()
{
    QFETCH(QString, bilgisayar);
    QFETCH(QString, kullanici);
    QFETCH(bool, kart);
    FakeSystemServices fake;
    fake.diskDatabase[0] = bilgisayar;
    auto c = m_server->connection();
    TestServer::signIn(*c, kullanici);
    auto k = Tkullanicikayit::Ac(nullptr, m_bilgi, *c);
    QCOMPARE(k->windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
    QCOMPARE(k->durum(), TIstek::teski);
    QCOMPARE(k->firmaadi()->text(), QStringLiteral("YILDIZ OTO"));
    QCOMPARE(k->kullaniciadi()->text(), QStringLiteral("BAYI"));
    QVERIFY(fake.messages.isEmpty());

    const QList<QLineEdit *> adres{k->adres1(), k->ilce(), k->sehir(), k->telefon(),
                                   k->fax(),    k->vd(),   k->vn()};
    // With a card, every address box must be filled; without one, every address box must be empty.
    for (QLineEdit *e : adres)
        QVERIFY2(e->text().isEmpty() != kart, qPrintable(e->objectName()));
    if (kart) {
        QCOMPARE(k->sehir()->text(), QStringLiteral("ANKARA"));
        QCOMPARE(k->ilce()->text(), QStringLiteral("YENİMAHALLE"));
    }
    // These four boxes are never filled from the card.
    for (QLineEdit *e : {k->yetkili(), k->sifre(), k->mail(), k->kargoambar()})
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));

    // With the card loaded, firmaadi through telefon are filled and kullaniciadi is "BAYI". That
    // makes yetkili the first empty required box, so it alone is reported, even though sifre and
    // mail are also empty.
    if (kart) {
        k->show();
        k->Button2()->click();
        QCOMPARE(fake.messageTexts(), QStringList{QStringLiteral("Yetkili  boş olamaz !")});
    }
}

void TestKullaniciKayit::ikiKezGonder_data()
{
    QTest::addColumn<bool>("yeni");
    QTest::addColumn<QString>("konu");
    QTest::addColumn<QString>("bilgisayar");
    // A new account is asked for from a computer without one; a new password from a signed-in
    // session.
    QTest::newRow("new user") << true << QStringLiteral("B2B Yeni Kullanıcı İstek")
                              << QStringLiteral("KAYITSIZ-PC");
    QTest::newRow("password change")
        << false << QStringLiteral("Şifre Değiştirme İsteği") << QStringLiteral("DEMO-BAYI");
}

// Only the password-change row signs in as BAYI. That is what makes its queued rows carry
// KULLANICINO 1 while the new-user rows carry 0.
void TestKullaniciKayit::ikiKezGonder()
{
    QFETCH(bool, yeni);
    QFETCH(QString, konu);
    QFETCH(QString, bilgisayar);
    FakeSystemServices fake;
    fake.diskDatabase[0] = bilgisayar;
    auto c = m_server->connection();
    if (!yeni)
        TestServer::signIn(*c, QStringLiteral("BAYI"));
    auto k = yeni ? Tkullanicikayit::Yeni(nullptr, m_bilgi, *c)
                  : Tkullanicikayit::Ac(nullptr, m_bilgi, *c);
    k->show();
    // Ac mode may have filled these optional boxes from the card. Clearing them lets every row
    // expect them empty in the stored mail.
    for (QLineEdit *e : {k->adres2(), k->fax(), k->vd(), k->vn(), k->kargoambar()})
        e->clear();
    doldur(*k);
    // setText bypasses the typing path that upper-cases, so the password keeps its mixed case. The
    // hash check below proves the form sends it exactly as set.
    k->sifre()->setText(QStringLiteral("Yeni Şifre 1"));
    // A second click is not blocked: both clicks queue a row and both get a confirmation.
    k->Button2()->click();
    k->Button2()->click();

    const QString gonderildi = QStringLiteral("İsteğiniz Gönderildi!");
    QCOMPARE(fake.messageTexts(), (QStringList{gonderildi, gonderildi}));
    QCOMPARE(fake.messages.first().kind, MessageKind::Information);
    const QList<Mail> m = mailler(m_server->database());
    QCOMPARE(m.size(), 2);
    for (const Mail &mail : m) {
        QCOMPARE(mail.baslik, konu);
        QCOMPARE(mail.tur, QStringLiteral("istek"));
        QCOMPARE(mail.bilgisayar, bilgisayar);
        QCOMPARE(mail.soran, yeni ? 0 : 1); // a new password is the signed-in account's
        QCOMPARE(mail.firma, QStringLiteral("X-firmaadi"));
        QCOMPARE(mail.kullanici, QStringLiteral("X-kullaniciadi"));
        // Kept only as the hash of the password as typed.
        QVERIFY(appserver::verifyPassword(mail.sifreOzeti, QStringLiteral("Yeni Şifre 1")));
        QVERIFY(!mail.sifreOzeti.contains(QStringLiteral("Yeni")));
        for (const QString &bos : {mail.adres2, mail.fax, mail.vd, mail.vn, mail.kargo})
            QVERIFY(bos.isEmpty());
    }
    // The window stays open with its texts.
    QVERIFY(k->isVisible());
    QCOMPARE(k->firmaadi()->text(), QStringLiteral("X-firmaadi"));
}

// Gets a connection first and then stops the server, so every call the form makes fails to
// connect.
void TestKullaniciKayit::sunucuYok()
{
    FakeSystemServices fake;
    fake.diskDatabase[0] = QStringLiteral("DEMO-BAYI");
    TestServer kapali;
    auto c = kapali.connection();
    kapali.stop();
    const QString mesaj = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

    // Filling: the message, the boxes as they were.
    auto k = Tkullanicikayit::Ac(nullptr, m_bilgi, *c);
    QCOMPARE(fake.messageTexts(), QStringList{mesaj});
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
    // The fake only records sleeps, so the 5500 ms total is checked without the test waiting.
    QCOMPARE(fake.sleptMs, 11 * 500);
    QVERIFY(k->adres1()->text().isEmpty());
    // A failed card load leaves the address boxes empty, while the m_bilgi values still appear.
    QCOMPARE(k->firmaadi()->text(), QStringLiteral("YILDIZ OTO"));

    // Sending: the message, no confirmation.
    doldur(*k);
    k->Button2()->click();
    QCOMPARE(fake.messageTexts(), (QStringList{mesaj, mesaj}));
}

// Runs a server whose MailGonserCari always throws. The form shows the error's message text, not
// its class name, as an error.
void TestKullaniciKayit::uzakHata()
{
    FakeSystemServices fake;
    TestServer hatali([](appserver::MethodRegistry &r) {
        r.replace("MailGonserCari",
                  [](const appserver::CallArgs &, appserver::CallResult &, appserver::Database &) {
                      throw appserver::MethodError("EDatabaseError", "Posta kuyruğu dolu");
                  });
    });
    auto c = hatali.connection();
    auto k = Tkullanicikayit::Yeni(nullptr, m_bilgi, *c);
    doldur(*k);
    k->Button2()->click();
    QCOMPARE(fake.messageTexts(), QStringList{QStringLiteral("Posta kuyruğu dolu")});
    QCOMPARE(fake.messages.first().kind, MessageKind::Error);
}

// The zero-delay timer can only fire while N4Click runs an event loop of its own. The lambda
// therefore inspects and closes the form from inside that call; otherwise baslik would still be
// empty when it is compared.
void TestKullaniciKayit::anaPencereMenusu()
{
    FakeSystemServices fake;
    fake.diskDatabase[0] = QStringLiteral("DEMO-BAYI");
    TForm1 form;
    form.sbilgi().SetADI(QStringLiteral("BAYI"));
    form.sbilgi().SetCariAdi(QStringLiteral("YILDIZ OTO"));
    QString baslik, kullanici;
    QTimer::singleShot(0, &form, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Only a visible Tkullanicikayit is read and closed, so hidden top-level widgets left
            // by earlier tests are ignored.
            if (auto *k = qobject_cast<Tkullanicikayit *>(w); k && k->isVisible()) {
                baslik = k->windowTitle();
                kullanici = k->kullaniciadi()->text();
                k->Button1()->click();
            }
        }
    });
    form.N4Click();
    QCOMPARE(baslik, QStringLiteral("Şifre Değiştirme İsteği"));
    QCOMPARE(kullanici, QStringLiteral("BAYI"));
    // Closing the form leaves no Tkullanicikayit child under the main form.
    QVERIFY(form.findChildren<Tkullanicikayit *>().isEmpty()); // freed when closed
}

QTEST_MAIN(TestKullaniciKayit)
#include "tst_kullanicikayit.moc"
