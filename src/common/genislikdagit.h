#pragma once

#include "platform/grid/columnwidths.h"

namespace kervo {

class DataGrid;

// The width rule of the screens: a grid's width spread over its visible columns by weight
// (see distributeByWeight).
inline QList<int> GenislikDagit(int gridWidth, int margin, const QList<int> &visibleWeights,
                                int minimumColumnWidth)
{
    return distributeByWeight(gridWidth, margin, visibleWeights, minimumColumnWidth);
}

// The rule over what the columns' floors leave (see distributeByWeight with floors).
inline QList<int> GenislikDagit(int gridWidth, int margin, const QList<int> &visibleWeights,
                                int minimumColumnWidth, const QList<int> &floors)
{
    return distributeByWeight(gridWidth, margin, visibleWeights, minimumColumnWidth, floors);
}

// The unit width of that rule (0 when the weights sum to 0).
inline int genislikBirimi(int gridWidth, int margin, const QList<int> &visibleWeights)
{
    return weightUnit(gridWidth, margin, visibleWeights);
}

// The rule applied to a grid: see DataGrid::distributeWidths.
void GenislikDagit(DataGrid &grid, int margin);

} // namespace kervo
