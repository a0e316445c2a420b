/*
 * Turns TransferObject instances into JSON envelopes and back. marshal writes the type, a numbered
 * id and the fields the object produces itself, and hands one id counter down so that nested
 * objects keep counting from it. unmarshal checks the envelope, makes an empty object through
 * createByTypeName, and lets the object's fieldsFromJson set the fields present. Those field
 * readers are the readString, readInt32, readDouble and readBoolean helpers below: each leaves its
 * target alone when the field is absent and throws WireError when the value's kind does not fit.
 */
#include "wire/transferobject.h"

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

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace kervo {

TransferObject::~TransferObject() = default;

std::string TransferObject::typeName() const
{
    // For TTusSonuclari this gives "baglantiu.TTusSonuclari", the same text that createByTypeName
    // compares.
    return std::string(unitName()) + "." + className();
}

nlohmann::ordered_json TransferObject::fieldsToJson(int &nextId) const
{
    // Classes without numbered lists keep this default, and the counter is left as it is.
    return fieldsToJson();
}

namespace wire {

nlohmann::ordered_json marshal(const TransferObject *object)
{
    // Starting at 1 gives the outermost object of a value id 1.
    int nextId = 1;
    return marshal(object, nextId);
}

nlohmann::ordered_json marshal(const TransferObject *object, int &nextId)
{
    // A null pointer becomes JSON null, which unmarshal reads back as no object.
    if (!object)
        return nullptr;
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["type"] = object->typeName();
    // The id is taken before the fields are written, so an outer object gets a lower id than any
    // nested in it. If an object's fields marshal two nested objects with this counter, it gets 1,
    // they get 2 and 3, and nextId is left at 4.
    j["id"] = nextId++;
    j["fields"] = object->fieldsToJson(nextId);
    return j;
}

std::unique_ptr<TransferObject> createByTypeName(const std::string &typeName)
{
    // The match is exact and case-sensitive on "unit.Class". A class not listed in this chain
    // cannot be received, because unmarshal throws for a null result.
    if (typeName == "baglantiu.TSonucBilgisi")
        return std::make_unique<TSonucBilgisi>();
    if (typeName == "baglantiu.TSiparisDipAyrinti")
        return std::make_unique<TSiparisDipAyrinti>();
    if (typeName == "baglantiu.TTusSonuclari")
        return std::make_unique<TTusSonuclari>();
    if (typeName == "mobilstokunit.TMobilCariBilgisi")
        return std::make_unique<TMobilCariBilgisi>();
    if (typeName == "mobilstokunit.TAcilisEkran")
        return std::make_unique<TAcilisEkran>();
    if (typeName == "mobilstokunit.TMobilStok")
        return std::make_unique<TMobilStok>();
    if (typeName == "mobilstokunit.TMobilSepet")
        return std::make_unique<TMobilSepet>();
    if (typeName == "mobilstokunit.TMobilStoklar")
        return std::make_unique<TMobilStoklar>();
    if (typeName == "mobilstokunit.TMobilSepetler")
        return std::make_unique<TMobilSepetler>();
    if (typeName == "mobilstokunit.TAcilisEkranlar")
        return std::make_unique<TAcilisEkranlar>();
    if (typeName == "mobilstokunit.TAcilisEkranlariki")
        return std::make_unique<TAcilisEkranlariki>();
    return nullptr;
}

std::unique_ptr<TransferObject> unmarshal(const nlohmann::ordered_json &value)
{
    // JSON null gives no object rather than an error, matching what marshal writes for a null
    // pointer.
    if (value.is_null())
        return nullptr;
    if (!value.is_object())
        throw WireError("Nesne bekleniyordu");
    const auto type = value.find("type");
    if (type == value.end() || !type->is_string())
        throw WireError("Nesnenin \"type\" alanı yok");
    std::unique_ptr<TransferObject> o = createByTypeName(type->get<std::string>());
    if (!o)
        throw WireError("Bilinmeyen nesne türü: " + type->get<std::string>());
    // A missing "fields" member leaves every default in place. The "id" member is never read.
    const auto fields = value.find("fields");
    if (fields != value.end()) {
        if (!fields->is_object())
            throw WireError("Nesnenin \"fields\" alanı bir nesne değil");
        o->fieldsFromJson(*fields);
    }
    return o;
}

namespace {
const nlohmann::ordered_json *find(const nlohmann::ordered_json &fields, const char *name)
{
    const auto it = fields.find(name);
    if (it == fields.end())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongKind(const char *name, const char *expected)
{
    throw WireError(std::string(name) + " alanı için " + expected + " bekleniyordu");
}
} // namespace

void readString(const nlohmann::ordered_json &fields, const char *name, QString &target)
{
    const nlohmann::ordered_json *v = find(fields, name);
    if (!v)
        return;
    if (v->is_null()) {
        target.clear();
        return;
    }
    if (!v->is_string())
        wrongKind(name, "metin");
    // get_ref reads the stored string in place, without copying it first.
    const std::string &s = v->get_ref<const std::string &>();
    target = QString::fromUtf8(s.data(), qsizetype(s.size()));
}

void readInt32(const nlohmann::ordered_json &fields, const char *name, qint32 &target)
{
    const nlohmann::ordered_json *v = find(fields, name);
    if (!v)
        return;
    if (v->is_number_integer()) {
        // Unsigned values are clamped to INT64_MAX first so a large one cannot wrap to a negative
        // number. The range check below then rejects anything outside qint32, such as 3000000000.
        const auto n = v->is_number_unsigned()
                           ? std::int64_t(std::min<std::uint64_t>(v->get<std::uint64_t>(),
                                                                  std::uint64_t(INT64_MAX)))
                           : v->get<std::int64_t>();
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            wrongKind(name, "32 bitlik tamsayı");
        target = qint32(n);
        return;
    }
    // A float is taken only when it is whole and within qint32: 5.0 gives 5, while 5.5, NaN or 3e9
    // fall through to the error below.
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<qint32>::min() &&
            d <= std::numeric_limits<qint32>::max()) {
            target = qint32(d);
            return;
        }
    }
    wrongKind(name, "tamsayı");
}

void readDouble(const nlohmann::ordered_json &fields, const char *name, double &target)
{
    const nlohmann::ordered_json *v = find(fields, name);
    if (!v)
        return;
    if (!v->is_number())
        wrongKind(name, "sayı");
    // Integers are accepted as well and converted to double.
    target = v->get<double>();
}

void readBoolean(const nlohmann::ordered_json &fields, const char *name, bool &target)
{
    const nlohmann::ordered_json *v = find(fields, name);
    if (!v)
        return;
    // Only JSON true and false are accepted; 0 and 1 throw.
    if (!v->is_boolean())
        wrongKind(name, "true/false");
    target = v->get<bool>();
}

} // namespace wire
} // namespace kervo
