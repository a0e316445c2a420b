#pragma once

namespace kervo {

class LocalTable;

// True if the table is open and has at least one row.
bool DoluMu(const LocalTable &table);

// True if the basket table is open, has rows and some row has 1 in its SEC column. Walks from the
// first row: on success the first selected row is current; otherwise the table ends positioned
// past its last row. A closed or empty table is not moved.
bool SeciliVarMi(LocalTable &table);

} // namespace kervo
