/*
 * Converts between GBK bytes and QString. Text that is all ASCII takes a Latin-1 fast path, which
 * gives the same characters below 0x80. Other text goes through UTF-16.
 */
#include "platform/ui/QtText.h"

#include "platform/base/CodePage.h"

QString ToQ(std::string_view gbk)
{
    bool ascii = true;
    for (char c : gbk) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    std::u16string wide = GbkToUtf16(gbk);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

CString FromQ(const QString& text)
{
    // Views QString's own UTF-16 storage without copying it.
    std::u16string_view wide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    return CString(Utf16ToGbk(wide));
}
