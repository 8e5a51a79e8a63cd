/*
 * Reads layout records into plain values, calling the caller's readers for window records at the
 * point where they stand in the archive. Counts are bounded, and a failed read marks the archive
 * failed, so each reader after it stops.
 */
#include "shell/LayoutArchive.h"

PageRecord ReadPageRecord(CArchive& ar, const WorkspaceRecordReader& readWorkspace)
{
    PageRecord page;
    ar >> page.Version;
    // Below version 5 only the version is read; Workspaces stays 0 and Current stays -1.
    if (page.Version < 5 || ar.IsFailed())
        return page;
    int count = 0;
    ar >> count;
    // A negative count or one above 64, such as 65, fails the archive before any workspace is
    // read.
    if (ar.IsFailed() || count < 0 || count > kMaxStoredWorkspaces) {
        ar.MarkFailed();
        return page;
    }
    for (int i = 0; i < count && !ar.IsFailed(); ++i) {
        CString name;
        ar >> name;
        if (ar.IsFailed())
            break;
        // A missing reader fails the archive just as a refusing one does.
        if (!readWorkspace || !readWorkspace(ar, i, name)) {
            ar.MarkFailed();   // a record nobody can read: the rest is lost
            return page;
        }
        ++page.Workspaces;
    }
    // Version 5 stores no current tab, so the first is chosen if any workspace was read; version 5
    // with none leaves -1.
    if (page.Version == 5 && page.Workspaces > 0)
        page.Current = 0;
    else if (page.Version >= 6)
        ar >> page.Current;
    return page;
}

FloatFrameRecord ReadFloatFrameRecord(CArchive& ar)
{
    int version = 0, left = 0, top = 0, right = 0, bottom = 0;
    BYTE maximised = 0;
    ar >> version >> left >> top >> right >> bottom >> maximised;
    FloatFrameRecord frame;
    frame.Rect = CRect(left, top, right, bottom);
    // Only a stored byte of exactly 1 counts as maximised.
    frame.Maximised = maximised == 1;
    return frame;
}

bool ReadFloatFrameBlock(CArchive& ar, CSize screen, const FloatFrameReader& readFrame)
{
    int version = 0, width = 0, height = 0, count = 0;
    ar >> version >> width >> height >> count;
    if (ar.IsFailed() || count < 0 || count > kMaxStoredFrames) {
        ar.MarkFailed();
        return false;
    }
    // One flag for every frame: a block stored at 3840x1080 and read on 1920x1080 gives true.
    const bool screenChanged = width != screen.cx || height != screen.cy;
    for (int i = 0; i < count && !ar.IsFailed(); ++i) {
        const FloatFrameRecord frame = ReadFloatFrameRecord(ar);
        if (ar.IsFailed())
            break;
        if (!readFrame || !readFrame(ar, frame, screenChanged)) {
            ar.MarkFailed();
            return false;
        }
    }
    return !ar.IsFailed();
}

bool ReadFrameLayoutHead(CArchive& ar, int& version, CString& key)
{
    version = 0;
    key.Empty();
    ar >> version;
    // The key exists only from version 16 on; earlier versions leave it empty.
    if (version >= 16 && !ar.IsFailed())
        ar >> key;
    return !ar.IsFailed();
}

std::vector<std::pair<int, CString>> ReadIndicatorList(CArchive& ar)
{
    std::vector<std::pair<int, CString>> list;
    int count = 0;
    ar >> count;
    // The count is not bounded here; the loop stops at the first failed read, and an entry whose
    // read failed is not added.
    for (int i = 0; i < count && !ar.IsFailed(); ++i) {
        std::pair<int, CString> entry;
        ar >> entry.first >> entry.second;
        if (!ar.IsFailed())
            list.push_back(entry);
    }
    return list;
}
