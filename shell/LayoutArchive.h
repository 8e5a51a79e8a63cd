// Reading the records of the layout files (the frame layout with its
// floating-frame block, the workspaces' layout files) into plain values,
// within the bounds of any layout the program builds; the pane-layout trees
// in them are read by ReadLayoutTree (LayoutTreeArchive.h). Nothing here
// makes a window: a record that belongs to a window (a workspace's, a
// frame's) is read by the caller's reader at the point where it stands in
// the archive. A record that is damaged or beyond the bounds fails the
// archive, so that every reader up the chain stops as it would at the end of
// the file.
#pragma once

#include "platform/base/CArchive.h"
#include "platform/base/CString.h"
#include "platform/base/Geometry.h"
#include "widgets/LayoutTreeArchive.h"

#include <functional>
#include <utility>
#include <vector>

// More workspaces or floating frames than these is no layout any user built.
constexpr int kMaxStoredWorkspaces = 64;
constexpr int kMaxStoredFrames = 32;

// Reads a workspace's record after its name; false when no workspace could
// be made to take it.
using WorkspaceRecordReader = std::function<bool(CArchive& ar, int index, const CString& name)>;

struct PageRecord {
    int Version = 0;
    int Workspaces = 0;
    int Current = -1;   // the tab to select (-1: none); the caller checks its range
};
// Version, the workspaces (each a name and its own record), the current tab
// (version 5: the first one). A version before 5 is not read further.
PageRecord ReadPageRecord(CArchive& ar, const WorkspaceRecordReader& readWorkspace);

struct FloatFrameRecord {
    CRect Rect;
    bool Maximised = false;
};
// One floating frame's head: version, its window rectangle and whether it
// was maximised. Its page record follows.
FloatFrameRecord ReadFloatFrameRecord(CArchive& ar);
// Reads a frame's page record after its head; false when no frame could be
// made to take it.
using FloatFrameReader = std::function<bool(CArchive& ar, const FloatFrameRecord& frame, bool screenChanged)>;
// The block at the head of the frame layout: version, the virtual-screen
// size it was written on (screenChanged tells whether it differs from
// screen) and the frames. False, with the archive failed, when the block
// could not be read as a whole.
bool ReadFloatFrameBlock(CArchive& ar, CSize screen, const FloatFrameReader& readFrame);

// What follows the block: the frame layout's version and, from version 16
// on, the default contract's key. False when the archive ends first.
bool ReadFrameLayoutHead(CArchive& ar, int& version, CString& key);
// The indicator list that ends the main view's record: a count and as many
// (id, name) entries as the archive holds.
std::vector<std::pair<int, CString>> ReadIndicatorList(CArchive& ar);
