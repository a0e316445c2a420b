// Who calls: the session a verified sign-in opens, the caller its token names, and the session
// of a call taken from that caller rather than from the session record it carries.
#include "calls/accounts.h"
#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "calls/session.h"
#include "endpoint/httpendpoint.h"
#include "mail/outgoingmail.h"
#include "methods/area_system.h"
#include "methods/methods.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/secrets.h"
#include "testserver.h"
#include "wire/sonucbilgisi.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>
#include <nlohmann/json.hpp>

using namespace kervo;
using namespace kervo::appserver;

// The slots share one database, set up once in initTestCase with two salespeople, three customers
// and three accounts; cleanup puts back the clock, the accounts' active flag and password hash,
// and the failed sign-in table after each slot.
class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void tokenNamesItsAccount();
    void tokenEnds_data();
    void tokenEnds();
    void sessionOfTheCaller_data();
    void sessionOfTheCaller();
    void overTheWire_data();
    void overTheWire();
    void repeatedWrongPasswords_data();
    void repeatedWrongPasswords();
    void newPasswordRequest();

private:
    std::string token(const char *user);
    // A call of the endpoint: its status and error class ("" for a success).
    std::pair<int, std::string> call(const std::string &method,
                                     const nlohmann::ordered_json &params,
                                     const std::string &authorization);

    QTemporaryDir m_dir;
    // Supplies the file location on which m_db is opened and that the endpoint in call reopens by
    // path.
    std::unique_ptr<TestDatabase> m_place;
    std::unique_ptr<Database> m_db;
    // Hash of "pw" that cleanup writes back to every account, because some slots change passwords.
    QString m_hash;
    // The server clock reads this member (see setServerClock below), so a slot moves time by
    // changing it; cleanup resets it to this starting value.
    QDateTime m_now = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
};

void TestSession::initTestCase()
{
    m_place = std::make_unique<TestDatabase>(m_dir.filePath(QStringLiteral("s.sqlite")));
    m_db = std::make_unique<Database>(m_place->location());
    createSchema(*m_db);
    // Customers 10 and 11 belong to salesperson 7, and 12 belongs to 8; customer 10 has a 5 %
    // discount, and only 11 has BDM in its code.
    m_db->exec("INSERT INTO saticilar (SATICINO, ADI) VALUES (7, 'SATICI YEDİ'), (8, 'SEKİZ')");
    m_db->exec("INSERT INTO cariler (CARINO, CARIKOD, CARIADI, INDIRIM, SATICINO) VALUES"
               " (10, '120.01.0010', 'ON', 5, 7), (11, '120.BDM.0011', 'ON BIR', 0, 7),"
               " (12, '120.01.0012', 'ON İKİ', 0, 8)");
    // The minimal cost keeps hashing fast enough for tests.
    m_hash = hashPassword(QStringLiteral("pw"), PasswordCost::Minimal);
    const QString &hash = m_hash;
    // Each account gets the computer "PC-" plus its name, which token and the sign-in tests rely
    // on.
    const auto add = [&](const char *name, int kind, int customer, int salesperson) {
        NewAccount a;
        a.name = QString::fromUtf8(name);
        a.kind = kind;
        a.customer = customer;
        a.salesperson = salesperson;
        a.computerId = QStringLiteral("PC-") + a.name;
        return addAccount(*m_db, a, hash, QStringLiteral("2024-05-01T09:00:00"));
    };
    // Accounts are numbered 1, 2 and 3 in the order they are added: BAYI of kind 0 with customer
    // 10, SATICI of kind 2 with salesperson 7, and SATICI1 of kind 1 with salesperson 8.
    QCOMPARE(add("BAYI", 0, 10, 0), 1);
    QCOMPARE(add("SATICI", 2, 0, 7), 2);
    QCOMPARE(add("SATICI1", 1, 0, 8), 3);
    // From here on, server code that asks for the time gets m_now.
    setServerClock([this] { return m_now; });
}

void TestSession::cleanup()
{
    m_now = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
    m_db->exec("UPDATE kullanicilar SET AKTIF = 1");
    m_db->exec("DELETE FROM giris_hatalari");
    Statement st = m_db->prepare("UPDATE kullanicilar SET SIFREOZETI = ?");
    st.bind(1, m_hash);
    st.run();
}

std::string TestSession::token(const char *user)
{
    // Opens a session at m_now for the named account on that account's own computer and returns
    // the token.
    return openSession(*m_db, findAccount(*m_db, QString::fromUtf8(user)),
                       QStringLiteral("PC-") + QString::fromUtf8(user), m_now);
}

void TestSession::tokenNamesItsAccount()
{
    const std::string t = token("SATICI");
    QCOMPARE(t.size(), size_t(64)); // 256 random bits as hex
    // The token contains lowercase hex digits only.
    QVERIFY(t.find_first_not_of("0123456789abcdef") == std::string::npos);
    QVERIFY(token("SATICI") != t); // every sign-in a new one
    const std::optional<Caller> c = callerOfToken(*m_db, t, m_now);
    QVERIFY(c);
    QCOMPARE(c->userNo, 2);
    QCOMPARE(c->userName, QStringLiteral("SATICI"));
    QCOMPARE(c->kind, 2);
    QCOMPARE(c->customer, 0);
    QCOMPARE(c->salesperson, 7);
    const std::optional<Caller> dealer = callerOfToken(*m_db, token("BAYI"), m_now);
    QVERIFY(dealer);
    QCOMPARE(dealer->customer, 10);
    QCOMPARE(dealer->salesperson, 0);
    // The database keeps the digest only.
    Statement st = m_db->prepare("SELECT COUNT(*) FROM oturumlar WHERE TOKENOZETI = ?");
    st.bind(1, t);
    QVERIFY(st.step());
    QCOMPARE(st.int32(0), 0);
}

void TestSession::tokenEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    // The offset is added to the time the token was opened, so the token is accepted 11 h 59 min
    // later and refused at 12 h.
    QTest::newRow("a minute before the end") << "11:59" << true;
    QTest::newRow("at the end") << "12:00" << false;
    QTest::newRow("account deactivated") << "deactivate" << false;
    QTest::newRow("new password") << "password" << false;
    QTest::newRow("another token") << "other" << false;
    QTest::newRow("empty") << "empty" << false;
}

void TestSession::tokenEnds()
{
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    std::string t = token("BAYI");
    QDateTime at = m_now;
    // An "HH:mm" value becomes seconds after opening, for example "11:59" gives 43140 s; the other
    // cases change the account or the token instead and check at the opening time.
    if (how.contains(u':'))
        at = m_now.addSecs(QTime::fromString(how, QStringLiteral("HH:mm")).msecsSinceStartOfDay() /
                           1000);
    else if (how == QLatin1String("deactivate"))
        setAccountActive(*m_db, QStringLiteral("BAYI"), false);
    else if (how == QLatin1String("password"))
        setAccountPassword(*m_db, QStringLiteral("BAYI"), QStringLiteral("başka özet"));
    else if (how == QLatin1String("other"))
        t[0] = t[0] == 'a' ? 'b' : 'a';
    else if (how == QLatin1String("empty"))
        t.clear();
    QCOMPARE(callerOfToken(*m_db, t, at).has_value(), accepted);
}

void TestSession::sessionOfTheCaller_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("carino");
    QTest::addColumn<QString>("carikod");
    QTest::addColumn<double>("discount");
    QTest::addColumn<bool>("bdm");
    QTest::newRow("dealer: its own customer whatever the record names")
        << "BAYI" << 11 << 10 << "120.01.0010" << 5.0 << false;
    QTest::newRow("salesperson: a customer of his")
        << "SATICI" << 11 << 11 << "120.BDM.0011" << 0.0 << true;
    // Every refused or missing choice leaves the session with customer 0 and an empty code.
    QTest::newRow("salesperson: another's customer is no choice")
        << "SATICI" << 12 << 0 << "" << 0.0 << false;
    QTest::newRow("salesperson: no such customer") << "SATICI" << 999 << 0 << "" << 0.0 << false;
    QTest::newRow("salesperson: none chosen") << "SATICI" << 0 << 0 << "" << 0.0 << false;
}

void TestSession::sessionOfTheCaller()
{
    QFETCH(QString, user);
    QFETCH(int, chosen);
    QFETCH(int, carino);
    QFETCH(QString, carikod);
    QFETCH(double, discount);
    QFETCH(bool, bdm);
    // The caller comes from the token, and the chosen customer is only a request that
    // sessionOfCaller checks against that caller.
    const Caller caller = *callerOfToken(*m_db, token(user.toUtf8().constData()), m_now);
    const SessionContext s = sessionOfCaller(*m_db, caller, chosen);
    QCOMPARE(s.userNo, caller.userNo);
    QCOMPARE(s.musteriTipi, caller.kind);
    QCOMPARE(s.carino, carino);
    QCOMPARE(s.carikod, carikod);
    QCOMPARE(s.customerDiscount.rate, discount);
    QCOMPARE(s.bdm, bdm);
}

std::pair<int, std::string> TestSession::call(const std::string &method,
                                              const nlohmann::ordered_json &params,
                                              const std::string &authorization)
{
    // Each call builds a fresh registry and endpoint on the shared database file; port 0 lets the
    // system pick a free port.
    MethodRegistry registry;
    registerAllMethods(registry);
    HttpEndpoint endpoint(m_db->path(), registry);
    endpoint.setLogging(false);
    if (!endpoint.start("127.0.0.1", 0))
        return {-1, "start"};
    httplib::Client client("127.0.0.1", endpoint.port());
    httplib::Headers headers;
    if (!authorization.empty())
        headers.emplace("Authorization", authorization);
    // Sends the parameters under "_parameters" in one POST, then stops the endpoint before looking
    // at the reply.
    const nlohmann::ordered_json body = {{"_parameters", params}};
    const auto res = client.Post("/datasnap/rest/TServerMethods1/" + method, headers, body.dump(),
                                 "application/json; charset=utf-8");
    endpoint.stop();
    // -1 marks a call that never got a reply, with "start" or "transport" telling which step
    // failed.
    if (!res)
        return {-1, "transport"};
    if (res->status == 200)
        return {200, res->get_header_value("X-Kervo-Session").empty() ? "" : "token"};
    // Parsing without exceptions: a body that is not JSON gives "not json", and a JSON object
    // without "class" gives "?".
    const auto j = nlohmann::ordered_json::parse(res->body, nullptr, false);
    return {res->status, j.is_object() ? j.value("class", std::string("?")) : "not json"};
}

void TestSession::overTheWire_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QString>("record"); // user of the record sent as the session; "" for none
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    // Basic credentials for BAYI with the password "pw" that every account has after cleanup.
    const QString basic = QStringLiteral("Basic ") + QByteArray("BAYI:pw").toBase64();
    QTest::newRow("sign-in with the account's name and password")
        << "BuyukGetir" << basic << "" << 200 << "token";
    // A wrong password still answers 200, only without a session header.
    QTest::newRow("sign-in with a wrong password")
        << "BuyukGetir" << QStringLiteral("Basic ") + QByteArray("BAYI:PW").toBase64() << "" << 200
        << "";
    QTest::newRow("open method without a token") << "EchoString"
                                                 << ""
                                                 << "" << 200 << "";
    QTest::newRow("no token") << "KurlariAl"
                              << ""
                              << "" << 401 << "EKervoOturum";
    QTest::newRow("name and password instead of a token")
        << "KurlariAl" << basic << "" << 401 << "EKervoOturum";
    QTest::newRow("unknown token") << "KurlariAl"
                                   << "Bearer 00ff"
                                   << "" << 401 << "EKervoOturum";
    QTest::newRow("expired token") << "KurlariAl"
                                   << "expired"
                                   << "" << 401 << "EKervoOturum";
    QTest::newRow("valid token") << "StokAraKervo"
                                 << "BAYI"
                                 << "BAYI" << 200 << "";
    // "-" sends a record left at its default values, with no user number set.
    QTest::newRow("record of the default values") << "StokAraKervo"
                                                  << "BAYI"
                                                  << "-" << 200 << "";
    // A BAYI token with a record naming SATICI is refused with 403.
    QTest::newRow("record of another user") << "StokAraKervo"
                                            << "BAYI"
                                            << "SATICI" << 403 << "EKervoYetki";
}

// The endpoint makes out the caller before any handler: an open method answers anyone, every other
// call needs a valid token (401 otherwise), and a session record naming another user is refused.
void TestSession::overTheWire()
{
    QFETCH(QString, method);
    QFETCH(QString, authorization);
    QFETCH(QString, record);
    QFETCH(int, status);
    QFETCH(QString, answer);
    std::string header = authorization.toStdString();
    // "expired" opens a BAYI token and then moves the clock forward a full session length; a
    // single word with no space is a user name, turned into that user's Bearer token; anything
    // else, including an empty value, is sent as it stands.
    if (authorization == QLatin1String("expired")) {
        header = "Bearer " + token("BAYI");
        m_now = m_now.addSecs(kSessionHours * 3600);
    } else if (!authorization.contains(u' ') && !authorization.isEmpty()) {
        header = "Bearer " + token(authorization.toUtf8().constData());
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    if (method == QLatin1String("BuyukGetir")) {
        params.push_back("PC-BAYI");
    } else if (method == QLatin1String("EchoString")) {
        params.push_back("x");
    } else if (method == QLatin1String("KurlariAl")) {
        params = {nullptr, nullptr};
    } else {
        TSonucBilgisi r;
        if (record != QLatin1String("-"))
            r.SetSirano(findAccount(*m_db, record));
        params = {"FREN", wire::marshal(&r)};
    }
    const auto [gotStatus, gotAnswer] = call(method.toStdString(), params, header);
    QCOMPARE(gotStatus, status);
    QCOMPARE(QString::fromStdString(gotAnswer), answer);
}

void TestSession::repeatedWrongPasswords_data()
{
    // Sign-ins in order: second, computer's account (B: BAYI's computer, S: SATICI's), whether the
    // password is right (+) or wrong (-), and the source address 127.0.0.N (@N, 1 when not
    // given). The outcome is that of the last one.
    QTest::addColumn<QString>("attempts");
    QTest::addColumn<bool>("signedIn");
    // Turns the leading number of each attempt from minutes into seconds and keeps the rest, so
    // "18B+" becomes "1080B+"; rows written without this helper give seconds directly.
    const auto minutes = [](const char *attempts) {
        QStringList out;
        for (const QString &a : QString::fromLatin1(attempts).split(u' ')) {
            const qsizetype end = a.indexOf(QRegularExpression(QStringLiteral("[BS]")));
            out << QString::number(a.left(end).toInt() * 60) + a.mid(end);
        }
        return out.join(u' ');
    };
    // Four wrong passwords still let the fifth, right one in; after five wrong ones the right one
    // is refused.
    QTest::newRow("four wrong, then right") << minutes("0B- 1B- 2B- 3B- 4B+") << true;
    QTest::newRow("five wrong, then right") << minutes("0B- 1B- 2B- 3B- 4B- 5B+") << false;
    // The block runs for a quarter of an hour after the last wrong attempt at minute 4: it still
    // holds at minute 18 and is over at minute 19.
    QTest::newRow("five wrong, right just before a quarter of an hour")
        << minutes("0B- 1B- 2B- 3B- 4B- 18B+") << false;
    QTest::newRow("five wrong, right a quarter of an hour after the last")
        << minutes("0B- 1B- 2B- 3B- 4B- 19B+") << true;
    // Wrong attempts at 0, 4, 8, 12 and 16 minutes never put five within one quarter of an hour,
    // so the right one at minute 17 is accepted.
    QTest::newRow("five wrong in more than a quarter of an hour")
        << minutes("0B- 4B- 8B- 12B- 16B- 17B+") << true;
    // The refused attempts at 5 and 10 do not move the block, so it ends at minute 19, a quarter
    // of an hour after minute 4.
    QTest::newRow("refused attempts do not count")
        << minutes("0B- 1B- 2B- 3B- 4B- 5B+ 10B+ 19B+") << true;
    // The right one at minute 4 clears the count, so one wrong attempt after it does not block.
    QTest::newRow("a right one clears the count") << minutes("0B- 1B- 2B- 3B- 4B+ 5B- 6B+") << true;
    QTest::newRow("another computer signs in") << minutes("0B- 1B- 2B- 3B- 4B- 5S+") << true;
    // Whoever guesses from another address does not stop the account's own computer.
    QTest::newRow("five wrong from another address, then right")
        << minutes("0B-@2 1B-@2 2B-@2 3B-@2 4B-@2 5B+") << true;
    // Twenty wrong attempts from .2 in the same second do not block the right attempt from .1.
    QTest::newRow("twenty wrong from another address within a second, then right")
        << "0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 "
           "0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B-@2 0B+"
        << true;
    // Address .2 stays blocked even with the right password.
    QTest::newRow("the guessing address is refused the right password too")
        << minutes("0B-@2 1B-@2 2B-@2 3B-@2 4B-@2 6B+@2") << false;
    // The owner's right attempt from .1 does not clear the count for .2.
    QTest::newRow("the owner's sign-in does not clear the guesser's count")
        << minutes("0B-@2 1B-@2 2B-@2 3B-@2 4B-@2 5B+ 6B+@2") << false;
    // These rows are already in seconds: all attempts come at second 0.
    QTest::newRow("four wrong from one address, right at once from there")
        << "0B-@3 0B-@3 0B-@3 0B-@3 0B+@3" << true;
    QTest::newRow("five wrong from one address, right at once from there")
        << "0B-@3 0B-@3 0B-@3 0B-@3 0B-@3 0B+@3" << false;
    QTest::newRow("five wrong from one address, right at once from another")
        << "0B-@3 0B-@3 0B-@3 0B-@3 0B-@3 0B+@4" << true;
}

// Wrong passwords for a computer from one address refuse, after five, the next sign-ins of that
// computer from there (the clock is the server's, set here); other addresses and other computers
// go on.
void TestSession::repeatedWrongPasswords()
{
    QFETCH(QString, attempts);
    QFETCH(bool, signedIn);
    const QDateTime start = m_now;
    bool last = false;
    // Seconds, the account letter, + or -, and an optional last part of the address.
    static const QRegularExpression kAttempt(QStringLiteral("^(\\d+)([BS])([+-])(?:@(\\d+))?$"));
    for (const QString &a : attempts.split(u' ')) {
        const QRegularExpressionMatch m = kAttempt.match(a);
        QVERIFY2(m.hasMatch(), qPrintable(a));
        const QString user =
            m.captured(2) == u"B" ? QStringLiteral("BAYI") : QStringLiteral("SATICI");
        const QDateTime at = start.addSecs(m.captured(1).toInt());
        const bool right = m.captured(3) == u"+";
        const QString address = QStringLiteral("127.0.0.") +
                                (m.captured(4).isEmpty() ? QStringLiteral("1") : m.captured(4));
        const Credentials c{user, right ? QStringLiteral("pw") : QStringLiteral("yanlış")};
        // Only the last attempt's outcome is kept; an attempt counts as signed in when signIn
        // returns a non-zero user number.
        last = signIn(*m_db, QStringLiteral("PC-") + user, address, c, at).userNo != 0;
    }
    QCOMPARE(last, signedIn);
}

// A signed-in account's request for a new password: accepted, the password asked for is the
// account's and its sessions end.
void TestSession::newPasswordRequest()
{
    const std::string t = token("BAYI");
    OutgoingMail m;
    m.kind = QStringLiteral("istek");
    m.askedBy = 1;
    m.computerId = QStringLiteral("PC-BAYI");
    m.userName = QStringLiteral("BAYI");
    // The new password travels in the request as a hash only.
    m.passwordHash = hashPassword(QStringLiteral("Yeni 2"), PasswordCost::Minimal);
    // The returned mail number is what the request is later accepted by.
    const qint64 no = storeOutgoingMail(*m_db, m, QStringLiteral("2024-05-06T09:00:00"));
    QVERIFY(listAccountRequests(*m_db).contains(
        QStringLiteral("yeni şifre: BAYI  bilgisayar PC-BAYI  bekliyor")));
    // Accepting with a default NewAccount returns 1 here, and it ends the session opened above.
    QCOMPARE(acceptAccountRequest(*m_db, no, NewAccount(), QStringLiteral("2024-05-06T09:05:00")),
             1);
    QVERIFY(!callerOfToken(*m_db, t, m_now));
    const auto signIn = [&](const char *password) {
        return signInAnswer(*m_db, QStringLiteral("PC-BAYI"),
                            Credentials{QStringLiteral("BAYI"), QString::fromUtf8(password)})
            .userNo;
    };
    // Afterwards only the new password signs in; the old one gives user number 0.
    QCOMPARE(signIn("Yeni 2"), 1);
    QCOMPARE(signIn("pw"), 0);
    // The same request cannot be accepted a second time.
    QVERIFY_THROWS_EXCEPTION(
        AdminError,
        acceptAccountRequest(*m_db, no, NewAccount(), QStringLiteral("2024-05-06T09:06:00")));
}

// Runs the slots without a GUI application; initTestCase runs once before them, and cleanup runs
// after each one.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
