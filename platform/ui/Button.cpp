/*
 * Maps the button styles onto Qt widgets and passes their clicks to the parent as WM_COMMAND with
 * BN_CLICKED. CreateNativeWidget picks the widget from the type bits of the style. Owner-drawn
 * buttons get no widget; DefWindowProc turns their mouse messages into clicks instead, using
 * m_pressed to link a press to its release. GetCheck and SetCheck read and write the check state
 * of whichever Qt button backs the window.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is added to whatever style is passed, so the button is always created as a child of
    // parent.
    return CreateEx(0, "BUTTON", caption, style | WS_CHILD, rect, parent, id);
}

NativeWidget* CButton::CreateNativeWidget(DWORD style)
{
    QAbstractButton* button = nullptr;
    // Only the low four type bits choose the widget. For example, BS_DEFPUSHBUTTON (1) and any
    // type not listed here become a QPushButton.
    switch (style & BS_TYPEMASK) {
    case BS_OWNERDRAW:
        // No widget is made, so the window paints itself and DefWindowProc below makes its clicks.
        return nullptr;
    case BS_GROUPBOX:
        // A group box sends no clicks, because it returns before the connect below.
        return AsNative(new QGroupBox);
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: {
        auto* box = new QCheckBox;
        // Only the two three-state types let the box take the partly checked state.
        box->setTristate((style & BS_TYPEMASK) == BS_3STATE || (style & BS_TYPEMASK) == BS_AUTO3STATE);
        button = box;
        break;
    }
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
        button = new QRadioButton;
        break;
    default:
        button = new QPushButton;
        break;
    }
    // The lambda is tied to the button as its context object, so the connection ends when the
    // button does.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] { NotifyParentCommand(button, BN_CLICKED); });
    return AsNative(button);
}

int CButton::GetCheck() const
{
    // A check box is tried first because it has three states; BST_INDETERMINATE can only come from
    // a partly checked box.
    if (auto* box = NativeOf<QCheckBox>(this))
        return box->checkState() == Qt::Checked ? BST_CHECKED
               : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    // Other buttons have two states. An unchecked radio or push button, or a window with no
    // widget, reads as BST_UNCHECKED.
    if (auto* b = NativeOf<QAbstractButton>(this))
        return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    // Any value other than BST_CHECKED or BST_INDETERMINATE unchecks a check box. A button that
    // can't be checked, such as a push button, is left as it is.
    if (auto* box = NativeOf<QCheckBox>(this))
        box->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                                           : Qt::Unchecked);
    else if (auto* b = NativeOf<QAbstractButton>(this); b && b->isCheckable())
        b->setChecked(check == BST_CHECKED);
}

UINT CButton::GetButtonStyle() const
{
    // Returns only the type bits. For example, a style holding WS_CHILD and BS_AUTOCHECKBOX gives
    // 3.
    return GetStyle() & BS_TYPEMASK;
}

// An owner-drawn button is a plain window: it makes its own click out of a
// press and a release inside it.
LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only an owner-drawn window with no native widget takes the path below; all other windows and
    // messages go to the base.
    if (!Core() || Core()->native || (GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW)
        return CWnd::DefWindowProc(message, wParam, lParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        m_pressed = true;
        // Capturing the mouse keeps the release coming here even if the mouse leaves the button
        // first.
        SetCapture();
        return 0;
    }
    if (message == WM_LBUTTONUP && m_pressed) {
        m_pressed = false;
        ReleaseCapture();
        CRect rc;
        GetClientRect(&rc);
        // Only a release inside the client rectangle counts as a click; a release outside just
        // ends the press.
        if (rc.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
            NotifyParentCommand(Core()->widget, BN_CLICKED);
        return 0;
    }
    // Losing the capture cancels the press, so a later release alone makes no click.
    if (message == WM_CAPTURECHANGED)
        m_pressed = false;
    return CWnd::DefWindowProc(message, wParam, lParam);
}
