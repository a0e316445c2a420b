/*
 * Checks the wire form of the transfer objects. Each class is created from its type name and
 * filled with distinct values through fieldsToJson and fieldsFromJson. It is then marshalled to a
 * {type, id, fields} value, sent through dump and parse, and unmarshalled into a new object whose
 * fields must match. The list classes (FOwnsObjects, FCount, FItems) and the FEkranlar array
 * holder are checked the same way, including the ids given to nested objects. Further tests cover
 * defaults kept for absent fields, Kopyala replacing every field, the WireError thrown for each
 * wrongly shaped input, and the order of members in the dumped text.
 */
#include "wire/acilisekran.h"
#include "wire/acilisekranlar.h"
#include "wire/acilisekranlariki.h"
#include "wire/mobilcaribilgisi.h"
#include "wire/mobilsepet.h"
#include "wire/mobilsepetler.h"
#include "wire/mobilstok.h"
#include "wire/mobilstoklar.h"
#include "wire/siparisdipayrinti.h"
#include "wire/sonucbilgisi.h"
#include "wire/tussonuclari.h"

#include <QTest>
#include <nlohmann/json.hpp>

using namespace kervo;
using json = nlohmann::ordered_json;

// Compares two JSON values and shows both texts when they differ.
#define COMPARE_JSON(actual, expected)                                                             \
    do {                                                                                           \
        const json a_ = (actual);                                                                  \
        const json e_ = (expected);                                                                \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));    \
    } while (false)

// Every field set to a value that differs from its default and from every other field, chosen
// by the field's JSON kind.
static json distinctFields(const json &defaults)
{
    // The result is built by walking defaults in order, so its keys come out in the same order as
    // fieldsToJson wrote them.
    json filled = json::object();
    int i = 0;
    // i is the field's position and makes each value its own. For the third field (i = 2), an
    // integer becomes 1002, a float 2.25 and a string "değer 2 …". Booleans are negated, and any
    // other kind (null, array, object) is copied unchanged.
    for (auto it = defaults.begin(); it != defaults.end(); ++it, ++i) {
        const json &v = it.value();
        // The string also carries Turkish letters, a quote, a backslash and a newline, so UTF-8
        // handling and escaping both go through dump and parse.
        if (v.is_string())
            filled[it.key()] = "değer " + std::to_string(i) + " ÇĞİÖŞÜ çğıöşü \"\\\n";
        else if (v.is_boolean())
            filled[it.key()] = !v.get<bool>();
        else if (v.is_number_integer())
            filled[it.key()] = 1000 + i;
        else if (v.is_number_float())
            filled[it.key()] = 0.25 + i;
        else
            filled[it.key()] = v;
    }
    return filled;
}

// Dumps to text and parses it back, so a test sees only what survives the textual form, not the
// in-memory json.
static json throughText(const json &value)
{
    return json::parse(value.dump());
}

class TestTransferObjects : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void listsRoundTrip();
    void screensArrayRoundTrip();
    void absentFieldsKeepDefaults();
    void kopyalaOverwrites();
    void wrongShapeIsWireError_data();
    void wrongShapeIsWireError();
    void fieldsTravelInClassOrder();
};

// Each row pairs a qualified type name with the number of fields its fieldsToJson reports. Adding
// or removing a member changes that count and fails the row.
void TestTransferObjects::roundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("fieldCount");
    QTest::newRow("TSonucBilgisi") << "baglantiu.TSonucBilgisi" << 20;
    QTest::newRow("TSiparisDipAyrinti") << "baglantiu.TSiparisDipAyrinti" << 8;
    QTest::newRow("TTusSonuclari") << "baglantiu.TTusSonuclari" << 6;
    QTest::newRow("TMobilCariBilgisi") << "mobilstokunit.TMobilCariBilgisi" << 30;
    QTest::newRow("TAcilisEkran") << "mobilstokunit.TAcilisEkran" << 4;
    QTest::newRow("TMobilStok") << "mobilstokunit.TMobilStok" << 35;
    QTest::newRow("TMobilSepet") << "mobilstokunit.TMobilSepet" << 53;
}

// Every field is written, survives the text form and comes back into a new object of the class
// the JSON names; clone keeps every field as well.
void TestTransferObjects::roundTrip()
{
    QFETCH(QString, type);
    QFETCH(int, fieldCount);
    // Every listed name must produce an object; the QVERIFY below stops the row if the factory
    // gives nothing.
    std::unique_ptr<TransferObject> original = wire::createByTypeName(type.toStdString());
    QVERIFY(original);
    const json defaults = original->fieldsToJson();
    QCOMPARE(int(defaults.size()), fieldCount);
    const json filled = distinctFields(defaults);
    // Every key is set, so any field that fieldsFromJson ignores keeps its default and shows up as
    // a mismatch in the comparisons below.
    original->fieldsFromJson(filled);

    // The root object is the first one written, so its id is 1.
    const json value = throughText(wire::marshal(original.get()));
    QCOMPARE(QString::fromStdString(value["type"].get<std::string>()), type);
    QCOMPARE(value["id"].get<int>(), 1);
    COMPARE_JSON(value["fields"], filled);

    // The class is chosen from value["type"] alone, and the check on typeName confirms it.
    std::unique_ptr<TransferObject> back = wire::unmarshal(value);
    QVERIFY(back);
    QCOMPARE(QString::fromStdString(back->typeName()), type);
    COMPARE_JSON(back->fieldsToJson(), filled);
    COMPARE_JSON(back->clone()->fieldsToJson(), filled);
}

void TestTransferObjects::listsRoundTrip()
{
    // Three screens are added with SiraNo 1 to 3. The list itself takes id 1, so the items are
    // written with ids 2, 3 and 4.
    TAcilisEkranlar screens;
    for (int i = 1; i <= 3; ++i) {
        auto e = std::make_unique<TAcilisEkran>();
        e->SetSiraNo(i);
        e->SetBaslik(QStringLiteral("Kampanya %1 ğüş").arg(i));
        e->SetResim(QStringLiteral("0A1B"));
        screens.Add(std::move(e));
    }
    const json value = throughText(wire::marshal(&screens));
    COMPARE_JSON(value["type"], "mobilstokunit.TAcilisEkranlar");
    COMPARE_JSON(value["id"], 1);
    COMPARE_JSON(value["fields"]["FOwnsObjects"], true);
    COMPARE_JSON(value["fields"]["FCount"], 3);
    // Ids number the objects of one value in the order they are written.
    for (int i = 0; i < 3; ++i)
        COMPARE_JSON(value["fields"]["FItems"][size_t(i)]["id"], i + 2);

    // unmarshalAs returns the object already typed as the list class, so Count and Items can be
    // called directly.
    auto back = wire::unmarshalAs<TAcilisEkranlar>(value);
    QVERIFY(back);
    QCOMPARE(back->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(back->Items(i)->SiraNo(), i + 1);
        QCOMPARE(back->Items(i)->Baslik(), QStringLiteral("Kampanya %1 ğüş").arg(i + 1));
    }

    TMobilStoklar stocks;
    auto s = std::make_unique<TMobilStok>();
    s->SetStokNo(77);
    s->SetBirim(QStringLiteral("KUTU"));
    stocks.Add(std::move(s));
    // The second stock is left at its defaults, so it must come back with the class's default unit
    // "ADET".
    stocks.Add(std::make_unique<TMobilStok>());
    auto stocksBack = wire::unmarshalAs<TMobilStoklar>(throughText(wire::marshal(&stocks)));
    QCOMPARE(stocksBack->Count(), 2);
    QCOMPARE(stocksBack->Items(0)->StokNo(), 77);
    QCOMPARE(stocksBack->Items(0)->Birim(), QStringLiteral("KUTU"));
    QCOMPARE(stocksBack->Items(1)->Birim(), QStringLiteral("ADET"));

    TMobilSepetler lines;
    auto line = std::make_unique<TMobilSepet>();
    line->SetSIRANO(5);
    // 1234.5 is exactly representable as a double, so the exact QCOMPARE after the text round trip
    // is sound.
    line->SetTUTAR(1234.5);
    lines.Add(std::move(line));
    auto linesBack = wire::unmarshalAs<TMobilSepetler>(throughText(wire::marshal(&lines)));
    QCOMPARE(linesBack->Count(), 1);
    QCOMPARE(linesBack->Items(0)->SIRANO(), 5);
    QCOMPARE(linesBack->Items(0)->TUTAR(), 1234.5);

    // An empty list is still a list with FCount 0.
    TMobilSepetler empty;
    // This value is not passed through text; the empty list is unmarshalled straight from the
    // json.
    const json emptyValue = wire::marshal(&empty);
    COMPARE_JSON(emptyValue["fields"]["FCount"], 0);
    QCOMPARE(wire::unmarshalAs<TMobilSepetler>(emptyValue)->Count(), 0);
}

void TestTransferObjects::screensArrayRoundTrip()
{
    // FEkranlar is written as a plain JSON array of nested objects, not a list class with FCount.
    // The holder takes id 1 and its two screens take 2 and 3, hence [1]["id"] == 3.
    TAcilisEkranlariki holder;
    std::vector<std::unique_ptr<TAcilisEkran>> list;
    for (int i = 0; i < 2; ++i) {
        auto e = std::make_unique<TAcilisEkran>();
        e->SetSiraNo(10 + i);
        e->SetArama(QStringLiteral("FREN BALATASI"));
        list.push_back(std::move(e));
    }
    // The vector is moved in, so the holder owns the screens from here on.
    holder.SetEkranlar(std::move(list));
    const json value = throughText(wire::marshal(&holder));
    QVERIFY(value["fields"]["FEkranlar"].is_array());
    QCOMPARE(value["fields"]["FEkranlar"].size(), size_t(2));
    COMPARE_JSON(value["fields"]["FEkranlar"][1]["id"], 3);

    auto back = wire::unmarshalAs<TAcilisEkranlariki>(value);
    QCOMPARE(back->Ekranlar().size(), size_t(2));
    QCOMPARE(back->Ekranlar()[1]->SiraNo(), 11);
    QCOMPARE(back->Ekranlar()[0]->Arama(), QStringLiteral("FREN BALATASI"));
    // clone must deep-copy the array elements as well; the comparison covers their fields.
    auto copy = back->clone();
    COMPARE_JSON(copy->fieldsToJson(), back->fieldsToJson());
}

void TestTransferObjects::absentFieldsKeepDefaults()
{
    // FBilinmeyen is a key the class does not have. The unmarshal must skip it without a WireError
    // and keep the known fields.
    const json record = {{"type", "baglantiu.TSonucBilgisi"},
                         {"id", 1},
                         {"fields", {{"FCARINO", 4711}, {"FADI", "AHMET"}, {"FBilinmeyen", 3}}}};
    auto s = wire::unmarshalAs<TSonucBilgisi>(record);
    QCOMPARE(s->CARINO(), 4711);
    QCOMPARE(s->ADI(), QStringLiteral("AHMET"));
    // MusteriTipi and Version are absent from the record and keep their default of 1, not zero.
    QCOMPARE(s->MusteriTipi(), 1);
    QCOMPARE(s->Version(), 1);

    const json stock = {
        {"type", "mobilstokunit.TMobilStok"}, {"id", 1}, {"fields", {{"FStokNo", 9}}}};
    auto m = wire::unmarshalAs<TMobilStok>(stock);
    QCOMPARE(m->StokNo(), 9);
    // Absent FBirim and FKDV fall back to "ADET" and 18.0.
    QCOMPARE(m->Birim(), QStringLiteral("ADET"));
    QCOMPARE(m->KDV(), 18.0);

    // No "fields" at all: an object with its defaults.
    auto bare = wire::unmarshalAs<TSonucBilgisi>(json{{"type", "baglantiu.TSonucBilgisi"}});
    QCOMPARE(bare->MusteriTipi(), 1);
    // A null json yields an empty pointer rather than a throw; an array root does throw (see the
    // "not an object" row).
    QVERIFY(!wire::unmarshal(json(nullptr)));
}

// The receiver is first filled with distinct values, then overwritten from a default source. Every
// field must then equal the source's, which shows that Kopyala copies empty strings, zeros and
// false as well.
template<class T> static void checkKopyalaOverwrites()
{
    T receiver;
    receiver.fieldsFromJson(distinctFields(receiver.fieldsToJson()));
    T source; // empty strings, zeros and the class's defaults
    const json expected = source.fieldsToJson();
    receiver.Kopyala(source);
    COMPARE_JSON(receiver.fieldsToJson(), expected);
    // The two stay separate objects.
    source.fieldsFromJson(distinctFields(source.fieldsToJson()));
    COMPARE_JSON(receiver.fieldsToJson(), expected);
}

void TestTransferObjects::kopyalaOverwrites()
{
    checkKopyalaOverwrites<TSonucBilgisi>();
    checkKopyalaOverwrites<TSiparisDipAyrinti>();
    checkKopyalaOverwrites<TTusSonuclari>();
    checkKopyalaOverwrites<TMobilCariBilgisi>();
    checkKopyalaOverwrites<TMobilStok>();
    checkKopyalaOverwrites<TMobilSepet>();
}

void TestTransferObjects::wrongShapeIsWireError_data()
{
    QTest::addColumn<QString>("text");
    // %1 is replaced by each row's fields object, and the rest of the record is valid. Only the
    // named field is wrong, so that field alone must cause the error.
    const QString s = QStringLiteral(R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":%1})");
    QTest::newRow("string for int32") << s.arg(R"({"FCARINO":"12"})");
    // 4294967296 does not fit in 32 bits.
    QTest::newRow("int32 out of range") << s.arg(R"({"FCARINO":4294967296})");
    QTest::newRow("fraction for int32") << s.arg(R"({"FCARINO":2.5})");
    QTest::newRow("number for string") << s.arg(R"({"FADI":5})");
    QTest::newRow("number for boolean") << s.arg(R"({"FVarmi":1})");
    QTest::newRow("object for string") << s.arg(R"({"FADI":{"x":1}})");
    QTest::newRow("fields not object") << s.arg(R"([1,2])");
    QTest::newRow("string for double")
        << QStringLiteral(R"({"type":"mobilstokunit.TMobilStok","fields":{"FKDV":"18"}})");
    QTest::newRow("unknown class") << QStringLiteral(R"({"type":"x.TYok","fields":{}})");
    QTest::newRow("no type") << QStringLiteral(R"({"fields":{}})");
    QTest::newRow("type not string") << QStringLiteral(R"({"type":7})");
    QTest::newRow("not an object") << QStringLiteral(R"([{"type":"baglantiu.TSonucBilgisi"}])");
    QTest::newRow("items not array") << QStringLiteral(
        R"({"type":"mobilstokunit.TAcilisEkranlar","fields":{"FItems":{"a":1}}})");
    QTest::newRow("item of other class") << QStringLiteral(
        R"({"type":"mobilstokunit.TAcilisEkranlar","fields":{"FItems":[{"type":"baglantiu.TSonucBilgisi"}]}})");
    QTest::newRow("null item") << QStringLiteral(
        R"({"type":"mobilstokunit.TMobilStoklar","fields":{"FItems":[null]}})");
    QTest::newRow("screens not array") << QStringLiteral(
        R"({"type":"mobilstokunit.TAcilisEkranlariki","fields":{"FEkranlar":5}})");
}

// The text itself always parses. The exception must come from unmarshal and must be WireError
// specifically, not any other exception type.
void TestTransferObjects::wrongShapeIsWireError()
{
    QFETCH(QString, text);
    const json value = json::parse(text.toStdString());
    QVERIFY_THROWS_EXCEPTION(WireError, wire::unmarshal(value));
}

// The text on the wire keeps the members in the order of the class, so a receiver that reads
// positionally (or a person reading a log) sees the documented shape.
void TestTransferObjects::fieldsTravelInClassOrder()
{
    TSonucBilgisi record;
    // The value is dumped without a parse step, so the text shows the exact key order the
    // marshaller wrote.
    const std::string text = wire::marshal(&record).dump();
    // rfind with position 0 is a starts-with test. It checks that type, id and fields come first,
    // in that order, and that FBILGISAYARID is the first field.
    QVERIFY(text.rfind(R"({"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FBILGISAYARID":)",
                       0) == 0);
    const auto pos = [&](const char *field) { return text.find(field); };
    QVERIFY(pos("\"FSaticiMail\"") < pos("\"FSirano\""));
    QVERIFY(pos("\"FMusteriTipi\"") < pos("\"FVersion\""));
    // FVersion is the last member, with its default 1, closing both fields and the record.
    QVERIFY(text.find("\"FVersion\":1}}") != std::string::npos);

    TAcilisEkranlar list;
    list.Add(std::make_unique<TAcilisEkran>());
    const std::string listText = wire::marshal(&list).dump();
    // A list writes FOwnsObjects, FCount and then FItems. Its single item carries id 2 and its
    // four fields in class order.
    QVERIFY(listText.find(R"("fields":{"FOwnsObjects":true,"FCount":1,"FItems":[{"type":)") !=
            std::string::npos);
    QVERIFY(
        listText.find(R"("id":2,"fields":{"FSiraNo":0,"FResim":"","FBaslik":"","FArama":""})") !=
        std::string::npos);
}

QTEST_GUILESS_MAIN(TestTransferObjects)
#include "tst_transferobjects.moc"
