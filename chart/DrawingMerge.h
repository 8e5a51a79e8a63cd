// Two charts of one contract and period share one drawing file. Before a
// chart writes it, its drawings are merged with what the file holds now:
// what the other chart added, deleted or moved since this chart last read or
// wrote the file is taken over, and what this chart changed is kept.
#pragma once

#include <list>
#include <set>
#include <string>
#include <vector>

class CShape;

struct ShapeMerge {
    // The chart's drawings after the merge, in order: its own that stay,
    // then the file's that it takes over.
    std::vector<CShape*> Shapes;
    // Of the file's shapes, the ones taken over (the caller deletes the rest).
    std::set<const CShape*> Adopted;
};

// base: the records (ShapeRecordText) of the chart's drawings as it last read
// or wrote the file; mine: its drawings now; disk: the file's drawings of its
// key now. A record's count in the result is mine + disk - base (at least 0):
// the changes of both sides since the base are applied.
ShapeMerge MergeShapeRecords(const std::multiset<std::string>& base, const std::vector<CShape*>& mine,
                             const std::list<CShape*>& disk);
