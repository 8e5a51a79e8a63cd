// The grid arrangement of the bill replay charts, one per process, kept in
// the user-centre page's archive.
#pragma once

#include <utility>
#include <vector>

class CArchive;

struct ReplayChartLayout {
    int Rows = 2;
    int Cols = 2;
    std::vector<std::pair<int, int>> Periods;  // (kind, count) per cell, row by row

    static ReplayChartLayout& Get();
    // Record: int 1, rows, cols, n, then n times kind and count.
    void Serialize(CArchive& ar);
};
