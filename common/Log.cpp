/*
 * Appends timestamped lines to one log file per local day under the program folder, with every
 * write serialised by a single mutex. The file stays open between lines and is reopened only when
 * the day's file name changes. The time comes from the test clock when one is set, and from the
 * wall clock otherwise.
 */
#include "common/Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "common/Paths.h"
#include "platform/base/FileSystem.h"

namespace {

struct LogState {
    std::mutex lock;  // keeps lines of concurrent threads whole and in order
    FILE* file = nullptr;
    CString path;
    std::function<std::int64_t()> clock;
};

LogState& State()
{
    static LogState* state = new LogState;  // lives to the very end of the process
    return *state;
}

bool OpenFor(LogState& s, const CString& path)
{
    // Same file name and the file is still open: the open file is reused.
    if (path == s.path && s.file)
        return true;
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    FILE* f = OpenFile(path, "a+");
    if (!f)
        return false;  // the remembered path stays, so the next line tries again
    std::fseek(f, 0, SEEK_END);
    s.file = f;
    s.path = path;
    return true;
}

}  // namespace

void SetLogClock(std::function<std::int64_t()> clock)
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.clock = std::move(clock);
}

void WriteLog(const CString& text)
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);

    CString folder = GetModuleDir() + "\\log";
    CreateFolder(folder);

    // The file name and the line's timestamp both come from this one tm, so a line never lands in
    // another day's file.
    std::time_t now = s.clock ? static_cast<std::time_t>(s.clock()) : std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    CString path;
    path.Format("%s\\RorerAde_%d%02d%02d.log", folder.GetString(), tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    if (!OpenFor(s, path))
        return;
    std::fprintf(s.file, "%d-%02d-%02d %02d:%02d:%02d %s\n", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                 tm.tm_hour, tm.tm_min, tm.tm_sec, text.GetString());
    // Each line is flushed at once, so it reaches the file even if the process ends without
    // closing it.
    std::fflush(s.file);
}
