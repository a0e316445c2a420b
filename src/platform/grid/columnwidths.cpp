#include "platform/grid/columnwidths.h"

#include <numeric>

namespace kervo {

int weightUnit(int gridWidth, int margin, const QList<int> &visibleWeights)
{
    const int sum = std::accumulate(visibleWeights.begin(), visibleWeights.end(), 0);
    if (sum <= 0)
        return 0;
    return (gridWidth - margin) / sum;
}

QList<int> distributeByWeight(int gridWidth, int margin, const QList<int> &visibleWeights,
                              int minimumColumnWidth)
{
    const int unit = weightUnit(gridWidth, margin, visibleWeights);
    if (unit == 0 && std::accumulate(visibleWeights.begin(), visibleWeights.end(), 0) <= 0)
        return {};
    QList<int> widths;
    widths.reserve(visibleWeights.size());
    for (int w : visibleWeights)
        widths << (w > 0 ? w * unit : minimumColumnWidth);
    return widths;
}

} // namespace kervo
