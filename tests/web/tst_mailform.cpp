// The mail window against a live application server: validation, the joined text, sends in a row
// on one connection copy, the closing rules while a send runs, and a mail that reaches a relay.
#include "calls/methodregistry.h"
#include "mail/outgoingmail.h"
#include "platform/rpc/connection.h"
#include "platform/system/fakesystemservices.h"
#include "sahtesmtp.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "testserver.h"
#include "web/mailform.h"
#include "wire/sonucbilgisi.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using namespace kervo;

namespace {

// While set, the server's MailGonserCariNormal waits for the gate before doing its work.
std::atomic<bool> g_beklet{false};
// Permits for the wrapped mail handler while g_beklet is set. A test releases one to let a held
// call go on.
QSemaphore g_kapi;
// Counts handler calls that have finished. It is raised only after the original handler returns,
// so 1 means the mail row is written.
std::atomic<int> g_cagri{0};

// One giden_mail row, in the column order of the SELECT in mailler.
struct Mail
{
    QString baslik, firma, kullanici, sifreOzeti, konu, bilgisayar, tur;
};

// Rows in SIRANO order, so sends appear in the order they were made.
QList<Mail> mailler(appserver::Database &db)
{
    QList<Mail> out;
    appserver::Statement st =
        db.prepare("SELECT BASLIK, FIRMAADI, KULLANICIADI, SIFREOZETI, KONU, BILGISAYARID, TUR"
                   " FROM giden_mail ORDER BY SIRANO");
    while (st.step())
        out.append({st.qstring(0), st.qstring(1), st.qstring(2), st.qstring(3), st.qstring(4),
                    st.qstring(5), st.qstring(6)});
    return out;
}

const QString kGonderildi = QStringLiteral("Mail Gönderildi !");
// Text kept exactly as the window shows it, including the \r\n.
const QString kHata = QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !");
const QString kBaglanti = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

} // namespace

class TestMailForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pencere();
    void satirlar_data();
    void satirlar();
    void dogrulama_data();
    void dogrulama();
    void ikiGonderim();
    void relayeUlasir();
    void kapatGonderirkenEtkisiz();
    void kapamaKutusuGonderirken();
    void basarisizGonderim_data();
    void basarisizGonderim();

private:
    std::unique_ptr<Tmailform> pencereAc(FakeSystemServices &fake,
                                         const QString &bilgisayar = QStringLiteral("DEMO-BAYI"));
    // Live server with demo data. The connection below signs in to it.
    std::unique_ptr<TestServer> m_server;
    // Signed-in connection handed to each window. Windows keep their own copy, as pencere checks.
    std::unique_ptr<Connection> m_con;
    TSonucBilgisi m_bilgi;
};

void TestMailForm::initTestCase()
{
    TestServer::Options o;
    o.demoData = true;
    o.logging = false;
    m_server = std::make_unique<TestServer>(
        [](appserver::MethodRegistry &r) {
            // Copies the registered handler before replacing it. The wrapper then calls the copy,
            // after the gate when g_beklet is set, so the real work still happens.
            const appserver::MethodHandler asil = *r.find("MailGonserCariNormal");
            r.replace("MailGonserCariNormal",
                      [asil](const appserver::CallArgs &args, appserver::CallResult &result,
                             appserver::Database &db) {
                          if (g_beklet)
                              g_kapi.acquire();
                          asil(args, result, db);
                          ++g_cagri;
                      });
        },
        o);
    m_con = m_server->connection();
    TestServer::signIn(*m_con, QStringLiteral("BAYI"));
    m_bilgi.SetADI(QStringLiteral("BAYI"));
    m_bilgi.SetCARINO(1);
}

void TestMailForm::init()
{
    m_server->database().exec("DELETE FROM giden_mail");
    // Empty settings mean no relay, so only relayeUlasir sends to one.
    appserver::writeMailSettings(m_server->database(), {});
    g_beklet = false;
    g_cagri = 0;
}

void TestMailForm::cleanup()
{
    g_beklet = false;
    // Opens the gate with spare permits so a handler still blocked by a failed test can finish.
    // The pool must be idle before the leftover permits are drained, so the next test's acquire
    // blocks again.
    g_kapi.release(10);
    QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
    g_kapi.acquire(g_kapi.available());
}

std::unique_ptr<Tmailform> TestMailForm::pencereAc(FakeSystemServices &fake,
                                                   const QString &bilgisayar)
{
    // The name at index 0 of the fake's diskDatabase is what the server stores as the mail's
    // computer (BILGISAYARID), as ikiGonderim shows.
    fake.diskDatabase[0] = bilgisayar;
    auto k = Tmailform::Ac(nullptr, m_bilgi, *m_con);
    k->show();
    k->activateWindow();
    // Only a warning: the tests go on even if the platform refuses to activate the window, though
    // focus checks may then fail.
    if (!QTest::qWaitForWindowActive(k.get()))
        qWarning("the mail window did not become active");
    return k;
}

void TestMailForm::pencere()
{
    FakeSystemServices fake;
    auto k = pencereAc(fake);
    QCOMPARE(k->windowTitle(), QStringLiteral("Mail Gönder"));
    QCOMPARE(k->size(), QSize(671, 451));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(k->minimumSize(), k->maximumSize());
    QCOMPARE(QApplication::focusWidget(), k->baslik());
    QCOMPARE(k->baslik()->width(), 560);
    QCOMPARE(k->konu()->size(), QSize(560, 324));
    QCOMPARE(k->konu()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(k->konu()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(k->konu()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(k->Button2()->text(), QStringLiteral("Gönder"));
    QCOMPARE(k->Button1()->text(), QStringLiteral("Kapat"));
    QVERIFY(k->Button2()->geometry().left() < k->Button1()->geometry().left());
    QVERIFY(k->Button2()->geometry().top() > k->konu()->geometry().bottom());
    // The box named baslik is labelled "Konu:", the box named konu "Mail:".
    QStringList etiketler;
    for (QLabel *l : k->findChildren<QLabel *>())
        if (l->buddy())
            etiketler << l->text() + QLatin1Char('>') + l->buddy()->objectName();
    etiketler.sort();
    QCOMPARE(etiketler,
             (QStringList{QStringLiteral("Konu:>baslik"), QStringLiteral("Mail:>konu")}));
    // Tab goes subject, text (Tab does not go into the text), "Gönder", "Kapat".
    for (const char *name : {"konu", "Button2", "Button1", "baslik"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(name));
    }
    QVERIFY(k->konu()->toPlainText().isEmpty());
    // The window's own copies: the record is not the caller's, the connection neither.
    QVERIFY(&k->Bilgim() != &m_bilgi);
    QCOMPARE(k->Bilgim().ADI(), QStringLiteral("BAYI"));
    // The window holds a separate connection object, closed until a send opens it.
    QVERIFY(&k->con() != m_con.get());
    QVERIFY(!k->con().isOpen());
    // Enter in the subject sends nothing; "Kapat" closes.
    QTest::keyClick(k->baslik(), Qt::Key_Return);
    QVERIFY(fake.messages.isEmpty());
    QVERIFY(k->isVisible());
    k->Button1()->click();
    QVERIFY(!k->isVisible());
    QCOMPARE(k->result(), int(QDialog::Rejected));
}

void TestMailForm::satirlar_data()
{
    QTest::addColumn<QString>("metin");
    QTest::addColumn<QString>("deger");
    // Lines are joined with commas. A line holding a comma, quote, tab or blank is put in quotes,
    // with each quote doubled.
    QTest::newRow("a word") << "Merhaba"
                            << "Merhaba";
    QTest::newRow("a word, then a line with a comma and blanks")
        << "Merhaba\nFren balatası, 4 adet"
        << "Merhaba,\"Fren balatası, 4 adet\"";
    QTest::newRow("a double quote is written twice") << "12\" jant"
                                                     << "\"12\"\" jant\"";
    QTest::newRow("a quote alone needs quoting") << "a\"b"
                                                 << "\"a\"\"b\"";
    QTest::newRow("a comma alone needs quoting") << "a,b"
                                                 << "\"a,b\"";
    QTest::newRow("a tab needs quoting") << "a\tb"
                                         << "\"a\tb\"";
    QTest::newRow("an empty line adds nothing between its commas") << "a\n\nb"
                                                                   << "a,,b";
    QTest::newRow("a final line end adds no line") << "a\nb\n"
                                                   << "a,b";
    // One empty line gives "" in quotes; without the quotes the value would be empty, which is
    // read back as no lines at all (the "nothing" row).
    QTest::newRow("one empty line") << "\n"
                                    << "\"\"";
    // Two empty lines are two empty values around one comma.
    QTest::newRow("two empty lines") << "\n\n"
                                     << ",";
    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("Turkish letters stay") << "Şubat ödemesi"
                                          << "\"Şubat ödemesi\"";
}

// The joining rule, and that the server reads the lines back from the joined value.
void TestMailForm::satirlar()
{
    QFETCH(QString, metin);
    QFETCH(QString, deger);
    const QStringList satir = kutuSatirlari(metin);
    QCOMPARE(satirlariBirlestir(satir), deger);
    // messageLines is the server's reader. It must rebuild the exact list the window split, so the
    // joining rule can be reversed.
    QCOMPARE(appserver::messageLines(deger), satir);
}

void TestMailForm::dogrulama_data()
{
    QTest::addColumn<QString>("baslik");
    QTest::addColumn<QString>("konu");
    QTest::addColumn<QString>("mesaj");
    QTest::addColumn<bool>("baslikta"); // the focus goes to the subject box
    const QString baslikYok = QStringLiteral("Lütfen Başlık Giriniz !");
    const QString konuYok = QStringLiteral("Lütfen Konu Giriniz !");
    QTest::newRow("empty subject") << ""
                                   << "metin" << baslikYok << true;
    // Both boxes are invalid here, and the subject message wins, so the subject is checked first.
    QTest::newRow("subject of blanks, before the empty text") << "   "
                                                              << "" << baslikYok << true;
    // A subject of only control characters counts as blank.
    QTest::newRow("subject of control characters") << "\t"
                                                   << "metin" << baslikYok << true;
    QTest::newRow("empty text") << "Fiyat"
                                << "" << konuYok << false;
    QTest::newRow("text of blank lines") << "Fiyat"
                                         << "  \n \n\t\n"
                                         << konuYok << false;
}

void TestMailForm::dogrulama()
{
    QFETCH(QString, baslik);
    QFETCH(QString, konu);
    QFETCH(QString, mesaj);
    QFETCH(bool, baslikta);
    FakeSystemServices fake;
    auto k = pencereAc(fake);
    k->baslik()->setText(baslik);
    k->konu()->setPlainText(konu);
    // Focus starts in the text box, so the subject rows show that the window moves focus to the
    // offending box.
    k->konu()->setFocus();
    QTest::mouseClick(k->Button2(), Qt::LeftButton);
    QCOMPARE(fake.messageTexts(), QStringList{mesaj});
    QCOMPARE(fake.messages.first().kind, MessageKind::Warning);
    QCOMPARE(fake.messages.first().buttons, MessageButtons(MessageButton::Ok));
    if (baslikta) {
        QCOMPARE(QApplication::focusWidget(), k->baslik());
        QCOMPARE(k->baslik()->selectedText(), baslik);
    } else {
        QCOMPARE(QApplication::focusWidget(), k->konu());
        QCOMPARE(k->konu()->textCursor().selectedText().size(), konu.size());
    }
    QVERIFY(k->Button2()->isEnabled());
    // Gives a wrongly started send time to reach the server before checking that none did.
    QTest::qWait(50);
    QCOMPARE(g_cagri.load(), 0);
    QVERIFY(mailler(m_server->database()).isEmpty());
}

// Two sends from one window: each stores a mail with the subject as typed, the card the server
// holds for the computer (no password), the text as one value; the texts stay.
void TestMailForm::ikiGonderim()
{
    FakeSystemServices fake;
    auto k = pencereAc(fake);
    const Connection *con = &k->con();
    // The leading blanks are stored as typed; they are ignored only when checking whether the
    // subject is blank.
    k->baslik()->setText(QStringLiteral("  Fiyat sorusu"));
    k->konu()->setPlainText(QStringLiteral("Merhaba\nFren balatası, 4 adet\n12\" jant"));
    QSignalSpy bitti(k.get(), &Tmailform::gonderimBitti);
    k->Button2()->click();
    // Disabled right after the click, while the send runs, and enabled again after the completion.
    QVERIFY(!k->Button2()->isEnabled());
    QTRY_COMPARE(bitti.size(), 1);
    QVERIFY(k->Button2()->isEnabled());
    k->baslik()->setText(QStringLiteral("İkinci"));
    k->Button2()->click();
    QTRY_COMPARE(bitti.size(), 2);
    // The signal carries false on success; basarisizGonderim expects true on failure.
    QCOMPARE(bitti[0][0].toBool(), false);
    QCOMPARE(bitti[1][0].toBool(), false);
    QCOMPARE(fake.messageTexts(), (QStringList{kGonderildi, kGonderildi}));
    QCOMPARE(fake.messages.first().kind, MessageKind::Information);
    // Both sends use the same connection copy, which is closed again after each.
    QCOMPARE(&k->con(), con);
    QVERIFY(!k->con().isOpen());

    const QList<Mail> m = mailler(m_server->database());
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].baslik, QStringLiteral("  Fiyat sorusu"));
    QCOMPARE(m[1].baslik, QStringLiteral("İkinci"));
    for (const Mail &mail : m) {
        QCOMPARE(mail.tur, QStringLiteral("mesaj"));
        QCOMPARE(mail.bilgisayar, QStringLiteral("DEMO-BAYI"));
        QCOMPARE(mail.firma, QStringLiteral("YILDIZ OTO YEDEK PARÇA LTD. ŞTİ."));
        QCOMPARE(mail.kullanici, QStringLiteral("BAYI"));
        // The server fills the card fields itself; no password digest is stored.
        QVERIFY(mail.sifreOzeti.isEmpty());
        QCOMPARE(mail.konu, QStringLiteral("Merhaba,\"Fren balatası, 4 adet\",\"12\"\" jant\""));
    }
    QVERIFY(k->isVisible());
    QCOMPARE(k->konu()->toPlainText(), QStringLiteral("Merhaba\nFren balatası, 4 adet\n12\" jant"));
}

// With a relay set, the mail written in the window arrives there, its text as lines again and
// nothing of the account's password in it.
void TestMailForm::relayeUlasir()
{
    SahteSmtp relay;
    // Relay address, then the recipient, then the sender, judging by the SMTP log checked below.
    appserver::writeMailSettings(m_server->database(),
                                 {QStringLiteral("127.0.0.1:%1").arg(relay.port()),
                                  QStringLiteral("b2b@kervo-otomotiv.com.tr"),
                                  QStringLiteral("bayi-portal@kervo-otomotiv.com.tr")});
    FakeSystemServices fake;
    auto k = pencereAc(fake);
    k->baslik()->setText(QStringLiteral("Sipariş hakkında"));
    k->konu()->setPlainText(QStringLiteral("Merhaba,\nDünkü siparişim ne zaman çıkar?"));
    QSignalSpy bitti(k.get(), &Tmailform::gonderimBitti);
    k->Button2()->click();
    QTRY_COMPARE_WITH_TIMEOUT(bitti.size(), 1, 20000);
    QCOMPARE(fake.messageTexts(), QStringList{kGonderildi});

    const std::string log = relay.konusma();
    QVERIFY(log.find("MAIL FROM:<bayi-portal@kervo-otomotiv.com.tr>\r\n") != std::string::npos);
    QVERIFY(log.find("RCPT TO:<b2b@kervo-otomotiv.com.tr>\r\n") != std::string::npos);
    // The subject is an RFC 2047 encoded word: UTF-8 in base64.
    const std::string konu = "Subject: =?UTF-8?B?" +
                             QStringLiteral("Sipariş hakkında").toUtf8().toBase64().toStdString() +
                             "?=";
    QVERIFY(log.find(konu) != std::string::npos);
    // The body runs from the blank line that ends the headers to the "\r\n.\r\n" that ends DATA.
    // Its base64 lines are joined before decoding.
    const size_t bas = log.find("\r\n\r\n") + 4;
    const size_t son = log.find("\r\n.\r\n");
    QByteArray govde = QByteArray::fromStdString(log.substr(bas, son - bas));
    govde.replace("\r\n", "");
    const QString metin = QString::fromUtf8(QByteArray::fromBase64(govde));
    QVERIFY2(metin.contains(QStringLiteral("\nMerhaba,\nDünkü siparişim ne zaman çıkar?\n")),
             qPrintable(metin));
    QVERIFY2(metin.contains(QStringLiteral("Firma Adı: YILDIZ OTO YEDEK PARÇA LTD. ŞTİ.")),
             qPrintable(metin));
    QVERIFY(!metin.contains(QStringLiteral("Şifre"), Qt::CaseInsensitive));

    appserver::Statement st = m_server->database().prepare("SELECT DURUM FROM giden_mail");
    QVERIFY(st.step());
    QCOMPARE(st.qstring(0), QStringLiteral("gonderildi"));
}

// While a send runs "Gönder" is disabled and "Kapat" (and Escape) does nothing; after the
// completion "Kapat" closes.
void TestMailForm::kapatGonderirkenEtkisiz()
{
    FakeSystemServices fake;
    auto k = pencereAc(fake);
    k->baslik()->setText(QStringLiteral("Konu"));
    k->konu()->setPlainText(QStringLiteral("Metin"));
    // The server call now waits at the gate, so the send stays running until it is released.
    g_beklet = true;
    QSignalSpy bitti(k.get(), &Tmailform::gonderimBitti);
    k->Button2()->click();
    QVERIFY(!k->Button2()->isEnabled());
    QVERIFY(k->gonderiliyor());
    k->Button2()->click(); // a disabled button: no second send
    k->Button1()->click();
    QTest::keyClick(k.get(), Qt::Key_Escape);
    // Lets any queued close or message show up before checking that neither happened.
    QTest::qWait(100);
    QVERIFY(k->isVisible());
    QVERIFY(fake.messages.isEmpty());

    g_kapi.release();
    QTRY_COMPARE(bitti.size(), 1);
    QCOMPARE(fake.messageTexts(), QStringList{kGonderildi});
    QVERIFY(k->Button2()->isEnabled());
    QCOMPARE(g_cagri.load(), 1);
    k->Button1()->click();
    QVERIFY(!k->isVisible());
}

// The close box closes the window during a send; the window is freed while the send waits on
// the server. The send still finishes on its own connection copy, and nothing of it is shown.
void TestMailForm::kapamaKutusuGonderirken()
{
    FakeSystemServices fake;
    auto k = pencereAc(fake);
    k->baslik()->setText(QStringLiteral("Konu"));
    k->konu()->setPlainText(QStringLiteral("Metin"));
    g_beklet = true;
    k->Button2()->click();
    QVERIFY(k->gonderiliyor());
    // Unlike "Kapat" and Escape, the close box is not blocked during a send.
    QVERIFY(k->close());
    QVERIFY(!k->isVisible());
    // Frees the window while its send is still blocked in the handler.
    k.reset();

    g_kapi.release();
    QTRY_COMPARE(g_cagri.load(), 1);
    QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
    // Gives a completion queued for the freed window time to surface; none may show a message.
    QTest::qWait(50);
    QVERIFY(fake.messages.isEmpty());
    QCOMPARE(mailler(m_server->database()).size(), 1);
}

void TestMailForm::basarisizGonderim_data()
{
    QTest::addColumn<QString>("durum");
    QTest::addColumn<QStringList>("mesajlar");
    QTest::newRow("server not reachable") << "kapali" << QStringList{kBaglanti, kHata};
    QTest::newRow("no customer card for the computer") << "kartsiz" << QStringList{kHata};
}

void TestMailForm::basarisizGonderim()
{
    QFETCH(QString, durum);
    QFETCH(QStringList, mesajlar);
    FakeSystemServices fake;
    std::unique_ptr<Tmailform> k;
    // Made in both rows. For "kapali" a connection is taken before stop(), so it points at a
    // stopped server. The other row only stops it and uses the live server with a computer name
    // that has no card.
    TestServer kapali;
    std::unique_ptr<Connection> kapaliCon;
    if (durum == QLatin1String("kapali")) {
        kapaliCon = kapali.connection();
        kapali.stop();
        fake.diskDatabase[0] = QStringLiteral("DEMO-BAYI");
        k = Tmailform::Ac(nullptr, m_bilgi, *kapaliCon);
        k->show();
    } else {
        kapali.stop();
        k = pencereAc(fake, QStringLiteral("KAYITSIZ-PC"));
    }
    k->baslik()->setText(QStringLiteral("Konu"));
    k->konu()->setPlainText(QStringLiteral("Metin"));
    QSignalSpy bitti(k.get(), &Tmailform::gonderimBitti);
    k->Button2()->click();
    QTRY_COMPARE_WITH_TIMEOUT(bitti.size(), 1, 20000);
    // True reports a failed send. A refused connection shows two errors in a row, a missing card
    // one.
    QCOMPARE(bitti[0][0].toBool(), true);
    QCOMPARE(fake.messageTexts(), mesajlar);
    for (const auto &m : fake.messages)
        QCOMPARE(m.kind, MessageKind::Error);
    QVERIFY(k->Button2()->isEnabled());
    // Both boxes keep their text so the user can send again.
    QCOMPARE(k->baslik()->text(), QStringLiteral("Konu"));
    QCOMPARE(k->konu()->toPlainText(), QStringLiteral("Metin"));
    QVERIFY(mailler(m_server->database()).isEmpty());
}

QTEST_MAIN(TestMailForm)
#include "tst_mailform.moc"
