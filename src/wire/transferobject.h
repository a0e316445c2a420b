#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

namespace kervo {

// Raised when a value on the wire does not have the shape its receiver expects.
class WireError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Base of the objects that travel as parameters and results of remote methods. On the wire an
// object is {"type": "unit.Class", "id": n, "fields": {"FName": value, ...}} with every field in
// the class's order; a receiver builds the object with its defaults and then sets the fields
// present.
class TransferObject
{
public:
    virtual ~TransferObject();
    virtual const char *unitName() const = 0;
    virtual const char *className() const = 0;
    // "unit.Class", the type written on the wire.
    std::string typeName() const;
    virtual std::unique_ptr<TransferObject> clone() const = 0;
    // The "fields" member. Lists number their items from nextId on.
    virtual nlohmann::ordered_json fieldsToJson() const = 0;
    virtual nlohmann::ordered_json fieldsToJson(int &nextId) const;
    // Sets the fields present; throws WireError on a field of the wrong kind.
    virtual void fieldsFromJson(const nlohmann::ordered_json &fields) = 0;
};

namespace wire {

// The object as its JSON value (null for no object); ids count from 1 within the value.
nlohmann::ordered_json marshal(const TransferObject *object);
nlohmann::ordered_json marshal(const TransferObject *object, int &nextId);
// A new object of the class the JSON names; no object for null. Throws WireError.
std::unique_ptr<TransferObject> unmarshal(const nlohmann::ordered_json &value);
// A new object of the class the JSON names; a new empty object for the type name; nullptr when
// the type is unknown.
std::unique_ptr<TransferObject> createByTypeName(const std::string &typeName);

// Like unmarshal, but the JSON must name class T. No object for null.
template<class T> std::unique_ptr<T> unmarshalAs(const nlohmann::ordered_json &value)
{
    std::unique_ptr<TransferObject> o = unmarshal(value);
    if (!o)
        return nullptr;
    if (std::string(o->className()) != T::kClass)
        throw WireError("Beklenen nesne " + std::string(T::kClass) + ", gelen " + o->typeName());
    return std::unique_ptr<T>(static_cast<T *>(o.release()));
}

// Field readers of the generated classes: leave the target as it is when the field is absent;
// throw WireError when it has the wrong kind.
void readString(const nlohmann::ordered_json &fields, const char *name, QString &target);
void readInt32(const nlohmann::ordered_json &fields, const char *name, qint32 &target);
void readDouble(const nlohmann::ordered_json &fields, const char *name, double &target);
void readBoolean(const nlohmann::ordered_json &fields, const char *name, bool &target);

} // namespace wire
} // namespace kervo
