#include "replay/WavePlayer.h"

#include <algorithm>
#include <atomic>

#include "platform/base/FileSystem.h"
#include "platform/media/WavePlayback.h"

namespace {

class DefaultVoiceOutput : public IVoiceOutput {
public:
    bool Open(const char* gbkPath) override { return m_playback.Open(gbkPath); }
    bool Play() override { return m_playback.Play(); }
    DWORD GetMode() override { return m_playback.GetMode(); }
    void Stop() override { m_playback.Stop(); }
    void Close() override { m_playback.Close(); }

private:
    CWavePlayback m_playback;
};

// Shutdown waits this long at most for the worker; one poll plus a device
// call fit in it many times over.
constexpr DWORD kJoinMs = 10000;

} // namespace

std::unique_ptr<IVoiceOutput> CreateDefaultVoiceOutput()
{
    return std::make_unique<DefaultVoiceOutput>();
}

std::atomic<CWavePlayer*> g_override{nullptr};

CWavePlayer& CWavePlayer::GetInstance()
{
    if (CWavePlayer* player = g_override.load())
        return *player;
    static CWavePlayer player;
    return player;
}

void CWavePlayer::SetInstanceOverride(CWavePlayer* player)
{
    g_override = player;
}

CWavePlayer::CWavePlayer(std::unique_ptr<IVoiceOutput> output) : m_wake(FALSE, FALSE), m_output(std::move(output))
{
    m_worker = StartThread([this] { Run(); });
}

CWavePlayer::~CWavePlayer()
{
    Shutdown();
}

void CWavePlayer::Play(const CString& text, bool remote, bool replace, const void* owner)
{
    CScopeLock lock(m_lock);
    if (m_shutDown)
        return;
    if (replace) {
        // A note row's voice comes before everything: the voice that plays
        // stops, a replay's to play again from its start afterwards.
        if (!owner) {
            auto playing = PlayingItem();
            if (playing != m_queue.end())
                playing->playing = false;
            StopLocked();
        }
        DropLocked(owner);
        m_held.erase(owner);
    }
    VoiceQueueItem item;
    item.owner = owner;
    if (remote) {
        item.key = text;
        std::string local;
        // A download the centre refuses never reports back: the item would
        // hold up every voice queued behind it, so it fails at once.
        if (!GetTickvault()->DownloadUserFile(text.ToStdString(), this, &local))
            item.state = VoiceQueueItem::kFailed;
        item.localPath = local.c_str();
    } else {
        if (!FileExists(text))
            return;
        item.localPath = text;
        item.state = VoiceQueueItem::kReady;
    }
    if (replace && !owner)
        m_queue.insert(m_queue.begin(), item);
    else
        m_queue.push_back(item);
    m_wake.SetEvent();
}

void CWavePlayer::OnFileDownloaded(int result, std::string objectName, std::string localPath)
{
    (void)localPath;
    {
        CScopeLock lock(m_lock);
        for (VoiceQueueItem& item : m_queue) {
            if (item.key == objectName.c_str() && item.state == VoiceQueueItem::kWaiting)
                item.state = result != 0 ? VoiceQueueItem::kReady : VoiceQueueItem::kFailed;
        }
    }
    m_wake.SetEvent();
}

void CWavePlayer::Stop()
{
    CScopeLock lock(m_lock);
    StopLocked();
}

void CWavePlayer::StopLocked()
{
    if (!m_deviceOpen)
        return;
    m_output->Close();
    m_deviceOpen = false;
}

std::vector<VoiceQueueItem>::iterator CWavePlayer::PlayingItem()
{
    return std::find_if(m_queue.begin(), m_queue.end(), [](const VoiceQueueItem& item) { return item.playing; });
}

void CWavePlayer::DropLocked(const void* owner)
{
    auto playing = PlayingItem();
    if (playing != m_queue.end() && playing->owner == owner)
        StopLocked();
    std::erase_if(m_queue, [owner](const VoiceQueueItem& item) { return item.owner == owner; });
}

void CWavePlayer::StopAndClear(const void* owner)
{
    CScopeLock lock(m_lock);
    DropLocked(owner);
}

void CWavePlayer::Hold(const void* owner)
{
    CScopeLock lock(m_lock);
    m_held.insert(owner);
    auto playing = PlayingItem();
    if (playing == m_queue.end() || playing->owner != owner)
        return;
    StopLocked();
    playing->playing = false;
}

void CWavePlayer::Resume(const void* owner)
{
    {
        CScopeLock lock(m_lock);
        if (!m_held.erase(owner))
            return;
    }
    m_wake.SetEvent();
}

bool CWavePlayer::IsHeld(const void* owner) const
{
    CScopeLock lock(m_lock);
    return m_held.count(owner) != 0;
}

void CWavePlayer::Shutdown()
{
    {
        CScopeLock lock(m_lock);
        StopLocked();
        m_shutDown = true;
        m_queue.clear();
        m_stop = true;
    }
    GetTickvault()->DownloadUserFile(std::string(), this, nullptr);
    m_wake.SetEvent();
    // Not under the lock: the worker takes it on every round.
    if (m_worker && m_worker->Join(kJoinMs))
        m_worker.reset();
}

std::vector<VoiceQueueItem> CWavePlayer::GetQueue() const
{
    CScopeLock lock(m_lock);
    return m_queue;
}

bool CWavePlayer::IsDeviceOpen() const
{
    CScopeLock lock(m_lock);
    return m_deviceOpen;
}

void CWavePlayer::Run()
{
    m_wake.Wait(kPollMs);
    for (;;) {
        {
            CScopeLock lock(m_lock);
            if (m_stop)
                break;
            Poll();
        }
        m_wake.Wait(kPollMs);
    }
}

void CWavePlayer::Poll()
{
    auto playing = PlayingItem();
    if (playing != m_queue.end()) {
        // Anything but playing means done: finished, failed, or the device
        // was closed under it by a stop.
        if (!m_deviceOpen || m_output->GetMode() != MCI_MODE_PLAY) {
            StopLocked();
            m_queue.erase(playing);
            m_wake.SetEvent();
        }
        return;
    }
    // The first voice due: an owner's voices play in their order, so one
    // still downloading keeps the owner's later ones waiting, not others'.
    std::set<const void*> waiting = m_held;
    for (auto item = m_queue.begin(); item != m_queue.end(); ++item) {
        if (waiting.count(item->owner))
            continue;
        if (item->state == VoiceQueueItem::kWaiting) {
            waiting.insert(item->owner);
        } else if (item->state == VoiceQueueItem::kFailed) {
            m_queue.erase(item);
            m_wake.SetEvent();
            return;
        } else {
            item->playing = true;
            StopLocked();
            if (m_output->Open(item->localPath) && m_output->Play()) {
                m_deviceOpen = true;
            } else {
                m_output->Close();
                m_queue.erase(item);
                m_wake.SetEvent();
            }
            return;
        }
    }
}
