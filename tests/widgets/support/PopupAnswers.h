// Answer the kit's pop-ups that the code under test opens, through the
// pop-ups themselves: the drop-down list and the date pop-up.
#pragma once

#include <functional>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"
#include "widgets/DlgStartEndTimeCtrl.h"
#include "widgets/PopupList.h"

// Keeps the entries of each list that drops while it lives and clicks the
// entry of the chosen key, or, with no such entry, a point beside the list.
class PopupListAnswers {
public:
    CString choice;
    std::vector<CPopupList::Entry> entries;
    int shown = 0;

private:
    uitest::AnswerEach<CPopupList> m_answer{[this](CPopupList* list) {
        if (list->m_items.empty() || list->m_items.back().rect.IsRectEmpty())
            return;
        ++shown;
        entries = list->m_items;
        QPoint press(-30, -30);
        for (const CPopupList::Entry& entry : entries)
            if (entry.key == choice)
                press = QPoint(entry.rect.CenterPoint().x, entry.rect.CenterPoint().y);
        uitest::MousePress(list, press);
    }};
};

// Hands each date pop-up that opens while it lives, once painted, to pick,
// which clicks its days and "确定" with Press.
class DatePickerAnswers {
public:
    explicit DatePickerAnswers(std::function<void(CDlgStartEndTimeCtrl*)> pick) : m_pick(std::move(pick)) {}

    int shown = 0;

    // A click at the middle of a part; the picker is painted again after it
    // (its cells and buttons are laid out as it paints).
    static void Press(CDlgStartEndTimeCtrl* picker, const CRect& part)
    {
        const QPoint at(part.CenterPoint().x, part.CenterPoint().y);
        uitest::MousePress(picker, at);
        uitest::MouseRelease(picker, at);
        PaintNow(picker);
    }

private:
    static void PaintNow(CDlgStartEndTimeCtrl* picker)
    {
        uitest::Pump();
        if (picker->IsWindowVisible()) {
            picker->Invalidate(FALSE);
            picker->UpdateWindow();
        }
    }

    std::function<void(CDlgStartEndTimeCtrl*)> m_pick;
    uitest::AnswerEach<CDlgStartEndTimeCtrl> m_answer{[this](CDlgStartEndTimeCtrl* picker) {
        PaintNow(picker);
        if (picker->m_rcOk.IsRectEmpty())
            return;
        ++shown;
        m_pick(picker);
    }};
};
