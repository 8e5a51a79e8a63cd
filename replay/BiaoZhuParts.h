// What the annotation dialog asks of the pieces it makes and hosts: the rows
// of its note list (CBiaoZhuListItem) and the note editor window
// (CWndBZEditor). Their own headers include the dialog's; the dialog's
// header names only these.
#pragma once

#include <memory>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "replay/NoteJson.h"

class CDC;
class CWnd;
class CDlgBiaoZhu;

// One row of the list (CBiaoZhuListItem).
class IBiaoZhuListItem {
public:
    virtual ~IBiaoZhuListItem() = default;
    virtual const NoteInfo& GetNote() const = 0;
    virtual void SetRect(const CRect& rect) = 0;
    virtual CRect GetRect() const = 0;
    // Called when the row overlaps the visible list (starts its downloads).
    virtual void Prepare() = 0;
    // True when the click in dialog coordinates was consumed.
    virtual bool OnClick(int x, int y) = 0;
    virtual void Draw(CDC* dc) = 0;
};

// The note editor (CWndBZEditor), a child window of the dialog.
class IBZEditor {
public:
    virtual ~IBZEditor() = default;
    virtual CWnd* Window() = 0;
    // The text box's clear command (deletes its current selection).
    virtual void ClearText() = 0;
    virtual void FocusText() = 0;
};
