#pragma once

#include <string_view>

namespace kervo::wire {

// Column types of a result table; their names on the wire are "int32", "int64", "double",
// "boolean", "string", "datetime" and "blob".
enum class ColumnType { Int32, Int64, Double, Boolean, String, DateTime, Blob };

const char *columnTypeName(ColumnType type);
// The type of that wire name; false for a name that is none.
bool columnTypeFromName(std::string_view name, ColumnType *type);

} // namespace kervo::wire
