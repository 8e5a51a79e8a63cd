// Lets the modal guard of the window tests quote the program's own message
// box, which draws its caption and text itself.
#include "platform/ui/WndCore.h"
#include "tests/platform/ui/ModalGuard.h"
#include "widgets/MyMessageBox.h"

namespace {

[[maybe_unused]] const bool g_quoted = [] {
    ModalGuard::AddBoxText([](QWidget* modal) -> std::string {
        WndCore* core = WndCore::OfWidget(modal);
        auto* box = core ? dynamic_cast<CMyMessageBox*>(core->wnd) : nullptr;
        if (!box)
            return std::string();
        return std::string(box->m_strCaption.GetString()) + " / " + box->m_strText.GetString();
    });
    return true;
}();

}  // namespace
