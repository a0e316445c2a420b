/*
 * Walks the table's columns once and puts the money display format only on the Double-typed
 * fields.
 */
#include "common/parabicimle.h"

#include "platform/table/localtable.h"

namespace kervo {

void ParaBicimle(LocalTable &table)
{
    for (int c = 0; c < table.fieldCount(); ++c) {
        if (table.field(c).type == FieldType::Double)
            table.setDisplayFormat(c, kParaBicimi);
    }
}

} // namespace kervo
