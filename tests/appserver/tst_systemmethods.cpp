/*
 * Tests the server's system methods: reversing text, finding the account a registered computer
 * belongs to, signing in, registering computers and setting the release. Each is checked both by
 * direct calls against a demo database and over HTTP. initTestCase loads demo data into a
 * temporary SQLite file and starts an HTTP endpoint on the same file, so direct calls and calls
 * over the wire see one database. call() posts a JSON body with a "_parameters" array to the REST
 * path and parses the reply. registerBindsAndMoves and registerRefuses write to that shared
 * database and put the release back to 19, which the other slots expect.
 */
#include "calls/accounts.h"
#include "calls/methodregistry.h"
#include "demo/demodata.h"
#include "endpoint/httpendpoint.h"
#include "methods/area_system.h"
#include "methods/methods.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>
#include <nlohmann/json.hpp>

using namespace kervo;
using namespace kervo::appserver;

class TestSystemMethods : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void reverse_data();
    void reverse();
    void registeredComputerGetsItsAccount_data();
    void registeredComputerGetsItsAccount();
    void unknownComputer();
    void signIn_data();
    void signIn();
    void registerBindsAndMoves();
    void registerRefuses();
    void overTheWire();
    void failedPathHandlerKeepsRequestId_data();
    void failedPathHandlerKeepsRequestId();

private:
    nlohmann::ordered_json call(const std::string &method, const nlohmann::ordered_json &params,
                                int *status = nullptr, const std::string &credentials = {});

    // Holds the database file; QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_dir;
    // The endpoint is given this path rather than m_db, so it reaches the same file through its
    // own connection.
    std::string m_path;
    std::unique_ptr<Database> m_db;
    // Filled by registerAllMethods in initTestCase before the endpoint is built over it.
    MethodRegistry m_registry;
    std::unique_ptr<HttpEndpoint> m_endpoint;
};

void TestSystemMethods::initTestCase()
{
    m_path = m_dir.filePath(QStringLiteral("system.sqlite")).toStdString();
    m_db = std::make_unique<Database>(m_path);
    // A small demo set, so loading stays quick; the counts are all the tests need.
    DemoOptions demo;
    demo.stockItems = 50;
    demo.pictures = 1;
    demo.customers = 8;
    demo.originalPrices = 5;
    // The smallest password cost, so hashing the demo passwords at load time and at each sign-in
    // stays cheap.
    demo.passwordCost = PasswordCost::Minimal;
    loadDemoData(*m_db, demo);
    registerAllMethods(m_registry);
    m_endpoint = std::make_unique<HttpEndpoint>(m_path, m_registry);
    m_endpoint->setLogging(false);
    // Port 0 lets the system choose a free port; call() reads it back through port().
    QVERIFY(m_endpoint->start("127.0.0.1", 0));
}

void TestSystemMethods::cleanupTestCase()
{
    // Stops the endpoint before the members it was built over are destroyed.
    m_endpoint->stop();
}

// Makes a new client for each call. It sends optional Basic credentials given as "name:password",
// and returns JSON null when no response arrives; *status is written only when one does.
nlohmann::ordered_json TestSystemMethods::call(const std::string &method,
                                               const nlohmann::ordered_json &params, int *status,
                                               const std::string &credentials)
{
    httplib::Client client("127.0.0.1", m_endpoint->port());
    // Wraps the arguments as {"_parameters": [...]}, the form the endpoint reads.
    const nlohmann::ordered_json body = {{"_parameters", params}};
    httplib::Headers headers;
    // The header is added only when credentials are given, so an empty string means an anonymous
    // call.
    if (!credentials.empty())
        headers.emplace("Authorization",
                        "Basic " + QByteArray::fromStdString(credentials).toBase64().toStdString());
    auto res = client.Post("/datasnap/rest/TServerMethods1/" + method, headers, body.dump(),
                           "application/json; charset=utf-8");
    // No response at all (connection refused or timed out) yields null rather than a parse of an
    // empty body.
    if (!res)
        return nullptr;
    if (status)
        *status = res->status;
    // nlohmann's parse throws on a body that is not JSON, which fails the slot.
    return nlohmann::ordered_json::parse(res->body);
}

// Reversal works on whole characters, not UTF-16 code units: each row would come out differently
// if units were reversed.
void TestSystemMethods::reverse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reversed");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("ascii") << QStringLiteral("abc") << QStringLiteral("cba");
    QTest::newRow("Turkish letters")
        << QStringLiteral("Şaft keçesi ĞÜİı") << QStringLiteral("ıİÜĞ iseçek tfaŞ");
    // "i" followed by U+0307 (combining dot above) must stay in that order; reversing by units
    // would put the mark before the "i" and onto another letter.
    QTest::newRow("combining mark stays on its letter")
        << QStringLiteral("ai\u0307b") << QStringLiteral("bi\u0307a");
    // U+1F697 takes two UTF-16 units; reversing them separately would swap the surrogates into an
    // invalid pair.
    QTest::newRow("surrogate pair")
        << QStringLiteral("x\U0001F697y") << QStringLiteral("y\U0001F697x");
}

void TestSystemMethods::reverse()
{
    QFETCH(QString, text);
    QFETCH(QString, reversed);
    QCOMPARE(reverseText(text), reversed);
}

// One row per demo user: its customer type, account number and code, and seller. A carino of 0
// marks a user with no account, whose account code and name stay empty.
void TestSystemMethods::registeredComputerGetsItsAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("carino");
    QTest::addColumn<QString>("carikod");
    QTest::addColumn<int>("satici");
    QTest::addColumn<QString>("saticiAdi");
    QTest::newRow("BAYI") << QStringLiteral("BAYI") << 0 << 1 << QStringLiteral("120.01.0001") << 1
                          << QStringLiteral("MEHMET KARACA");
    QTest::newRow("BAYI3") << QStringLiteral("BAYI3") << 3 << 2 << QStringLiteral("120.01.0002")
                           << 1 << QStringLiteral("MEHMET KARACA");
    QTest::newRow("BAYI4") << QStringLiteral("BAYI4") << 4 << 3 << QStringLiteral("120.01.0003")
                           << 2 << QStringLiteral("AYŞE DEMİRCİ");
    QTest::newRow("BDMBAYI") << QStringLiteral("BDMBAYI") << 0 << 4
                             << QStringLiteral("120.BDM.0001") << 2
                             << QStringLiteral("AYŞE DEMİRCİ");
    QTest::newRow("SATICI1") << QStringLiteral("SATICI1") << 1 << 0 << QStringLiteral("") << 1
                             << QStringLiteral("MEHMET KARACA");
    QTest::newRow("SATICI2") << QStringLiteral("SATICI2") << 2 << 0 << QStringLiteral("") << 2
                             << QStringLiteral("AYŞE DEMİRCİ");
}

void TestSystemMethods::registeredComputerGetsItsAccount()
{
    QFETCH(QString, user);
    QFETCH(int, type);
    QFETCH(int, carino);
    QFETCH(QString, carikod);
    QFETCH(int, satici);
    QFETCH(QString, saticiAdi);
    // Looks the account up by the computer id that the demo data registered for this user.
    const TSonucBilgisi r = accountOfComputer(*m_db, demoComputerId(user));
    QVERIFY(r.Varmi());
    QCOMPARE(r.BILGISAYARID(), demoComputerId(user));
    QCOMPARE(r.ADI(), user);
    QVERIFY(r.SIFRE().isEmpty()); // only its hash is kept
    QCOMPARE(r.AKTIF(), 1);
    QCOMPARE(r.MusteriTipi(), type);
    QVERIFY(r.Sirano() > 0);
    QVERIFY(r.Kullanicimail().contains(u'@'));
    QCOMPARE(r.CARINO(), carino);
    QCOMPARE(r.carikod(), carikod);
    // The account name is empty exactly when the user has no account (carino 0).
    QCOMPARE(r.CariAdi().isEmpty(), carino == 0);
    QCOMPARE(r.SaticiNo(), satici);
    QCOMPARE(r.SaticiAdi(), saticiAdi);
    QVERIFY(r.SaticiTelefon().startsWith(QStringLiteral("0 (5")));
    QVERIFY(r.SaticiMail().endsWith(QStringLiteral("@kervo-otomotiv.com.tr")));
    // Version carries the release number, 19 in the demo data; registerBindsAndMoves changes it
    // and sets it back.
    QCOMPARE(r.Version(), 19);
    // The fields the client fills itself stay empty.
    QVERIFY(r.BilgiSayarAdi().isEmpty() && r.Disip().isEmpty() && r.Icip().isEmpty() &&
            r.BilgisayarKullanici().isEmpty());
}

void TestSystemMethods::unknownComputer()
{
    // An unknown id still gives a record: Varmi false, the asked id echoed back, the release
    // version, Sirano 0 and no name or password.
    const TSonucBilgisi r = accountOfComputer(*m_db, QStringLiteral("WD-YOK"));
    QVERIFY(!r.Varmi());
    QCOMPARE(r.BILGISAYARID(), QStringLiteral("WD-YOK"));
    QCOMPARE(r.Version(), 19);
    QCOMPARE(r.Sirano(), 0);
    QVERIFY(r.ADI().isEmpty() && r.SIFRE().isEmpty());
    // An inactive account is still found: the login tells the user it is inactive.
    const TSonucBilgisi inactive = accountOfComputer(*m_db, demoComputerId("PASIFBAYI"));
    QVERIFY(inactive.Varmi());
    QCOMPARE(inactive.AKTIF(), 0);
}

// All rows but the last two use the BAYI computer. Only that account's exact name and the demo
// password verify: another account's valid pair, a different password, an empty one or the name in
// lower case all fail. Registration, by contrast, accepted "bayi4" for BAYI4.
void TestSystemMethods::signIn_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<bool>("hasCredentials");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("verified");
    const QString bayi = demoComputerId(QStringLiteral("BAYI"));
    QTest::newRow("name and password of the computer's account") << bayi << true << "BAYI"
                                                                 << "1234" << true;
    QTest::newRow("wrong password") << bayi << true << "BAYI"
                                    << "1235" << false;
    QTest::newRow("empty password") << bayi << true << "BAYI"
                                    << "" << false;
    QTest::newRow("another account's name and password") << bayi << true << "BAYI3"
                                                         << "1234" << false;
    QTest::newRow("name in other case") << bayi << true << "bayi"
                                        << "1234" << false;
    QTest::newRow("no credentials") << bayi << false << ""
                                    << "" << false;
    QTest::newRow("inactive account")
        << demoComputerId(QStringLiteral("PASIFBAYI")) << true << "PASIFBAYI"
        << "1234" << false;
    QTest::newRow("unknown computer") << "WD-YOK" << true << "BAYI"
                                      << "1234" << false;
}

// The record carries the account, and the password just verified, only when name and password
// are the account's; otherwise nothing secret.
void TestSystemMethods::signIn()
{
    QFETCH(QString, computer);
    QFETCH(bool, hasCredentials);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, verified);
    // Left empty for the "no credentials" row, so signInAnswer gets no name or password at all.
    std::optional<Credentials> credentials;
    if (hasCredentials)
        credentials = Credentials{name, password};
    const SignInAnswer a = signInAnswer(*m_db, computer, credentials);
    // The full account record is the reference that the verified answer must match field by field.
    const TSonucBilgisi full = accountOfComputer(*m_db, computer);
    // userNo is the account's Sirano only after verification; every failure gives 0.
    QCOMPARE(a.userNo, verified ? full.Sirano() : 0);
    QCOMPARE(a.record.Varmi(), full.Varmi());
    QCOMPARE(a.record.Version(), 19);
    QCOMPARE(a.record.BILGISAYARID(), computer);
    if (verified) {
        // On success the record carries back the password just checked, although the stored record
        // keeps it empty.
        QCOMPARE(a.record.SIFRE(), password);
        QCOMPARE(a.record.ADI(), full.ADI());
        QCOMPARE(a.record.CARINO(), full.CARINO());
        QCOMPARE(a.record.Sirano(), full.Sirano());
        return;
    }
    // An unverified answer must marshal to exactly the same JSON as a record holding only Varmi,
    // Version and BILGISAYARID. So no name, account or password leaks, while Varmi still tells
    // whether the computer is known.
    TSonucBilgisi bare;
    bare.SetVarmi(full.Varmi());
    bare.SetVersion(19);
    bare.SetBILGISAYARID(computer);
    QCOMPARE(wire::marshal(&a.record).dump(), wire::marshal(&bare).dump());
}

void TestSystemMethods::registerBindsAndMoves()
{
    // The surrounding blanks are trimmed when the computer is registered, as the lookups by
    // "WD-123456" show.
    const QString id = QStringLiteral("  WD-123456 ");
    QVERIFY(!accountOfComputer(*m_db, QStringLiteral("WD-123456")).Varmi());
    // The name given in lower case still binds the computer to BAYI4.
    registerComputer(*m_db, id, QStringLiteral("bayi4"), QStringLiteral("2022-12-01T10:00:00"));
    TSonucBilgisi r = accountOfComputer(*m_db, QStringLiteral("WD-123456"));
    QVERIFY(r.Varmi());
    QCOMPARE(r.ADI(), QStringLiteral("BAYI4"));
    // Registering the computer again moves it to the other account.
    registerComputer(*m_db, id, QStringLiteral("SATICI2"), QStringLiteral("2022-12-02T10:00:00"));
    r = accountOfComputer(*m_db, QStringLiteral("WD-123456"));
    QCOMPARE(r.ADI(), QStringLiteral("SATICI2"));
    QCOMPARE(r.MusteriTipi(), 2);
    // The row count stays 1, so a second registration moves the existing row instead of adding
    // one; value_or(-1) makes a missing result fail the compare.
    QCOMPARE(qint64(m_db->scalarInt("SELECT COUNT(*) FROM bilgisayarlar WHERE BILGISAYARID"
                                    " = 'WD-123456'")
                        .value_or(-1)),
             qint64(1));

    // Version follows the release even for an unknown computer; 19 is set back because later slots
    // expect it.
    setRelease(*m_db, 20);
    QCOMPARE(accountOfComputer(*m_db, QStringLiteral("WD-123456")).Version(), 20);
    QCOMPARE(accountOfComputer(*m_db, QStringLiteral("yok")).Version(), 20);
    setRelease(*m_db, 19);
}

void TestSystemMethods::registerRefuses()
{
    // An unknown user name and an id that is blank after trimming both throw AdminError and leave
    // WD-9 unregistered.
    QVERIFY_THROWS_EXCEPTION(AdminError, registerComputer(*m_db, QStringLiteral("WD-9"),
                                                          QStringLiteral("KIMSE"), QString()));
    QVERIFY_THROWS_EXCEPTION(AdminError, registerComputer(*m_db, QStringLiteral("   "),
                                                          QStringLiteral("BAYI"), QString()));
    QVERIFY(!accountOfComputer(*m_db, QStringLiteral("WD-9")).Varmi());
    // Two names that fold alike: only the exact one is taken.
    m_db->exec("INSERT INTO kullanicilar (SIRANO, ADI, SIFREOZETI) VALUES (101, 'ŞAHİN', '1'),"
               " (102, 'SAHIN', '1')");
    // "şahin" folds alike to both names and it throws, while the exact "SAHIN" binds to user 102.
    QVERIFY_THROWS_EXCEPTION(AdminError, registerComputer(*m_db, QStringLiteral("WD-9"),
                                                          QStringLiteral("şahin"), QString()));
    QCOMPARE(registerComputer(*m_db, QStringLiteral("WD-9"), QStringLiteral("SAHIN"), QString()),
             102);
    m_db->exec("DELETE FROM kullanicilar WHERE SIRANO > 100");
    // Release 0 is refused and the release stays 19.
    QVERIFY_THROWS_EXCEPTION(AdminError, setRelease(*m_db, 0));
    QCOMPARE(releaseNumber(*m_db), 19);
}

void TestSystemMethods::overTheWire()
{
    int status = 0;
    // EchoString returns its arguments unchanged as the "result" array, non-ASCII text included.
    nlohmann::ordered_json j = call("EchoString", {"Merhaba Dünya"}, &status);
    QCOMPARE(status, 200);
    QCOMPARE(j.dump(), nlohmann::ordered_json({{"result", {"Merhaba Dünya"}}}).dump());

    j = call("ReverseString", {"Şaft"}, &status);
    QCOMPARE(status, 200);
    QCOMPARE(j["result"][0].get<std::string>(), std::string("tfaŞ"));

    // With the BAYI credentials, BuyukGetir returns one marshalled record with its type name and
    // 20 fields, which unmarshals into the full account.
    j = call("BuyukGetir", {demoComputerId("BAYI").toStdString()}, &status, "BAYI:1234");
    QCOMPARE(status, 200);
    QCOMPARE(j["result"].size(), size_t(1));
    QCOMPARE(j["result"][0]["type"].get<std::string>(), std::string("baglantiu.TSonucBilgisi"));
    QCOMPARE(j["result"][0]["fields"].size(), size_t(20));
    const auto record = wire::unmarshalAs<TSonucBilgisi>(j["result"][0]);
    QVERIFY(record);
    QVERIFY(record->Varmi());
    QCOMPARE(record->ADI(), QStringLiteral("BAYI"));
    QCOMPARE(record->CariAdi(), QStringLiteral("YILDIZ OTO YEDEK PARÇA LTD. ŞTİ."));

    // Without credentials, an unknown computer still gets status 200 and a record with Varmi false
    // and the release version.
    j = call("BuyukGetir", {"WD-BILINMEYEN"}, &status);
    QCOMPARE(status, 200);
    const auto unknown = wire::unmarshalAs<TSonucBilgisi>(j["result"][0]);
    QVERIFY(unknown && !unknown->Varmi());
    QCOMPARE(unknown->Version(), 19);
}

// Covers one id sent by the client and one left for the server to make.
void TestSystemMethods::failedPathHandlerKeepsRequestId_data()
{
    QTest::addColumn<QString>("sent");
    QTest::newRow("the client's id") << QStringLiteral("konsol-42");
    QTest::newRow("one made by the server") << QString();
}

// A path handler (the console) that fails answers 500 without what it had put in the answer,
// but with the request's id, which the log line names too.
void TestSystemMethods::failedPathHandlerKeepsRequestId()
{
    QFETCH(QString, sent);
    // A registry with no methods and a second endpoint over the same file, so only the failing
    // path handler is reached.
    MethodRegistry registry;
    HttpEndpoint endpoint(m_path, registry);
    endpoint.setLogging(false);
    // The handler puts a header and body into the answer before throwing, so the test can see that
    // both are dropped.
    endpoint.addPathHandler("/bozuk/", [](const HttpRequest &, HttpResponse &res, Database &) {
        res.setHeader("X-Yarim", "1");
        res.body = "yarım sayfa";
        throw std::runtime_error("handler failed");
    });
    QVERIFY(endpoint.start("127.0.0.1", 0));
    httplib::Client client("127.0.0.1", endpoint.port());
    httplib::Headers headers;
    if (!sent.isEmpty())
        headers.emplace("X-Request-Id", sent.toStdString());
    const auto res = client.Get("/bozuk/sayfa", headers);
    // Stopped before the checks, because a failing check returns from the slot at once.
    endpoint.stop();
    QVERIFY(res);
    QCOMPARE(res->status, 500);
    QVERIFY(!res->has_header("X-Yarim"));
    QVERIFY(res->body.find("yarım") == std::string::npos);
    // The id is echoed when the client sent one; otherwise the server makes a non-empty one.
    const std::string id = res->get_header_value("X-Request-Id");
    if (sent.isEmpty())
        QVERIFY(!id.empty());
    else
        QCOMPARE(QString::fromStdString(id), sent);
}

QTEST_GUILESS_MAIN(TestSystemMethods)
#include "tst_systemmethods.moc"
