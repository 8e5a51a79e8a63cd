// A stand-in sound output that records what it was asked to play: the sound
// the user hears.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "replay/WavePlayer.h"

namespace bill_fakes {

// The sound the user hears: each voice file the output was asked to play,
// in order.
struct HeardOutput : IVoiceOutput {
    bool Open(const char* path) override
    {
        std::lock_guard<std::mutex> g(lock);
        opened.push_back(path);
        return true;
    }
    bool Play() override
    {
        std::lock_guard<std::mutex> g(lock);
        playing = true;
        return true;
    }
    DWORD GetMode() override
    {
        std::lock_guard<std::mutex> g(lock);
        return playing ? 526 : 525;  // playing for ever once started, else stopped
    }
    void Stop() override { Close(); }
    void Close() override
    {
        std::lock_guard<std::mutex> g(lock);
        playing = false;
    }
    std::vector<std::string> Heard()
    {
        std::lock_guard<std::mutex> g(lock);
        return opened;
    }
    std::mutex lock;
    std::vector<std::string> opened;
    bool playing = false;
};

// A player of its own in the program's place for the scope, with what it
// plays heard.
class HeardPlayer {
public:
    HeardPlayer()
    {
        auto output = std::make_unique<HeardOutput>();
        sound = output.get();
        player = std::make_unique<CWavePlayer>(std::move(output));
        CWavePlayer::SetInstanceOverride(player.get());
    }
    ~HeardPlayer()
    {
        CWavePlayer::SetInstanceOverride(nullptr);
        player->Shutdown();
    }
    std::vector<std::string> Heard() { return sound->Heard(); }
    HeardOutput* sound = nullptr;
    std::unique_ptr<CWavePlayer> player;
};

}  // namespace bill_fakes
