/*
 * Computes column widths in pixels from weights or from natural widths, for a grid of a given
 * width. Both width spreads pin a column at its floor once its share falls below that floor, and
 * then share again what is left among the unpinned columns, repeating until no more columns get
 * pinned. weightUnit gives the bare unit without any floors.
 */
#include "platform/grid/columnwidths.h"

#include <algorithm>
#include <numeric>

namespace kervo {

// Example: width 530, margin 30, weights 2 and 3 give 500 / 5 = 100 pixels per weight unit.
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
    return distributeByWeight(gridWidth, margin, visibleWeights, minimumColumnWidth, {});
}

QList<int> distributeByWeight(int gridWidth, int margin, const QList<int> &weights,
                              int minimumColumnWidth, const QList<int> &floors)
{
    // A weight sum of 0 or less gives an empty list, which callers read as "change nothing".
    if (std::accumulate(weights.begin(), weights.end(), 0) <= 0)
        return {};
    const qsizetype n = weights.size();
    const auto floorOf = [&](qsizetype i) { return i < floors.size() ? floors[i] : 0; };
    QList<int> widths(n, 0);
    QList<bool> pinned(n, false);
    int available = gridWidth - margin;
    // Zero-weight columns are pinned before the first pass, so they never share in the width.
    for (qsizetype i = 0; i < n; ++i) {
        if (weights[i] > 0)
            continue;
        // A column of weight 0 has no share; a floor above the minimum is taken from the rest.
        pinned[i] = true;
        widths[i] = std::max(minimumColumnWidth, floorOf(i));
        if (floorOf(i) > minimumColumnWidth)
            available -= widths[i];
    }
    int unit = 0;
    // Example: width 330, margin 30, weights 1 and 2, floors 150 and 0. The unit is 300 / 3 = 100,
    // so the first column is pinned at 150 and 150 is left. The unit becomes 150 / 2 = 75, and the
    // second column gets 150.
    for (;;) {
        int sum = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (!pinned[i])
                sum += weights[i];
        }
        // A negative remainder, left when floors take more than the grid, is treated as 0, so
        // every unpinned share becomes 0.
        unit = sum > 0 ? std::max(0, available) / sum : 0;
        bool more = false;
        for (qsizetype i = 0; i < n; ++i) {
            if (pinned[i] || weights[i] * unit >= floorOf(i))
                continue;
            pinned[i] = true;
            widths[i] = floorOf(i);
            available -= widths[i];
            more = true;
        }
        if (!more)
            break;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (!pinned[i])
            widths[i] = std::max(weights[i] * unit, minimumColumnWidth);
    }
    return widths;
}

// Example: width 100 and naturals 1, 1, 1 give 33, 33 and 34, because the last unpinned column
// takes what is left after rounding.
QList<int> stretchToWidth(int width, const QList<int> &naturals, const QList<int> &floors,
                          int minimumColumnWidth)
{
    const qsizetype n = naturals.size();
    const auto floorOf = [&](qsizetype i) {
        return std::max(minimumColumnWidth, i < floors.size() ? floors[i] : 0);
    };
    QList<int> widths(n, 0);
    QList<bool> pinned(n, false);
    int available = width;
    for (;;) {
        qint64 total = 0;
        qsizetype last = -1;
        for (qsizetype i = 0; i < n; ++i) {
            if (!pinned[i]) {
                // A natural width of 0 or less counts as 1, so every column gets some share and
                // the total is never 0.
                total += std::max(1, naturals[i]);
                last = i;
            }
        }
        // Every column is pinned, so nothing is left to share.
        if (last < 0)
            break;
        int used = 0;
        bool more = false;
        for (qsizetype i = 0; i < n; ++i) {
            if (pinned[i])
                continue;
            const int natural = std::max(1, naturals[i]);
            const int w = i == last ? std::max(0, available) - used
                                    : int(natural * qint64(std::max(0, available)) / total);
            used += w;
            widths[i] = w;
        }
        // Columns found below their floor are pinned there. Their width leaves the pool, and the
        // next pass shares the rest in the same proportions.
        for (qsizetype i = 0; i < n; ++i) {
            if (pinned[i] || widths[i] >= floorOf(i))
                continue;
            pinned[i] = true;
            widths[i] = floorOf(i);
            available -= widths[i];
            more = true;
        }
        if (!more)
            break;
    }
    return widths;
}

} // namespace kervo
