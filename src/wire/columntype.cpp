/*
 * Maps each column type to its wire name and back by a linear search of one seven-entry table.
 */
#include "wire/columntype.h"

#include <utility>

namespace kervo::wire {

namespace {
constexpr std::pair<ColumnType, const char *> kNames[] = {
    {ColumnType::Int32, "int32"},   {ColumnType::Int64, "int64"},
    {ColumnType::Double, "double"}, {ColumnType::Boolean, "boolean"},
    {ColumnType::String, "string"}, {ColumnType::DateTime, "datetime"},
    {ColumnType::Blob, "blob"},
};
} // namespace

const char *columnTypeName(ColumnType type)
{
    for (const auto &[t, name] : kNames)
        if (t == type)
            return name;
    // A value outside the table falls back to "string".
    return "string";
}

bool columnTypeFromName(std::string_view name, ColumnType *type)
{
    for (const auto &[t, n] : kNames) {
        // Exact, case-sensitive match; when nothing matches, *type is left unchanged.
        if (name == n) {
            *type = t;
            return true;
        }
    }
    return false;
}

} // namespace kervo::wire
