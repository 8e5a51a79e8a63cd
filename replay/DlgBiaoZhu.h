// The floating annotation dialog of one trade: a caption with the trade, the
// scrollable list of its notes and, below it, the note editor that sends new
// notes to the web service.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"
#include "replay/BiaoZhuListItem.h"
#include "replay/NoteJson.h"
#include "replay/TradeDetail.h"

class CWndBZEditor;

class CDlgBiaoZhu : public CDialog {
public:
    static constexpr UINT kEditorId = 101;
    // Every 200 ms it repaints and shows or hides the dialog.
    static constexpr UINT_PTR kVisibilityTimer = 1;
    static constexpr int kRowHeight = 160;

    explicit CDlgBiaoZhu(CWnd* owner = nullptr);
    ~CDlgBiaoZhu() override;

    void SetTrade(TradeDetail* trade);
    void LoadNotes();
    bool AddNote(NoteInfo note);
    // Sends a note of the given trade (breedName is its breed's name): the
    // trade an editor saved for, which the dialog may no longer show. The
    // note joins the list only while the dialog shows that trade.
    bool AddNote(NoteInfo note, const TradeDetail& trade, const CString& breedName);
    void DeleteNote(std::int64_t noteId);
    void AddListItem(bool scrollToEnd, const NoteInfo& note);
    void LayoutDialog();

    TradeDetail* GetTrade() const { return m_trade; }
    const std::vector<std::unique_ptr<CBiaoZhuListItem>>& Rows() const { return m_rows; }
    void ShowEditor(bool show);

    // Geometry of the last layout, in client coordinates.
    CRect m_caption;
    CRect m_closeMark;
    CRect m_list;
    CRect m_editorRect;
    CRect m_thumb;          // empty while the rows fit
    int m_thumbPos = 0;

    CWnd* m_owner = nullptr;  // repainted after a note is added or deleted
    int m_pageIndex = -1;     // the main view page on which the dialog may show
    bool m_visible = true;    // its host shows it (its tab is current)
    // The user opened notes: the dialog shows again after the user closed it.
    void OpenedByUser()
    {
        m_closed = false;
        m_visible = true;
    }
    CString m_breedName;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    // Enter sends nothing and closes nothing; the editor has its own keys.
    void OnOK() override {}

protected:
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;

private:
    void ClearRows();
    int ContentHeight() const { return static_cast<int>(m_rows.size()) * kRowHeight; }
    void SetThumbPos(int pos);
    void ScrollToEnd();
    void RepaintOwner();
    void ApplyVisibility();
    void MoveWithCursor(CPoint point);
    void Draw(CDC* dc);

    // Closed with its close mark or Escape: hidden until the user opens notes
    // again, whatever its host shows meanwhile.
    bool m_closed = false;
    TradeDetail* m_trade = nullptr;
    std::unique_ptr<CWndBZEditor> m_editor;
    bool m_editorShown = true;
    std::vector<std::unique_ptr<CBiaoZhuListItem>> m_rows;
    // Rows deleted while they handle a click live on until the click is done.
    std::vector<std::unique_ptr<CBiaoZhuListItem>> m_retired;
    bool m_moving = false;
    CPoint m_moveOffset;
    bool m_thumbDragging = false;
    int m_thumbGrab = 0;
    CPoint m_hover{-1, -1};
};
