#pragma once

#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

namespace kervo {

class LocalTable;

// Reads a result table {"columns": [{"name", "type"}, ...], "rows": [[cell, ...], ...]} into a
// local table, replacing its columns and rows. Types: int32, int64, double, boolean, string,
// datetime ("YYYY-MM-DDTHH:MM:SS", a date alone counts as midnight), blob (base64). Throws
// WireError on any other shape and leaves the table closed then. The string's capacity may
// grow: the parser needs some spare bytes after the text.
void decodeResultTable(std::string &json, LocalTable &table);

// Reads a call answer {"result": [v0, ..., vn]} whose element tableIndex is a result table
// (or null). The table goes into table; the other elements come back as their JSON texts in
// others (the table's own place holds "null"). Answers false when the table was null.
// Throws WireError.
bool decodeAnswerWithTable(std::string &answer, int tableIndex, LocalTable &table,
                           std::vector<std::string> *others = nullptr);

// "YYYY-MM-DDTHH:MM:SS" (or a date alone) as LocalTable::naiveMsecs; false when malformed.
bool parseWireDateTime(std::string_view text, qint64 *naiveMsecs);

// Base64 (standard alphabet, padding optional) appended to out; false when malformed.
bool decodeBase64(std::string_view text, std::string &out);

} // namespace kervo
