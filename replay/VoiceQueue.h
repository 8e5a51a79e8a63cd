// Queues the voice notes of a trade for playing, in note order: the first
// replaces whatever the player has queued, the rest follow it.
#pragma once

#include <cstdint>

#include "replay/OrderBackPlayNotify.h"

class CWavePlayer;

// The number of voice notes handed to the player.
int QueueTradeVoices(IPiZhuMgr& notes, std::int64_t tradeId, CWavePlayer& player);
