#include "platform/ui/KeyboardLayout.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

namespace {

// Language and layout in the low and high word: equal words mean a layout
// without an input method.
const HKL kPlainLayout = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));
const HKL kInputMethodLayout = reinterpret_cast<HKL>(static_cast<uintptr_t>(0xE0010804));

bool SessionHasInputMethod()
{
    const char* module = std::getenv("QT_IM_MODULE");
    return module && *module;
}

HKL& CurrentLayout()
{
    static HKL current = SessionHasInputMethod() ? kInputMethodLayout : kPlainLayout;
    return current;
}

}  // namespace

int GetKeyboardLayoutList(int count, HKL* list)
{
    int total = SessionHasInputMethod() ? 2 : 1;
    if (!list || count <= 0)
        return total;
    int n = count < total ? count : total;
    const HKL all[] = {kPlainLayout, kInputMethodLayout};
    for (int i = 0; i < n; ++i)
        list[i] = all[i];
    return n;
}

HKL GetKeyboardLayout(DWORD)
{
    return CurrentLayout();
}

HKL ActivateKeyboardLayout(HKL layout, UINT)
{
    if (layout != kPlainLayout && !(layout == kInputMethodLayout && SessionHasInputMethod()))
        return nullptr;
    HKL previous = CurrentLayout();
    CurrentLayout() = layout;
    // The window that lost its input method gets it back even when the focus
    // has moved on by the time the previous layout returns.
    static QPointer<QWidget> plainWidget;
    if (plainWidget)
        plainWidget->setAttribute(Qt::WA_InputMethodEnabled, true);
    plainWidget = nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (focus && layout == kPlainLayout) {
        focus->setAttribute(Qt::WA_InputMethodEnabled, false);
        plainWidget = focus;
    }
    return previous;
}
