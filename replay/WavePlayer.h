// The process-wide voice player: a queue of voice files, some of them still
// downloading from the user's cloud folder, played one after the other by a
// worker thread of its own. Each voice belongs to an owner (a bill replay;
// none for a note row): an owner's replace, stop and hold touch its own
// voices only, so that one replay never plays, stops or holds another's.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/WinTypes.h"

// The sound output the player drives; the real one plays on the default
// output device, tests substitute their own.
class IVoiceOutput {
public:
    virtual ~IVoiceOutput() = default;
    virtual bool Open(const char* gbkPath) = 0;
    virtual bool Play() = 0;
    virtual DWORD GetMode() = 0;   // MCI_MODE_* of platform/media/WavePlayback.h
    virtual void Stop() = 0;
    virtual void Close() = 0;
};

std::unique_ptr<IVoiceOutput> CreateDefaultVoiceOutput();

struct VoiceQueueItem {
    enum State { kFailed = -1, kWaiting = 0, kReady = 1 };
    CString key;        // the cloud object name; empty for a local file
    CString localPath;
    int state = kWaiting;
    bool playing = false;
    const void* owner = nullptr;
};

class CWavePlayer : public IFileDownloadNotify {
public:
    static constexpr DWORD kPollMs = 500;

    // The one player of the program, built on first use (or the player that
    // a test put in its place).
    static CWavePlayer& GetInstance();
    static void SetInstanceOverride(CWavePlayer* player);

    explicit CWavePlayer(std::unique_ptr<IVoiceOutput> output = CreateDefaultVoiceOutput());
    virtual ~CWavePlayer();
    CWavePlayer(const CWavePlayer&) = delete;
    CWavePlayer& operator=(const CWavePlayer&) = delete;

    // A remote text is a cloud object name that is fetched first; a local
    // one a file path (nothing is queued when the file is missing). Replace
    // first drops the owner's voices, stopping the one that plays. Without
    // an owner (a click on a note row) the new voice plays at once: whatever
    // plays stops, a replay's voice to play again from its start after it.
    void Play(const CString& text, bool remote, bool replace, const void* owner = nullptr);
    void OnFileDownloaded(int result, std::string objectName, std::string localPath) override;
    // Closes the open device.
    void Stop();
    // Stops the owner's voice and drops its queue in one step (a row's stop
    // button, a replay that goes).
    void StopAndClear(const void* owner = nullptr);
    // Holds the owner's voices: the one that plays stops and plays again
    // from its start once they go on; none of them starts meanwhile, the
    // voices of others play. A replacing Play ends the hold (a new choice of
    // the user's), Resume goes on with the voices where they stopped.
    void Hold(const void* owner = nullptr);
    void Resume(const void* owner = nullptr);
    bool IsHeld(const void* owner = nullptr) const;
    // Stops, withdraws from the downloads, empties the queue and waits for
    // the worker to end. The player plays nothing afterwards.
    void Shutdown();

    std::vector<VoiceQueueItem> GetQueue() const;
    bool IsDeviceOpen() const;
    CCriticalSection& GetLock() { return m_lock; }

private:
    void Run();
    void Poll();
    void StopLocked();
    // The voice that plays (at most one), or the end of the queue.
    std::vector<VoiceQueueItem>::iterator PlayingItem();
    // Drops the owner's voices, stopping the one that plays.
    void DropLocked(const void* owner);

    mutable CCriticalSection m_lock;
    std::vector<VoiceQueueItem> m_queue;
    CEvent m_wake;          // auto reset
    bool m_stop = false;
    bool m_shutDown = false;
    std::set<const void*> m_held;  // owners whose voices wait
    std::unique_ptr<IVoiceOutput> m_output;
    bool m_deviceOpen = false;
    std::unique_ptr<CThread> m_worker;
};
