// What the main view asks of each of its top-level pages.
#pragma once

#include "platform/ui/UiApi.h"

// One entry of the keyboard wizard (defined by the quote windows).
struct KeyWizardItem;

class PageInterface {
public:
    // Every toolbar or menu command that reaches the main view.
    virtual void OnViewCommand([[maybe_unused]] WPARAM wParam, [[maybe_unused]] LPARAM lParam) {}
    virtual void OnKeyWizardItem([[maybe_unused]] const KeyWizardItem& item) {}
    virtual void OnPageShow() {}
    // The default layout is applied (the quote page only).
    virtual void CreateDefault() {}
    // The current page was chosen again; OnPageShow follows.
    virtual void OnPageReselect() {}
    virtual void OnPageHide() {}

protected:
    ~PageInterface() = default;
};
