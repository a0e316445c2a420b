#pragma once

#include <QList>

namespace kervo {

// Spreads a grid's width over its visible columns in proportion to their integer weights:
// unit = (width - margin) / sum of weights (integer part); each column gets weight x unit, a
// column of weight 0 the minimum width. Empty answer when the weights sum to 0 (nothing changes).
QList<int> distributeByWeight(int gridWidth, int margin, const QList<int> &visibleWeights,
                              int minimumColumnWidth);

// The unit width of that rule (0 when the weights sum to 0).
int weightUnit(int gridWidth, int margin, const QList<int> &visibleWeights);

} // namespace kervo
