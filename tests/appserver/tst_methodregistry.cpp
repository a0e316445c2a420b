// The registry of business methods: only methods of the catalogue, and no handler replaced
// without saying so.
#include "database.h"
#include "methodregistry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kervo;
using namespace kervo::appserver;

namespace {

MethodHandler answering(const std::string &text)
{
    return [text](const CallArgs &, CallResult &result, Database &) { result.value = text; };
}

// The message of the logic_error fn throws; empty when it throws none.
template<class F> QString logicError(F &&fn)
{
    try {
        fn();
    } catch (const std::logic_error &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TestMethodRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addTakesCatalogueMethodsOnly();
    void addRefusesASecondHandler();
    void replaceSwapsAHandler();
    void everyAreaRegistersCatalogueMethods();

private:
    // What the method's handler answers, "(yok)" without one.
    std::string answerOf(const MethodRegistry &registry, const char *method);

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

void TestMethodRegistry::initTestCase()
{
    m_db = std::make_unique<Database>(m_dir.filePath(QStringLiteral("r.sqlite")).toStdString());
}

std::string TestMethodRegistry::answerOf(const MethodRegistry &registry, const char *method)
{
    const MethodHandler *handler = registry.find(method);
    if (!handler)
        return "(yok)";
    const nlohmann::ordered_json params = nlohmann::ordered_json::array({"x"});
    const CallArgs args(*findMethod(method), params);
    CallResult result;
    (*handler)(args, result, *m_db);
    return result.value.get<std::string>();
}

void TestMethodRegistry::addTakesCatalogueMethodsOnly()
{
    MethodRegistry registry;
    const QString message = logicError([&] { registry.add("EchoStrin", answering("a")); });
    QVERIFY2(message.contains(QStringLiteral("\"EchoStrin\"")), qPrintable(message));
    QCOMPARE(answerOf(registry, "EchoStrin"), std::string("(yok)"));
    // Names are the catalogue's as it writes them.
    QVERIFY(!logicError([&] { registry.add("echostring", answering("a")); }).isEmpty());
    QCOMPARE(logicError([&] { registry.add("EchoString", answering("a")); }), QString());
    QCOMPARE(answerOf(registry, "EchoString"), std::string("a"));
}

void TestMethodRegistry::addRefusesASecondHandler()
{
    MethodRegistry registry;
    registry.add("EchoString", answering("ilk"));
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
    QVERIFY(registry.find("SiparisKaydet"));
    QVERIFY(registry.find("MobilStokara"));
    QVERIFY(!registry.find("DSServerModuleCreate"));
}

QTEST_GUILESS_MAIN(TestMethodRegistry)
#include "tst_methodregistry.moc"
