// Reading a stored pane-layout tree (the split layout's record) into plain
// values, within the bounds of any layout the program builds. Nothing here
// makes a window: a pane's record is read by the caller's reader at the point
// where it stands in the archive. A record that is damaged or beyond the
// bounds fails the archive, so that every reader up the chain stops as it
// would at the end of the file.
#pragma once

#include "platform/base/CArchive.h"

#include <functional>
#include <memory>

constexpr int kLeafNode = 1;
constexpr int kSplitNode = 2;
// A splitter keeps at least 5 % of its length on either side.
constexpr double kMinSplitRatio = 0.05;
constexpr double kMaxSplitRatio = 0.95;
// Deeper nesting or more panes than these is no layout any user built.
constexpr int kMaxLayoutDepth = 32;
constexpr int kMaxLayoutPanes = 64;

// A node of a stored pane-layout tree: a split into two children, or a leaf
// whose pane record the caller's reader read.
struct LayoutNodeRecord {
    int Kind = kLeafNode;
    int Mode = 0;          // a split: 0 one above the other, 1 side by side
    double Ratio = 0.5;    // a split: the first child's share
    int Pane = -1;         // a leaf: its pane record's index in reading order
    std::unique_ptr<LayoutNodeRecord> First;
    std::unique_ptr<LayoutNodeRecord> Second;
};

// Reads the pane record of the leaf with that index.
using PaneRecordReader = std::function<void(CArchive& ar, int pane)>;
// Version, whether a tree follows, then the tree. Null when the record holds
// no tree; null with the archive failed when the tree could not be read.
// Split modes and ratios are brought within what a drag can give.
std::unique_ptr<LayoutNodeRecord> ReadLayoutTree(CArchive& ar, const PaneRecordReader& readPane);
