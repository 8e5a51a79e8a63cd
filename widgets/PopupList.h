// The program's own drop-down list: a borderless modal pop-up of text entries
// and separators that returns the key of the entry clicked, optionally with a
// delete mark on entries whose deletion a listener decides.
#pragma once

#include "platform/ui/Dialog.h"

#include <vector>

class IPopupListListener {
public:
    // True when the entry was deleted and must leave the list.
    virtual bool OnDeleteItem(CString key, CString text) = 0;

protected:
    ~IPopupListListener() = default;
};

class CPopupList : public CDialog {
public:
    struct Entry {
        CRect rect;
        int kind = 0;   // 0 entry, 1 separator
        BYTE deletable = 0;
        CString text;
        CRect deleteRect;
        CString key;
    };

    explicit CPopupList(CWnd* parent = nullptr);

    void AddItem(int kind, const char* key, const char* text, bool deletable = false);
    // Runs the list at the screen point; the chosen key (its text in text),
    // or an empty key with text left as it was.
    CString Popup(int x, int y, CString& text, int fixedWidth = 0);

    IPopupListListener* m_pListener = nullptr;
    bool m_bClosing = false;
    int m_nX = 0;
    int m_nY = 0;
    int m_nChosen = -1;
    std::vector<Entry> m_items;
    int m_nItemHeight = 30;
    int m_nDirection = 1;   // 1 drops down from the point, 2 opens upwards
    int m_nFixedWidth = 0;

    // Measures, stacks and places the list (also after a deletion).
    void Layout();
    int HitEntry(CPoint point) const;
    int HitDeleteMark(CPoint point) const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    void DeleteAt(int index);
    bool m_bInListener = false;
};
