// The pieces that the annotation dialog hosts but does not build itself: the
// rows of its note list (CBiaoZhuListItem) and the note editor window
// (CWndBZEditor). WQClient installs the factory that makes the real ones; the
// dialog falls back to plain text rows and no editor without it.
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

class IBiaoZhuPartsFactory {
public:
    virtual std::unique_ptr<IBiaoZhuListItem> CreateListItem(CDlgBiaoZhu* owner, const NoteInfo& note) = 0;
    // Creates the editor window as child id of the dialog; null when it fails.
    virtual std::unique_ptr<IBZEditor> CreateEditor(CDlgBiaoZhu* owner, UINT id) = 0;

protected:
    ~IBiaoZhuPartsFactory() = default;
};

void SetBiaoZhuPartsFactory(IBiaoZhuPartsFactory* factory);
IBiaoZhuPartsFactory* GetBiaoZhuPartsFactory();  // null until installed
