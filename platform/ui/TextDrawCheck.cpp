/*
 * Holds one process-wide observer, created on first use; a report reaches it only while it is
 * non-empty.
 */
#include "platform/ui/TextDrawCheck.h"

namespace {

TextDrawObserver& Observer()
{
    static TextDrawObserver observer;
    return observer;
}

}  // namespace

void SetTextDrawObserver(TextDrawObserver observer)
{
    Observer() = std::move(observer);
}

bool TextDrawCheckOn()
{
    return static_cast<bool>(Observer());
}

void ReportTextDraw(const TextDrawRecord& record)
{
    if (Observer())
        Observer()(record);
}
