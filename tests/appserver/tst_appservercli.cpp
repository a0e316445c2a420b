// The kervo-appserver executable driven as an administrator would: init, register, set, serve.

#include "calls/methodregistry.h"
#include "demo/demodata.h"
#include "methods/methods.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/secrets.h"
#include "testcertificate.h"
#include "wire/sonucbilgisi.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <httplib.h>
#include <nlohmann/json.hpp>

using namespace kervo;

namespace {

// Outcome of one run of the executable, with both output streams decoded as UTF-8.
struct Run
{
    // Stays -1 when the process timed out or ended abnormally, so it never equals the 0, 1 or 2
    // that the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// Drives the executable as separate processes. A case either runs one command to completion
// through run, or keeps a serve process alive and talks HTTP to it through post and signIn. The
// database files of all cases live in m_dir.
class TestAppServerCli : public QObject
{
    Q_OBJECT
private slots:
    // Must run before the other cases: it fills m_exe, which every one of them starts. A failed
    // check here ends the whole run.
    void initTestCase();
    void help();
    void commandHelp_data();
    void commandHelp();
    void badArguments_data();
    void badArguments();
    void initRegisterSetAndServe();
    void unusableDatabase_data();
    void unusableDatabase();
    void interruptStopsCleanly();
    void methodsListsTheCatalogue();
    void accountsAndRequests();
    void consoleAdministrators();
    void serveWithTls();

private:
    // Starts the executable with args, writes input to its standard input and then closes the
    // channel. Commands that read a password therefore see end of input after it, and with empty
    // input they see it at once.
    Run run(const QStringList &args, const QByteArray &input = {});
    // Returns the path of a new demo database in m_dir, or an empty string when init failed, so
    // callers check isEmpty.
    QString initDemo(const QString &name);
    // Starts "serve" on a free port; returns the port, 0 on failure.
    int startServer(QProcess &server, const QString &db);
    // Returns a null JSON value when there is no response or the status is not 200, so callers can
    // test is_null.
    nlohmann::ordered_json post(int port, const std::string &method,
                                const nlohmann::ordered_json &params,
                                const std::string &credentials = {});
    // BuyukGetir for the computer with "name:password": the record's name and password when the
    // server verified them, "-" when it answered a record without them.
    QString signIn(int port, const std::string &computer, const std::string &credentials);

    // Resolved against the test binary's directory: the executable sits one directory up.
    QString m_exe;
    // Removed with its files when the test object goes; each case uses its own file names inside
    // it.
    QTemporaryDir m_dir;
};

void TestAppServerCli::initTestCase()
{
    // For example, a test binary in build/tests gives build/tests/../<executable>.
    m_exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../kervo-appserver");
    QVERIFY2(QFileInfo(m_exe).isExecutable(),
             qPrintable(QStringLiteral("build kervo-appserver first: ") + m_exe));
}

Run TestAppServerCli::run(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    // Closing the write channel right after writing lets a command that reads standard input
    // finish instead of waiting for more.
    p.start(m_exe, args);
    p.write(input);
    p.closeWriteChannel();
    Run r;
    // Allows at most 60 seconds. On timeout the process is killed and waited for, so it does not
    // outlive the test, and the result carries exitCode -1 with "timed out" in err.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash is reported as NormalExit false, so it becomes -1 rather than whatever exit code
    // QProcess reports.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Read only after the process has finished; QProcess keeps all of the output until then.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString TestAppServerCli::initDemo(const QString &name)
{
    const QString db = m_dir.filePath(name);
    // Sizes the demo data. Later cases use customer numbers inside this set (6 and 7) and one
    // outside it (999), and they use the demo accounts BAYI3 and DEMO-BAYI.
    const Run r = run({"init", "--db", db, "--demo", "--demo-items", "300", "--demo-pictures", "3",
                       "--demo-customers", "8"});
    // The caller sees only an empty path, so both streams are printed here for diagnosis.
    if (r.exitCode != 0)
        qWarning() << r.out << r.err;
    return r.exitCode == 0 ? db : QString();
}

int TestAppServerCli::startServer(QProcess &server, const QString &db)
{
    // Port 0 lets the operating system choose a free port; binding to loopback keeps the server
    // local to the test.
    server.start(m_exe,
                 {"serve", "--db", db, "--port", "0", "--bind", "127.0.0.1", "--workers", "2"});
    // A process that cannot start gives 0, the same as no port found.
    if (!server.waitForStarted(10000))
        return 0;
    // The listening address is the first line on standard output.
    QString out;
    // Waits up to 100 × 200 ms, about 20 seconds, because the first line can arrive in pieces
    // across several reads.
    for (int i = 0; i < 100 && !out.contains(u'\n'); ++i) {
        server.waitForReadyRead(200);
        out += QString::fromUtf8(server.readAllStandardOutput());
    }
    const auto m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

nlohmann::ordered_json TestAppServerCli::post(int port, const std::string &method,
                                              const nlohmann::ordered_json &params,
                                              const std::string &credentials)
{
    // A fresh client for each call; nothing is kept between requests.
    httplib::Client client("127.0.0.1", port);
    // The body is {"_parameters": params}, where params is the method's positional arguments as an
    // array.
    const nlohmann::ordered_json body = {{"_parameters", params}};
    httplib::Headers headers;
    // Basic authentication: "name:password" is base64-encoded into the header. With empty
    // credentials no header is sent, as for an unregistered computer.
    if (!credentials.empty())
        headers.emplace("Authorization",
                        "Basic " + QByteArray::fromStdString(credentials).toBase64().toStdString());
    // Every method is posted under the same path prefix, followed by its name.
    const auto res = client.Post("/datasnap/rest/TServerMethods1/" + method, headers, body.dump(),
                                 "application/json; charset=utf-8");
    // A null JSON value signals failure to the callers.
    if (!res || res->status != 200)
        return nullptr;
    return nlohmann::ordered_json::parse(res->body);
}

QString TestAppServerCli::signIn(int port, const std::string &computer,
                                 const std::string &credentials)
{
    // The computer id is the only positional parameter; the name and password travel only in the
    // header.
    const nlohmann::ordered_json j = post(port, "BuyukGetir", {computer}, credentials);
    // Kept distinct from "-", so a missing answer cannot pass for a refused sign-in.
    if (j.is_null())
        return QStringLiteral("(yanıt yok)");
    // Decodes the first result element. A failed decode or an empty name both count as a record
    // without credentials.
    const auto record = wire::unmarshalAs<TSonucBilgisi>(j["result"][0]);
    if (!record || record->ADI().isEmpty())
        return QStringLiteral("-");
    // For example "YENIBAYI:Gizli1". Callers compare it with the credentials they sent, so
    // equality shows the server returned that account's own name and password.
    return record->ADI() + u':' + record->SIFRE();
}

// The overview of every command; each command's own --help is commandHelp's.
void TestAppServerCli::help()
{
    // All three spellings must exit 0 and print the same overview words.
    for (const QStringList &args :
         {QStringList{"--help"}, QStringList{"help"}, QStringList{"-h"}}) {
        const Run r = run(args);
        QCOMPARE(r.exitCode, 0);
        // Fragments of the usage lines for each command, plus the signal that stops the server.
        for (const char *word : {"init --db", "--demo", "serve --db", "--port 9093",
                                 "--bind 127.0.0.1", "register --db", "--computer-id", "--user",
                                 "set --db", "--release", "SIGTERM", "methods"})
            QVERIFY2(r.out.contains(QLatin1String(word)), word);
    }
}

// Every command and sub-command describes its own options: exit 0, its usage line, an option
// only it has, nothing of the options kept for tests, and no database made or opened.
void TestAppServerCli::commandHelp_data()
{
    // The command words, a text its help must show, and a text it must not show.
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QString>("hides");
    // hides defaults to "Komutlar:", a text no command's own help may contain.
    const auto row = [](const QString &command, const char *shows,
                        const char *hides = "Komutlar:") {
        // The row is named after the command; splitting on spaces turns "user add" into {"user",
        // "add"}.
        QTest::newRow(qPrintable(command))
            << command.split(u' ') << QString::fromUtf8(shows) << QString::fromUtf8(hides);
    };
    // The trailing space keeps "--demo" from matching inside "--demo-items", which the help must
    // hide.
    row("init", "--demo ", "--demo-items");
    row("serve", "--tls-key DOSYA");
    row("copy", "--from KAYNAK");
    row("register", "--computer-id KİMLİK");
    row("set", "--company AD");
    row("mails", "--db DOSYA");
    // smtp offers only the standard-input form of the password, in line with the refusal in
    // badArguments.
    row("smtp", "--password-stdin", "--password ŞİFRE");
    row("methods", "Yöntem kataloğundaki");
    row("user", "set-password");
    row("user add", "--salesperson SATICINO");
    row("user set-password", "--password ŞİFRE");
    row("user activate", "--name AD");
    row("user deactivate", "--name AD");
    // List sub-commands must not show options that belong to other sub-commands, such as --name.
    row("user list", "--db DOSYA", "--name");
    row("requests", "accept");
    row("requests accept", "NUMARA");
    row("audit", "--customer CARİNO");
    // Commands with sub-commands must show the sub-command heading followed by an indented entry.
    for (const char *group :
         {"news", "banner", "rates", "announcement", "document", "new-item", "campaign"})
        row(QString::fromLatin1(group), "Alt komutlar:\n  ");
    row("news set", "--text METİN");
    row("news show", "--db DOSYA", "--text");
    row("news clear", "--db DOSYA", "--text");
    row("banner add", "--file RESİM.gif");
    row("banner list", "--db DOSYA", "NUMARA");
    row("banner remove", "NUMARA");
    row("rates set", "--eur KUR");
    row("rates list", "--db DOSYA", "--usd");
    row("announcement add", "--picture RESİM");
    row("announcement list", "--db DOSYA");
    row("announcement remove", "NUMARA");
    row("document add", "--description AÇIKLAMA");
    row("document list", "--db DOSYA");
    row("document remove", "NUMARA");
    row("new-item add", "--code STOKKODU", "--price");
    row("new-item remove", "--code STOKKODU");
    row("new-item list", "--db DOSYA", "--code");
    row("campaign add", "--price FİYAT");
    row("campaign remove", "--code STOKKODU", "--price");
    row("campaign list", "--db DOSYA");
    row("deliver", "--quantity MİKTAR");
    row("collect", "--payment");
    // the administration console's administrators
    row("admin", "set-password");
    row("admin add", "--role ROL");
    row("admin set-password", "--password ŞİFRE", "--role");
    row("admin activate", "--name AD");
    row("admin deactivate", "--name AD");
    row("admin list", "--db DOSYA", "--name");
    // the ERP integration
    row("serve", "--import-dir KLASÖR");
    row("import", "--accept-rejects");
    row("export", "Alt komutlar:\n  ");
    row("export orders", "--format csv|json|xlsx");
    row("export requests", "--to KLASÖR");
    row("export mails", "--file-per-record");
    row("webhook", "Alt komutlar:\n  ");
    row("webhook set", "--secret-file DOSYA");
    row("webhook list", "--db DOSYA", "--url");
    row("webhook send", "--db DOSYA", "--url");
}

void TestAppServerCli::commandHelp()
{
    QFETCH(QStringList, command);
    QFETCH(QString, shows);
    QFETCH(QString, hides);
    // -h as well, and after other options: the help comes first
    for (const QStringList &help : {QStringList{"--help"}, QStringList{"--db", "x.sqlite", "-h"}}) {
        // For example "user add" with the second form runs: user add --db x.sqlite -h.
        const Run r = run(command + help);
        QCOMPARE(r.exitCode, 0);
        // Help must write nothing to standard error.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The usage line is the executable's name followed by all the command words, for example
        // "... user add".
        QVERIFY2(r.out.contains(QStringLiteral("Kullanım: kervo-appserver ") + command.join(u' ')),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains(shows), qPrintable(r.out));
        QVERIFY2(!r.out.contains(hides), qPrintable(r.out));
        // x.sqlite is relative to the test's working directory, so its absence shows that help
        // neither created nor opened a database.
        QVERIFY(!QFile::exists(QStringLiteral("x.sqlite")));
    }
}

void TestAppServerCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // No arguments at all.
    QTest::newRow("nothing") << QStringList{} << QStringLiteral("komut eksik");
    QTest::newRow("unknown command") << QStringList{"start"} << QStringLiteral("bilinmeyen komut");
    // --demo without the required --db.
    QTest::newRow("init without db") << QStringList{"init", "--demo"} << QStringLiteral("--db");
    QTest::newRow("unknown option") << QStringList{"init", "--db", "x.sqlite", "--hizli"}
                                    << QStringLiteral("bilinmeyen seçenek: --hizli");
    // --db is the last argument, with no value after it.
    QTest::newRow("value missing")
        << QStringList{"serve", "--db"} << QStringLiteral("--db için değer eksik");
    QTest::newRow("port not a number")
        << QStringList{"serve", "--db", "x.sqlite", "--port", "dokuz"} << QStringLiteral("--port");
    // 0 workers is below the allowed range.
    QTest::newRow("workers out of range")
        << QStringList{"serve", "--db", "x.sqlite", "--workers", "0"}
        << QStringLiteral("--workers");
    // 70000 is above the largest port number, 65535.
    QTest::newRow("port out of range")
        << QStringList{"serve", "--db", "x.sqlite", "--port", "70000"} << QStringLiteral("--port");
    QTest::newRow("release not a number")
        << QStringList{"set", "--db", "x.sqlite", "--release", "yirmi"}
        << QStringLiteral("--release");
    // A release number of 0 is refused, just like a non-number.
    QTest::newRow("release zero") << QStringList{"set", "--db", "x.sqlite", "--release", "0"}
                                  << QStringLiteral("--release");
    // set needs at least one of the two settings.
    QTest::newRow("set without a setting")
        << QStringList{"set", "--db", "x.sqlite"} << QStringLiteral("--release ya da --company");
    QTest::newRow("register without user")
        << QStringList{"register", "--db", "x.sqlite", "--computer-id", "WD-1"}
        << QStringLiteral("--user gerekli");
    // A path given without --db counts as a positional argument, which set does not take.
    QTest::newRow("stray argument")
        << QStringList{"set", "x.sqlite"} << QStringLiteral("beklenmeyen argüman");
    QTest::newRow("methods with an option")
        << QStringList{"methods", "--db", "x.sqlite"} << QStringLiteral("bilinmeyen seçenek: --db");
    // A flag given with "=value" is refused.
    QTest::newRow("flag with value")
        << QStringList{"init", "--db", "x.sqlite", "--demo=1"} << QStringLiteral("değer almaz");
    // A repeated option is refused even though both values are valid.
    QTest::newRow("option twice") << QStringList{"init", "--db", "x.sqlite", "--db", "y.sqlite"}
                                  << QStringLiteral("init: --db birden fazla verildi");
    // "--db=" with an empty value counts as missing.
    QTest::newRow("required option empty")
        << QStringList{"register", "--db=", "--computer-id", "WD-1", "--user", "BAYI"}
        << QStringLiteral("register: --db gerekli");
    // The message lists the sub-commands, starting with add and set-password.
    QTest::newRow("sub-command missing")
        << QStringList{"user"} << QStringLiteral("user: alt komut eksik (add, set-password");
    QTest::newRow("unknown sub-command")
        << QStringList{"news", "publish"} << QStringLiteral("news: bilinmeyen alt komut: publish");
    // --name belongs to other user sub-commands, not to list. The "\n" at the end checks that the
    // option name is reported whole.
    QTest::newRow("option of another sub-command")
        << QStringList{"user", "list", "--db", "x.sqlite", "--name", "BAYI"}
        << QStringLiteral("user list: bilinmeyen seçenek: --name\n");
    // Only the option's name is reported, without "=5"; the "\n" confirms that the value is cut
    // off.
    QTest::newRow("unknown option with a value")
        << QStringList{"audit", "--db", "x.sqlite", "--cari=5"}
        << QStringLiteral("audit: bilinmeyen seçenek: --cari\n");
    QTest::newRow("sub-command value missing")
        << QStringList{"campaign", "add", "--db", "x.sqlite", "--code"}
        << QStringLiteral("campaign add: --code için değer eksik");
    // The positional request number must be numeric.
    QTest::newRow("request number not a number")
        << QStringList{"requests", "accept", "bir", "--db", "x.sqlite"}
        << QStringLiteral("requests accept: istek numarası bir sayı olmalı: bir");
    QTest::newRow("record number missing") << QStringList{"banner", "remove", "--db", "x.sqlite"}
                                           << QStringLiteral("banner remove: numara gerekli");
    // remove takes exactly one record number; the second one is reported.
    QTest::newRow("two record numbers")
        << QStringList{"document", "remove", "3", "4", "--db", "x.sqlite"}
        << QStringLiteral("document remove: beklenmeyen argüman: 4");
    // smtp refuses a password on the command line in every case.
    QTest::newRow("password on the command line")
        << QStringList{"smtp", "--db", "x.sqlite", "--password", "Gizli"}
        << QStringLiteral("smtp: şifre komut satırında verilmez");
    // the ERP integration
    QTest::newRow("import without a kind")
        << QStringList{"import", "--db", "x.sqlite", "--file", "a.csv"}
        << QStringLiteral("import: TÜR gerekli");
    QTest::newRow("import of an unknown kind")
        << QStringList{"import", "fiyat", "--db", "x.sqlite", "--file", "a.csv"}
        << QStringLiteral("import: bilinmeyen tür: fiyat");
    QTest::newRow("import without a file") << QStringList{"import", "stock", "--db", "x.sqlite"}
                                           << QStringLiteral("import: --file gerekli");
    QTest::newRow("import with a wrong separator")
        << QStringList{"import", "stock", "--db", "x.sqlite", "--file", "a.csv", "--separator", "x"}
        << QStringLiteral("--separator");
    QTest::newRow("export in an unknown format")
        << QStringList{"export", "orders", "--db", "x.sqlite", "--to", ".", "--format", "pdf"}
        << QStringLiteral("--format csv, json ya da xlsx");
    QTest::newRow("webhook without an address")
        << QStringList{"webhook", "set", "--db", "x.sqlite"} << QStringLiteral("--url gerekli");
}

// Every usage error exits with 2, names its cause on standard error and points to --help. Refusals
// that happen after parsing use 1, as the other cases show.
void TestAppServerCli::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("--help")));
    // No argument error may create the database file.
    QVERIFY(!QFile::exists(QStringLiteral("x.sqlite")));
}

void TestAppServerCli::initRegisterSetAndServe()
{
    const QString db = initDemo(QStringLiteral("serve.sqlite"));
    QVERIFY(!db.isEmpty());
    // The new database is readable by the server's account alone.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The group and other read/write bits must all be clear: mode 0600 passes, while 0644 fails on
    // ReadGroup and ReadOther.
    QCOMPARE(QFileInfo(db).permissions() & others, QFileDevice::Permissions());

    // Demo data go only into an empty database.
    Run r = run({"init", "--db", db, "--demo"});
    // Exit code 1, not 2: the arguments are valid, but the database refuses the demo data.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("zaten veri var")), qPrintable(r.err));
    // Creating the schema again is harmless.
    QCOMPARE(run({"init", "--db", db}).exitCode, 0);

    // An unknown user name is refused with exit code 1.
    r = run({"register", "--db", db, "--computer-id", "WD-CLI-1", "--user", "KIMSE"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Kullanıcı bulunamadı: KIMSE")), qPrintable(r.err));
    // BAYI3 is a demo account; the command binds computer WD-CLI-1 to it and echoes the id.
    r = run({"register", "--db", db, "--computer-id", "WD-CLI-1", "--user", "BAYI3"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains(QStringLiteral("WD-CLI-1")));
    // This release number is checked later through Version in the sign-in replies.
    QCOMPARE(run({"set", "--db", db, "--release", "20"}).exitCode, 0);
    // A company name of more than one line or of nothing is refused and the old one stays.
    r = run({"set", "--db", db, "--company", "  GÜNEY OTO PARÇA A.Ş.  "});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Firma adı ayarlandı: GÜNEY OTO PARÇA A.Ş.\n")),
             qPrintable(r.out));
    // Each bad name comes together with a valid --release 21. The check below finds the release
    // still at 20, so a refused command changes no setting.
    for (const char *bad : {"   ", "GÜNEY\nOTO"}) {
        r = run({"set", "--db", db, "--company", bad, "--release", "21"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Firma adı")), qPrintable(r.err));
    }
    {
        // Reads the stored values straight from the file; the handle ends with the block, before
        // the server opens the same file.
        appserver::Database check(db.toStdString());
        QCOMPARE(appserver::companyName(check), QStringLiteral("GÜNEY OTO PARÇA A.Ş."));
        QCOMPARE(appserver::releaseNumber(check), 20);
    }

    QProcess server;
    const int port = startServer(server, db);
    // On failure, the server's standard error becomes the message.
    QVERIFY2(port > 0, server.readAllStandardError().constData());

    // Needs no credentials. The exact JSON text is compared, so key order and compact spacing
    // matter.
    nlohmann::ordered_json j = post(port, "EchoString", {"Merhaba"});
    QCOMPARE(j.dump(), std::string(R"({"result":["Merhaba"]})"));
    // The computer registered above, signing in with the demo password of BAYI3.
    j = post(port, "BuyukGetir", {"WD-CLI-1"}, "BAYI3:1234");
    QVERIFY(!j.is_null());
    auto record = wire::unmarshalAs<TSonucBilgisi>(j["result"][0]);
    QVERIFY(record && record->Varmi());
    QCOMPARE(record->ADI(), QStringLiteral("BAYI3"));
    // BAYI3's customer type in the demo data.
    QCOMPARE(record->MusteriTipi(), 3);
    QCOMPARE(record->Version(), 20);
    // An unregistered computer without credentials still gets a record, with Varmi false and the
    // current release number.
    j = post(port, "BuyukGetir", {"WD-CLI-2"});
    record = wire::unmarshalAs<TSonucBilgisi>(j["result"][0]);
    QVERIFY(record && !record->Varmi());
    QCOMPARE(record->Version(), 20);

    // A second server on the same port cannot bind and says so.
    r = run({"serve", "--db", db, "--port", QString::number(port)});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(QStringLiteral("dinlenemiyor")));

    // On Unix QProcess::terminate sends SIGTERM. The server must exit normally with code 0 and
    // mention the signal on standard output.
    server.terminate(); // SIGTERM
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    QVERIFY(QString::fromUtf8(server.readAllStandardOutput()).contains(QStringLiteral("SIGTERM")));
}

void TestAppServerCli::unusableDatabase_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("serve") << QStringLiteral("serve");
    QTest::newRow("register") << QStringLiteral("register");
    QTest::newRow("set") << QStringLiteral("set");
}

void TestAppServerCli::unusableDatabase()
{
    QFETCH(QString, command);
    // Each command gets the other options it needs, so only the database is at fault: register
    // needs a computer and a user, set needs a setting, serve needs nothing more.
    const QStringList extra = command == QLatin1String("register")
                                  ? QStringList{"--computer-id", "WD-1", "--user", "BAYI"}
                              : command == QLatin1String("set") ? QStringList{"--release", "20"}
                                                                : QStringList{};

    // A missing file is not created.
    const QString missing = m_dir.filePath(QStringLiteral("yok.sqlite"));
    // A path that does not exist gives exit code 1 and the message, and the file must still be
    // absent afterwards.
    Run r = run(QStringList{command, "--db", missing} + extra);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("veritabanı bulunamadı")), qPrintable(r.err));
    QVERIFY(!QFile::exists(missing));

    // A file that is no database.
    const QString text = m_dir.filePath(QStringLiteral("metin.sqlite"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x', which is not an SQLite file.
    f.write(QByteArray(4096, 'x'));
    f.close();
    r = run(QStringList{command, "--db", text} + extra);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("veritabanı açılamadı")), qPrintable(r.err));

    // A database of another program.
    const QString other = m_dir.filePath(QStringLiteral("baska-%1.sqlite").arg(command));
    {
        // A new SQLite file with one unrelated table; the block closes it before the command runs.
        // Its name includes the command, so each data row starts from a fresh file.
        appserver::Database foreign(other.toStdString());
        foreign.exec("CREATE TABLE notlar (METIN TEXT)");
    }
    r = run(QStringList{command, "--db", other} + extra);
    QCOMPARE(r.exitCode, 1);
    // The file opens, but the program's own tables are missing.
    QVERIFY2(r.err.contains(QStringLiteral("şeması yok")), qPrintable(r.err));
}

void TestAppServerCli::interruptStopsCleanly()
{
    // Schema only, without demo data: enough for methods that touch no tables.
    const QString db = m_dir.filePath(QStringLiteral("sigint.sqlite"));
    QCOMPARE(run({"init", "--db", db}).exitCode, 0);
    QProcess server;
    const int port = startServer(server, db);
    QVERIFY(port > 0);
    // Reverses by characters, not by bytes: "abç" gives "çba", with the two-byte UTF-8 ç kept
    // whole.
    QCOMPARE(post(port, "ReverseString", {"abç"}).dump(), std::string(R"({"result":["çba"]})"));
    ::kill(pid_t(server.processId()), SIGINT);
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    // SIGINT must end the server just as cleanly as SIGTERM does: a normal exit with code 0.
    QCOMPARE(server.exitCode(), 0);
    // The port is free again.
    httplib::Client client("127.0.0.1", port);
    // One second to connect; Get returns an empty result when nothing listens on the port.
    client.set_connection_timeout(1);
    QVERIFY(!client.Get("/"));
}

// One line per catalogue method in catalogue order: its number, its name, whether this server
// answers it and whether the client calls it.
void TestAppServerCli::methodsListsTheCatalogue()
{
    // methods needs no database and must write nothing to standard error.
    const Run r = run({"methods"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

    // Builds the same registry as the server, inside the test, to derive the expected lines.
    appserver::MethodRegistry registry;
    appserver::registerAllMethods(registry);
    QStringList expected;
    // One line per catalogue entry, in catalogue order: number, name, server flag, client flag and
    // access rule. simplified() collapses runs of spaces, so the output's column padding does not
    // matter.
    for (const MethodDef &def : methodCatalogue())
        expected << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(def.number)
                        .arg(QLatin1String(def.name))
                        .arg(registry.find(def.name) ? QStringLiteral("sunucuda var")
                                                     : QStringLiteral("sunucuda yok"))
                        .arg(def.calledByClient ? QStringLiteral("istemci çağırır")
                                                : QStringLiteral("istemci çağırmaz"))
                        .arg(appserver::accessRuleText(*registry.access(def.name)))
                        .simplified();
    // Empty lines, including the trailing one, are dropped, and each line is simplified the same
    // way as the expectation.
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.simplified();
    // Comparing the joined text checks the order and the count of lines as well as their content.
    QCOMPARE(lines.join(u'\n'), expected.join(u'\n'));

    // A few lines spelled out, so that the expectation above is not only the program's own view.
    QVERIFY(lines.contains(
        QStringLiteral("5 SepetVer sunucuda var istemci çağırır oturum; carino: cari")));
    QVERIFY(lines.contains(
        QStringLiteral("1 DSServerModuleCreate sunucuda yok istemci çağırmaz oturum")));
    QVERIFY(lines.contains(QStringLiteral("58 MobilStokara sunucuda var istemci çağırmaz oturum")));
    QVERIFY(lines.contains(QStringLiteral("37 FaturaGetir sunucuda var istemci çağırır oturum; "
                                          "carino: cari, idnosu: fatura")));
    QVERIFY(lines.contains(QStringLiteral("42 BakiyeFiyatDegistir sunucuda var istemci çağırır "
                                          "oturum; sepetsirano: sipariş satırı, siparissirano: "
                                          "sipariş satırı, fiyat değişikliği: satıcı tip 2, "
                                          "her değişiklik kaydedilir")));
    // An open method, with no session needed.
    QVERIFY(lines.contains(QStringLiteral("2 EchoString sunucuda var istemci çağırmaz açık")));
    // Open to a new computer, with the idsi parameter checked against the computer.
    QVERIFY(lines.contains(QStringLiteral("61 MailGonserCari sunucuda var istemci çağırır yeni "
                                          "bilgisayara açık; idsi: bilgisayar")));
}

// Accounts and account requests as the administrator keeps them: added, listed without a trace of
// a password, given a new password, deactivated and activated; a request of a new computer
// turned into an account that signs in with the password it asked for.
void TestAppServerCli::consoleAdministrators()
{
    const QString db = initDemo(QStringLiteral("administrators.sqlite"));
    QVERIFY(!db.isEmpty());
    // The password from standard input, so that the process list never shows it.
    Run r =
        run({"admin", "add", "--db", db, "--name", "ayse", "--role", "yönetici"}, "Gizli Şifre\n");
    // The first administrator is added with its password read from standard input.
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("ayse yöneticisi eklendi")), qPrintable(r.out));
    // admin add also accepts --password on the command line, unlike smtp.
    r = run(
        {"admin", "add", "--db", db, "--name", "mehmet", "--role", "icerik", "--password", "x1"});
    QCOMPARE(r.exitCode, 0);
    // The sub-command with its options, the expected exit code and a fragment of the message.
    struct Refused
    {
        QStringList args;
        int exitCode;
        const char *message;
    };
    // Refusals caused by the data (a name that already exists, an unknown administrator) exit with
    // 1. Bad values (an unknown role, an empty password) exit with 2.
    for (const Refused &bad :
         {Refused{{"add", "--name", "ayse", "--role", "içerik", "--password", "x"}, 1, "zaten var"},
          Refused{{"add", "--name", "ali", "--role", "müdür", "--password", "x"}, 2, "--role"},
          Refused{{"add", "--name", "ali", "--role", "içerik", "--password", ""}, 2, "boş"},
          Refused{{"set-password", "--name", "yok", "--password", "x"}, 1, "bulunamadı"},
          Refused{{"deactivate", "--name", "yok"}, 1, "bulunamadı"}}) {
        // Puts --db after the sub-command, for example {"add", "--name", ...} becomes: admin add
        // --db <db> --name ...
        r = run(QStringList{"admin"} + bad.args.mid(0, 1) + QStringList{"--db", db} +
                bad.args.mid(1));
        QCOMPARE(r.exitCode, bad.exitCode);
        QVERIFY2(r.err.contains(QString::fromUtf8(bad.message)), qPrintable(r.err));
    }
    // Deactivates the second administrator and gives the first a new password from standard input.
    r = run({"admin", "deactivate", "--db", db, "--name", "mehmet"});
    QCOMPARE(r.exitCode, 0);
    r = run({"admin", "set-password", "--db", db, "--name", "ayse"}, "Yeni Şifre\n");
    QCOMPARE(r.exitCode, 0);
    r = run({"admin", "list", "--db", db});
    QCOMPARE(r.exitCode, 0);
    // Columns are separated by two spaces. The second administrator was added with the role
    // spelled "icerik" and is listed as "içerik".
    QVERIFY2(r.out.contains(QStringLiteral("ayse  yönetici  aktif")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("mehmet  içerik  pasif")), qPrintable(r.out));
    // The listing must not reveal the password hash format.
    QVERIFY2(!r.out.contains(QStringLiteral("argon2")), qPrintable(r.out));

    appserver::Database database(db.toStdString());
    appserver::Statement st =
        database.prepare("SELECT SIFREOZETI FROM yoneticiler WHERE ADI = 'ayse'");
    QVERIFY(st.step());
    // Stored as an encoded Argon2id hash that verifies against the new password, so set-password
    // replaced the first one.
    QVERIFY(st.qstring(0).startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(appserver::verifyPassword(st.qstring(0), QStringLiteral("Yeni Şifre")));
    // What the commands changed is in the audit record, under the command line's name.
    QCOMPARE(*database.scalarInt("SELECT COUNT(*) FROM denetim WHERE KULLANICI = '(komut "
                                 "satırı)' AND ISLEM LIKE 'Yönetim: yönetici%'"),
             std::int64_t(4));
}

void TestAppServerCli::accountsAndRequests()
{
    const QString db = initDemo(QStringLiteral("accounts.sqlite"));
    QVERIFY(!db.isEmpty());
    // Kind 0 with customer 6, bound to computer WD-YENI, with its password given on the command
    // line.
    Run r = run({"user", "add", "--db", db, "--name", "YENIBAYI", "--kind", "0", "--customer", "6",
                 "--computer-id", "WD-YENI", "--mail", "yeni@oto.com.tr", "--password", "Gizli1"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("YENIBAYI hesabı eklendi")), qPrintable(r.out));
    // The options that cause the refusal, and a fragment of the message.
    struct Refused
    {
        QStringList args;
        const char *message;
    };
    // Each one exits with 1: a name that already exists, kind 1 without a salesperson number,
    // customer 999 that does not exist, kind 7 outside 0 to 4, and a computer already bound to a
    // demo account.
    for (const Refused &bad :
         {Refused{{"--name", "YENIBAYI", "--kind", "0", "--customer", "6"}, "zaten var"},
          Refused{{"--name", "S3", "--kind", "1", "--customer", "6"}, "satıcı numarası"},
          Refused{{"--name", "B9", "--kind", "0", "--customer", "999"}, "cari numarası"},
          Refused{{"--name", "B9", "--kind", "7", "--customer", "6"}, "0 ile 4"},
          Refused{{"--name", "B9", "--kind", "0", "--customer", "6", "--computer-id", "DEMO-BAYI"},
                  "başka bir hesaba kayıtlı"}}) {
        // A password is always added, so each refusal comes from the listed options alone.
        r = run(QStringList{"user", "add", "--db", db} + bad.args + QStringList{"--password", "x"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QString::fromUtf8(bad.message)), qPrintable(r.err));
    }
    r = run({"user", "add", "--db", db, "--name", "B9", "--kind", "0", "--customer", "6"}, "\n");
    // A lone newline on standard input gives an empty password, which is a usage error.
    QCOMPARE(r.exitCode, 2); // no password on standard input either

    r = run({"user", "list", "--db", db});
    QCOMPARE(r.exitCode, 0);
    // Customer 6 is shown as account code 120.01.0006, and kind 0 as "bayi".
    QVERIFY2(r.out.contains(QStringLiteral("YENIBAYI  bayi  aktif  cari 120.01.0006  "
                                           "yeni@oto.com.tr  bilgisayar WD-YENI")),
             qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("SATICI2  satıcı (fiyat değiştirir)  aktif")));
    // Neither the new password nor the demo password may appear in the listing.
    QVERIFY(!r.out.contains(QStringLiteral("Gizli1")) && !r.out.contains(QStringLiteral("1234")));
    QVERIFY(!r.out.contains(QStringLiteral("argon2")));

    QProcess server;
    const int port = startServer(server, db);
    QVERIFY(port > 0);
    // Correct credentials return the same name and password.
    QCOMPARE(signIn(port, "WD-YENI", "YENIBAYI:Gizli1"), QStringLiteral("YENIBAYI:Gizli1"));
    // The password differs only in letter case and is refused.
    QCOMPARE(signIn(port, "WD-YENI", "YENIBAYI:gizli1"), QStringLiteral("-"));

    // A new password from standard input.
    r = run({"user", "set-password", "--db", db, "--name", "yenibayi"}, "Yeni Şifre 2\n");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(signIn(port, "WD-YENI", "YENIBAYI:Gizli1"), QStringLiteral("-"));
    QCOMPARE(signIn(port, "WD-YENI", "YENIBAYI:Yeni Şifre 2"),
             QStringLiteral("YENIBAYI:Yeni Şifre 2"));
    // Deactivation blocks sign-in; activation restores it with the same password.
    QCOMPARE(run({"user", "deactivate", "--db", db, "--name", "YENIBAYI"}).exitCode, 0);
    QCOMPARE(signIn(port, "WD-YENI", "YENIBAYI:Yeni Şifre 2"), QStringLiteral("-"));
    QCOMPARE(run({"user", "activate", "--db", db, "--name", "YENIBAYI"}).exitCode, 0);
    QCOMPARE(signIn(port, "WD-YENI", "YENIBAYI:Yeni Şifre 2"),
             QStringLiteral("YENIBAYI:Yeni Şifre 2"));
    // An unknown account gives exit code 1.
    QCOMPARE(run({"user", "deactivate", "--db", db, "--name", "KIMSE"}).exitCode, 1);

    // A computer without an account asks for one.
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    params.push_back("WD-ISTEK");
    for (const char *field :
         {"B2B Yeni Kullanıcı İstek", "ISTEK OTO", "ADRES", "", "ÇANKAYA", "ANKARA", "0312", "",
          "VD", "123", "AYŞE", "ISTEKCI", "Parola 9", "istek@oto.com.tr", "AMBAR"})
        params.push_back(field);
    // The server accepts the request and answers 1.
    QCOMPARE(post(port, "MailGonserCari", params).dump(), std::string(R"({"result":[1]})"));
    // The request is listed as pending, with its account name, computer and firm.
    r = run({"requests", "--db", db});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("yeni hesap: ISTEKCI  bilgisayar WD-ISTEK  firma ISTEK "
                                           "OTO  bekliyor")),
             qPrintable(r.out));
    // The queued mail listing must not contain the requested password.
    QVERIFY(!run({"mails", "--db", db}).out.contains(QStringLiteral("Parola 9")));
    {
        appserver::Database d(db.toStdString());
        // No queued mail carries the password in SIFREOZETI or in its subject. value_or(-1) makes
        // a missing result fail the comparison.
        QCOMPARE(d.scalarInt("SELECT COUNT(*) FROM giden_mail WHERE instr(SIFREOZETI, 'Parola')"
                             " OR instr(KONU, 'Parola')")
                     .value_or(-1),
                 std::int64_t(0));
    }
    QCOMPARE(signIn(port, "WD-ISTEK", "ISTEKCI:Parola 9"), QStringLiteral("-")); // no account yet
    // Accepts request 1 as kind 3 for customer 7; from then on the requested password signs in.
    r = run({"requests", "accept", "1", "--db", db, "--kind", "3", "--customer", "7"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(signIn(port, "WD-ISTEK", "ISTEKCI:Parola 9"), QStringLiteral("ISTEKCI:Parola 9"));
    QVERIFY(run({"requests", "--db", db}).out.contains(QStringLiteral("kabul edildi")));
    // The same request cannot be accepted twice.
    r = run({"requests", "accept", "1", "--db", db, "--kind", "3", "--customer", "7"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("zaten kabul edildi")), qPrintable(r.err));
    // A request number that does not exist gives exit code 1.
    QCOMPARE(run({"requests", "accept", "9", "--db", db}).exitCode, 1);

    server.terminate();
    QVERIFY(server.waitForFinished(10000));
}

// serve --tls-cert --tls-key: both or neither, files that make a certificate and its key, then
// an https address.
void TestAppServerCli::serveWithTls()
{
    const QString db = m_dir.filePath(QStringLiteral("tls.sqlite"));
    QCOMPARE(run({"init", "--db", db}).exitCode, 0);
    // Writes a certificate and its key into m_dir.
    const TestCertificate cert = makeTestCertificate(m_dir.path(), QStringLiteral("cli"));
    // A certificate without a key is a usage error, so the exit code is 2.
    Run r = run({"serve", "--db", db, "--port", "0", "--tls-cert", cert.certificateFile});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("--tls-key gerekli")), qPrintable(r.err));
    // The files are swapped: the arguments are complete but unreadable as a certificate and key,
    // so the exit code is 1.
    r = run({"serve", "--db", db, "--port", "0", "--tls-cert", cert.keyFile, "--tls-key",
             cert.certificateFile});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("TLS sertifikası ya da anahtarı okunamadı")),
             qPrintable(r.err));

    QProcess server;
    // Started here rather than through startServer, because the printed address must carry the
    // https scheme.
    server.start(m_exe, {"serve", "--db", db, "--port", "0", "--tls-cert", cert.certificateFile,
                         "--tls-key", cert.keyFile});
    QVERIFY(server.waitForStarted(10000));
    QString out;
    // The same wait as in startServer: up to about 20 seconds for the first line.
    for (int i = 0; i < 100 && !out.contains(u'\n'); ++i) {
        server.waitForReadyRead(200);
        out += QString::fromUtf8(server.readAllStandardOutput());
    }
    const auto m = QRegularExpression(QStringLiteral("https://127\\.0\\.0\\.1:(\\d+)")).match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    httplib::Client client("https://127.0.0.1:" + m.captured(1).toStdString());
    // Trusts only the test certificate, with verification on, so the request succeeds only if the
    // server presents it.
    client.set_ca_cert_path(cert.certificateFile.toStdString());
    client.enable_server_certificate_verification(true);
    const auto res = client.Post("/datasnap/rest/TServerMethods1/EchoString",
                                 R"({"_parameters":["TLS"]})", "application/json");
    // Stopped before the checks, which return from the function as soon as one fails.
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QVERIFY(res);
    QCOMPARE(res->body, std::string(R"({"result":["TLS"]})"));
}

// A non-GUI main: the executable and HTTP need no widgets.
QTEST_GUILESS_MAIN(TestAppServerCli)
#include "tst_appservercli.moc"
