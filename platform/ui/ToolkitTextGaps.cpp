#include "platform/ui/ToolkitTextGaps.h"

#include <cstring>

namespace {

struct Gap {
    const char* context;
    const char* source;
    const char16_t* chinese;
};

// The names the file list gives what is not a file of a known type.
constexpr Gap kGaps[] = {
    {"QAbstractFileIconProvider", "Drive", u"驱动器"},
    {"QAbstractFileIconProvider", "File", u"文件"},
    {"QAbstractFileIconProvider", "Folder", u"文件夹"},
    {"QAbstractFileIconProvider", "Shortcut", u"快捷方式"},
    {"QAbstractFileIconProvider", "Unknown", u"未知"},
};

}  // namespace

QString ToolkitTextGaps::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText)
        return {};
    for (const Gap& gap : kGaps)
        if (std::strcmp(context, gap.context) == 0 && std::strcmp(sourceText, gap.source) == 0)
            return QString::fromUtf16(gap.chinese);
    return {};
}
