// Private window messages of the quote tables and lists (plain message
// numbers; the toolbar click and the pane split come from the shell).
#pragma once

#include "platform/base/WinTypes.h"
#include "widgets/ShellMessages.h"

// Posted by a quote table to itself when a quote was applied to a row; the
// word parameter 1 asks for a full repaint.
constexpr UINT UM_QUOTE_CHANGED = 1009;
// Sent by a quote table to its parent: word parameter the double-clicked
// row's DC_Contract.
constexpr UINT UM_GRID_OPEN_CONTRACT = 1011;
// Posted by a quote table to its parent when the selected row changed.
constexpr UINT UM_GRID_SELECT_CONTRACT = 1012;
// Posted by a quote table to itself when the centre reset its data: the
// block reload runs window operations, so it must run on the interface thread.
constexpr UINT UM_GRID_RELOAD_BLOCK = 1019;
// Posted by the compact quote list to itself when a listed contract moved.
constexpr UINT UM_SIMPLE_QUOTE_CHANGED = 7652;
