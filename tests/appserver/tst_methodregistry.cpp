// The registry of business methods and the arguments its handlers read: only methods of the
// catalogue, no handler replaced without saying so, arguments by the catalogue's parameter names;
// and the tables keyed by a method's name agree with the catalogue.
#include "calls/methodregistry.h"
#include "calls/methodtables.h"
#include "endpoint/httpendpoint.h"
#include "methods/methods.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "wire/sonucbilgisi.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

using namespace kervo;
using namespace kervo::appserver;

namespace {

// Returns a handler that ignores its arguments and answers with text.
MethodHandler answering(const std::string &text)
{
    return [text](const CallArgs &, CallResult &result, Database &) { result.value = text; };
}

// The message of the logic_error fn throws; empty when it throws none.
template<class F> QString logicError(F &&fn)
{
    // Only std::logic_error is caught; any other exception leaves the test.
    try {
        fn();
    } catch (const std::logic_error &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Copies of the server's tables that a case of brokenTablesAreNamed spoils.
struct OwnTables
{
    // Initialised from the server's own tables, so an unspoiled copy has no problems. handled
    // stays empty, and the check accepts that.
    std::vector<MethodDef> catalogue = methodCatalogue();
    AccessRuleTable access = accessRules();
    InputBoundTable bounds = inputBoundTable();
    std::vector<std::string> handled;
};

using Spoil = std::function<void(OwnTables &)>;

// Turns each line methodTableProblems reports into a QString so that QCOMPARE can show it.
QStringList problemsOf(const MethodTables &tables)
{
    QStringList lines;
    for (const std::string &p : methodTableProblems(tables))
        lines << QString::fromStdString(p);
    return lines;
}

} // namespace

// Lets a QTest data column hold a Spoil function.
Q_DECLARE_METATYPE(Spoil)

class TestMethodRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addTakesCatalogueMethodsOnly();
    void addRefusesASecondHandler();
    void replaceSwapsAHandler();
    void everyAreaRegistersCatalogueMethods();
    void parameterNamesAreUnique();
    void argumentsByName();
    void unknownArgumentName_data();
    void unknownArgumentName();
    void unknownArgumentNameOverTheWire();
    void everyTableFitsTheCatalogue();
    void brokenTablesAreNamed_data();
    void brokenTablesAreNamed();

private:
    // What the method's handler answers, "(yok)" without one.
    std::string answerOf(const MethodRegistry &registry, const char *method);

    // Holds the database file the handlers receive; the directory is removed with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

void TestMethodRegistry::initTestCase()
{
    m_db = std::make_unique<Database>(m_dir.filePath(QStringLiteral("r.sqlite")).toStdString());
}

std::string TestMethodRegistry::answerOf(const MethodRegistry &registry, const char *method)
{
    // A missing handler returns early, before findMethod is dereferenced below, since that
    // dereference needs a catalogue name.
    const MethodHandler *handler = registry.find(method);
    if (!handler)
        return "(yok)";
    // One argument is enough for the answering handlers, which read none.
    const nlohmann::ordered_json params = nlohmann::ordered_json::array({"x"});
    const CallArgs args(*findMethod(method), params);
    CallResult result;
    (*handler)(args, result, *m_db);
    return result.value.get<std::string>();
}

void TestMethodRegistry::addTakesCatalogueMethodsOnly()
{
    MethodRegistry registry;
    // The misspelt name must be refused, quoted in the message, and leave nothing registered.
    const QString message = logicError([&] { registry.add("EchoStrin", answering("a")); });
    QVERIFY2(message.contains(QStringLiteral("\"EchoStrin\"")), qPrintable(message));
    QCOMPARE(answerOf(registry, "EchoStrin"), std::string("(yok)"));
    // Names are the catalogue's as it writes them.
    QVERIFY(!logicError([&] { registry.add("echostring", answering("a")); }).isEmpty());
    // An empty message means add threw nothing.
    QCOMPARE(logicError([&] { registry.add("EchoString", answering("a")); }), QString());
    QCOMPARE(answerOf(registry, "EchoString"), std::string("a"));
}

void TestMethodRegistry::addRefusesASecondHandler()
{
    MethodRegistry registry;
    registry.add("EchoString", answering("ilk"));
    // The second add throws, and its message points to replace as the way to swap a handler.
    const QString message = logicError([&] { registry.add("EchoString", answering("ikinci")); });
    QVERIFY2(message.contains(QStringLiteral("EchoString")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("replace")), qPrintable(message));
    QCOMPARE(answerOf(registry, "EchoString"), std::string("ilk"));
}

void TestMethodRegistry::replaceSwapsAHandler()
{
    MethodRegistry registry;
    // Nothing to replace yet, and no such method at all.
    QVERIFY(!logicError([&] { registry.replace("EchoString", answering("b")); }).isEmpty());
    QVERIFY(!logicError([&] { registry.replace("EchoStrin", answering("b")); }).isEmpty());
    QCOMPARE(answerOf(registry, "EchoString"), std::string("(yok)"));

    registry.add("EchoString", answering("a"));
    // A copy of the handler is captured, so the wrapper keeps calling the first one after the
    // registry's entry is overwritten. "a" plus "+" gives "a+".
    const MethodHandler original = *registry.find("EchoString");
    registry.replace("EchoString",
                     [original](const CallArgs &args, CallResult &result, Database &db) {
                         original(args, result, db);
                         result.value = result.value.get<std::string>() + "+";
                     });
    QCOMPARE(answerOf(registry, "EchoString"), std::string("a+"));
}

void TestMethodRegistry::everyAreaRegistersCatalogueMethods()
{
    MethodRegistry registry;
    // Throws on a name outside the catalogue or on a method registered twice.
    registerAllMethods(registry);
    // Methods of different areas are found, while DSServerModuleCreate has no handler.
    QVERIFY(registry.find("SiparisKaydet"));
    QVERIFY(registry.find("MobilStokara"));
    QVERIFY(!registry.find("DSServerModuleCreate"));
}

// A name says which parameter it is only when no method has two of it.
void TestMethodRegistry::parameterNamesAreUnique()
{
    for (const MethodDef &def : methodCatalogue()) {
        QSet<QByteArray> names;
        for (const ParamDef &p : def.params)
            names.insert(QByteArray(p.name));
        // A duplicate name makes the set smaller than the list. The method's name is the failure
        // message.
        QVERIFY2(names.size() == qsizetype(def.params.size()), def.name);
    }
}

void TestMethodRegistry::argumentsByName()
{
    TSonucBilgisi session;
    session.SetSirano(7);
    // The values follow SepetEkle's catalogue order. Index 0 is the marshalled session, whose
    // Sirano is 7.
    const nlohmann::ordered_json params = nlohmann::ordered_json::array(
        {wire::marshal(&session), 12, 1001, "BRK-1", "FREN BALATASI", 2.5, 18, 99.9, 10, 7, 0});
    const CallArgs args(*findMethod("SepetEkle"), params);
    QCOMPARE(args.int32("carino"), 12);
    QCOMPARE(args.int32("stokno"), 1001);
    QCOMPARE(args.string("barkod"), QStringLiteral("BRK-1"));
    QCOMPARE(args.string("stokadi"), QStringLiteral("FREN BALATASI"));
    QCOMPARE(args.number("miktar"), 2.5);
    QCOMPARE(args.number("fiyat"), 99.9);
    QCOMPARE(args.int32("k"), 0);
    QCOMPARE(args.object<TSonucBilgisi>("bilgim")->Sirano(), 7);
    // raw gives the JSON value untouched.
    QCOMPARE(args.raw("kdv").dump(), std::string("18"));
    // Ordinal 9 counts from 0: session, 12, 1001, "BRK-1", "FREN BALATASI", 2.5, 18, 99.9, 10,
    // then 7.
    QCOMPARE(args.raw(9).dump(), std::string("7")); // by ordinal, for code that reads them all

    // Nulls in place of an object and of a text read as a null pointer and an empty QString, not
    // as errors.
    const nlohmann::ordered_json search = nlohmann::ordered_json::array({nullptr, nullptr});
    const CallArgs nulls(*findMethod("StokAraKervo"), search);
    QVERIFY(!nulls.object<TSonucBilgisi>("bilgi"));
    QCOMPARE(nulls.string("kod"), QString());
}

void TestMethodRegistry::unknownArgumentName_data()
{
    QTest::addColumn<QString>("name");
    // Lookup is case-sensitive: CARINO is not carino.
    QTest::newRow("other case") << QStringLiteral("CARINO");
    QTest::newRow("no such parameter") << QStringLiteral("musteri");
    QTest::newRow("empty") << QString();
}

// Asking for a parameter the method does not have is a mistake in the handler: it throws at once,
// naming the method, the name asked for and the names there are.
void TestMethodRegistry::unknownArgumentName()
{
    QFETCH(QString, name);
    const nlohmann::ordered_json params = nlohmann::ordered_json::array({7});
    // SepetVer is given one value. Its parameters include carino, which every message must list.
    const CallArgs args(*findMethod("SepetVer"), params);
    const std::string wanted = name.toStdString();
    // Every accessor, typed or raw, checks the name the same way.
    for (const QString &message :
         {logicError([&] { args.int32(wanted); }), logicError([&] { args.number(wanted); }),
          logicError([&] { args.string(wanted); }), logicError([&] { args.boolean(wanted); }),
          logicError([&] { args.raw(wanted); }),
          logicError([&] { args.object<TSonucBilgisi>(wanted); })}) {
        QVERIFY2(message.contains(QStringLiteral("SepetVer")), qPrintable(message));
        QVERIFY2(message.contains(u'"' + name + u'"'), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("carino")), qPrintable(message));
    }
}

// Over the wire the mistake is a failed call (500) whose message says what went wrong.
void TestMethodRegistry::unknownArgumentNameOverTheWire()
{
    const std::string path = m_dir.filePath(QStringLiteral("wire.sqlite")).toStdString();
    {
        // Scoped so this connection closes before the endpoint opens the same file.
        Database db(path);
        createSchema(db);
    }
    MethodRegistry registry;
    // The handler asks for "Deger", which is not a parameter of EchoString.
    registry.add("EchoString", [](const CallArgs &args, CallResult &result, Database &) {
        result.value = args.string("Deger").toStdString();
    });
    HttpEndpoint endpoint(path, registry);
    endpoint.setLogging(false);
    // Port 0 lets the system pick a free port, which port() reads back.
    QVERIFY(endpoint.start("127.0.0.1", 0));
    httplib::Client client("127.0.0.1", endpoint.port());
    const auto res = client.Post("/datasnap/rest/TServerMethods1/EchoString",
                                 R"({"_parameters":["Merhaba"]})", "application/json");
    QVERIFY(res);
    // The logic error comes back as a 500 answer with an "error" field in its JSON body.
    QCOMPARE(res->status, 500);
    const auto body = nlohmann::ordered_json::parse(res->body);
    const QString error = QString::fromStdString(body.value("error", std::string()));
    QVERIFY2(error.contains(QStringLiteral("\"Deger\"")), qPrintable(error));
    // The message also lists Value among the method's own parameter names.
    QVERIFY2(error.contains(QStringLiteral("Value")), qPrintable(error));
    endpoint.stop();
}

// A method's facts stand in tables keyed by its name: the catalogue, who may call it, the bounds
// of its input and its handler. Each catalogue method is in every table but the handlers', and
// nothing is in a table that the catalogue does not have.
void TestMethodRegistry::everyTableFitsTheCatalogue()
{
    MethodRegistry registry;
    registerAllMethods(registry);
    // registry.handled() gives the names that have a handler.
    const QStringList problems =
        problemsOf({methodCatalogue(), accessRules(), inputBoundTable(), registry.handled()});
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestMethodRegistry::brokenTablesAreNamed_data()
{
    // Each row spoils one table of a fresh copy and lists the exact problem lines expected.
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<QStringList>("problems");
    // Catalogue lines not marked ours must come before those marked ours. Clearing the flag on the
    // last line, KrediDurumuVer, puts one after them.
    QTest::newRow("a described method after ours")
        << Spoil([](OwnTables &t) { t.catalogue.back().ours = false; })
        << QStringList{"KrediDurumuVer: bizim yöntemlerimizden sonra duruyor"};
    QTest::newRow("no access rule") << Spoil([](OwnTables &t) { t.access.erase("SepetVer"); })
                                    << QStringList{"SepetVer: erişim kuralı yok"};
    QTest::newRow("no line of input bounds")
        << Spoil([](OwnTables &t) { t.bounds.erase("CariDurumVer"); })
        << QStringList{"CariDurumVer: girdi sınırları satırı yok"};
    // A handler outside the catalogue is reported. Catalogue methods without a handler are not.
    QTest::newRow("handler outside the catalogue") << Spoil([](OwnTables &t) {
        t.handled = {"SepetVer", "SepetVerr"};
    }) << QStringList{"SepetVerr: işleyicisi var ama katalogda yok"};
    QTest::newRow("access rule outside the catalogue")
        << Spoil([](OwnTables &t) { t.access.emplace("EchoStrin", AccessRule{}); })
        << QStringList{"EchoStrin: erişim kuralı var ama katalogda yok"};
    QTest::newRow("input bounds outside the catalogue")
        << Spoil([](OwnTables &t) { t.bounds.emplace("Tunamirr", std::vector<InputBound>{}); })
        << QStringList{"Tunamirr: girdi sınırları var ama katalogda yok"};
    // An access rule names the parameter it reads; cari is not a parameter of SepetVer.
    QTest::newRow("access rule on a parameter the method lacks") << Spoil([](OwnTables &t) {
        t.access["SepetVer"].params = {{"cari", Names::Customer}};
    }) << QStringList{"SepetVer: erişim kuralının parametresi cari yöntemin girdisi değil"};
    // StokAra's carino is a string, but this rule reads it as an integer.
    QTest::newRow("access rule reading a text as a number")
        << Spoil([](OwnTables &t) {
               t.access["StokAra"].params = {{"carino", Names::Customer}};
           })
        << QStringList{
               "StokAra: erişim kuralı carino parametresini tamsayı olarak okuyor, o string"};
    // A bound with four values is a text bound and one with three is a number bound, as the
    // expected messages show. ss is not an input of KervodeAra.
    QTest::newRow("bound on a parameter the method lacks") << Spoil([](OwnTables &t) {
        t.bounds["KervodeAra"] = {InputBound{"ss", 0, 0, 200}};
    }) << QStringList{"KervodeAra: girdi sınırının parametresi ss yöntemin girdisi değil"};
    // size is a parameter of BelgeIndir but not an input, so a bound on it is reported like an
    // unknown name.
    QTest::newRow("bound on an out-parameter") << Spoil([](OwnTables &t) {
        t.bounds["BelgeIndir"] = {InputBound{"size", 0, 10}};
    }) << QStringList{"BelgeIndir: girdi sınırının parametresi size yöntemin girdisi değil"};
    QTest::newRow("text bound on a number") << Spoil([](OwnTables &t) {
        t.bounds["SepetVer"] = {InputBound{"carino", 0, 0, 20}};
    }) << QStringList{"SepetVer: metin sınırı carino parametresine uymuyor, o int32"};
    QTest::newRow("number bound on a text") << Spoil([](OwnTables &t) {
        t.bounds["KervodeAra"] = {InputBound{"s", 0, 10}};
    }) << QStringList{"KervodeAra: sayı sınırı s parametresine uymuyor, o string"};
    QTest::newRow("catalogue lines out of place")
        << Spoil([](OwnTables &t) { std::swap(t.catalogue[1], t.catalogue[2]); })
        << QStringList{"EchoString: katalogun 3. satırında 2 numarasıyla duruyor",
                       "ReverseString: katalogun 2. satırında 3 numarasıyla duruyor"};
}

// The check of everyTableFitsTheCatalogue finds each kind of misfit, and only that one.
void TestMethodRegistry::brokenTablesAreNamed()
{
    QFETCH(Spoil, spoil);
    QFETCH(QStringList, problems);
    // Unspoiled copies must give no problems, so each row's lines come from its spoil alone.
    OwnTables tables;
    QCOMPARE(problemsOf({tables.catalogue, tables.access, tables.bounds, tables.handled}),
             QStringList());
    spoil(tables);
    QCOMPARE(problemsOf({tables.catalogue, tables.access, tables.bounds, tables.handled}),
             problems);
}

QTEST_GUILESS_MAIN(TestMethodRegistry)
#include "tst_methodregistry.moc"
