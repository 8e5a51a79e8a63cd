// The text check (TextDrawCheck.h) for the item views of the window layer:
// list views, report-mode lists and list boxes are drawn by the toolkit, not
// through our DrawText, so their cells and column headers are reported here.
#pragma once

class QAbstractItemView;
class QTreeView;

// Every cell the view paints is reported: its text, the line as the style
// draws it (elided when its room is too narrow), its width and its room.
void CheckItemViewText(QAbstractItemView* view);
// As above, and the tree's column headers too: its header is replaced by one
// that reports each caption against the room the style gives it.
void CheckTreeViewText(QTreeView* tree);
