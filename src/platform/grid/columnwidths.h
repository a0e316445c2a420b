#pragma once

#include <QList>

namespace kervo {

// Spreads a grid's width over its visible columns in proportion to their integer weights:
// unit = (width - margin) / sum of weights (integer part); each column gets weight x unit, a
// column of weight 0 the minimum width. Empty answer when the weights sum to 0 (nothing changes).
QList<int> distributeByWeight(int gridWidth, int margin, const QList<int> &visibleWeights,
                              int minimumColumnWidth);

// The same rule over what the columns' floors leave: a column whose share would be narrower than
// its floor (the width its values need whole) gets its floor, and the rest of the width is shared
// by weight among the others, again until no share falls below its floor. A column of weight 0
// gets the larger of the minimum and its floor. When the floors alone are wider than the grid,
// the columns together are wider than the grid, which then scrolls sideways. floors may be
// shorter than the weights (missing floors are 0).
QList<int> distributeByWeight(int gridWidth, int margin, const QList<int> &visibleWeights,
                              int minimumColumnWidth, const QList<int> &floors);

// Stretches natural widths to fill a width in proportion, the last column taking what rounding
// leaves; a column never gets less than its floor (nor the minimum), and what the floors take is
// shared among the others in their proportions.
QList<int> stretchToWidth(int width, const QList<int> &naturalWidths, const QList<int> &floors,
                          int minimumColumnWidth);

// The unit width of that rule (0 when the weights sum to 0).
int weightUnit(int gridWidth, int margin, const QList<int> &visibleWeights);

} // namespace kervo
