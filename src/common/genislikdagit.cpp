/*
 * Applies the screens' width rule to a grid through DataGrid::distributeWidths.
 */
#include "common/genislikdagit.h"

#include "platform/grid/datagrid.h"

namespace kervo {

void GenislikDagit(DataGrid &grid, int margin)
{
    grid.distributeWidths(margin);
}

} // namespace kervo
