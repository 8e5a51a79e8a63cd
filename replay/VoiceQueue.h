// Queues the voice notes of a trade for playing, in note order. With replace
// the first one replaces whatever the player has queued (the user went to
// the trade); without it they all follow what is queued (replay ran on into
// the trade). With held the queue is handed over held (a paused replay):
// nothing of it plays until the player goes on. The voices are the owner's
// (the replay that queues them): its replace and hold touch no one else's.
#pragma once

#include <cstdint>

#include "include/OrderBackPlayNotify.h"

class CWavePlayer;

// The number of voice notes handed to the player.
int QueueTradeVoices(IPiZhuMgr& notes, std::int64_t tradeId, CWavePlayer& player, bool replace = true,
                     bool held = false, const void* owner = nullptr);
