/*
 * Hands a trade's non-empty voice notes to the player under its lock, optionally replacing the
 * owner's queue and then holding it.
 */
#include "replay/VoiceQueue.h"

#include <vector>

#include "replay/TradeDetail.h"
#include "platform/base/Sync.h"
#include "replay/WavePlayer.h"

int QueueTradeVoices(IPiZhuMgr& notes, std::int64_t tradeId, CWavePlayer& player, bool replace, bool held,
                     const void* owner)
{
    std::vector<TradeNote> list;
    notes.GetNote(tradeId, list);
    // Queued and held in one step: the player's worker starts nothing between.
    CScopeLock lock(player.GetLock());
    int queued = 0;
    for (const TradeNote& note : list) {
        if (note.sound.IsEmpty())
            continue;
        // Only the first queued note passes replace, so the later notes join behind it instead of
        // clearing it.
        player.Play(note.sound, true, replace && queued == 0, owner);
        ++queued;
    }
    if (held)
        player.Hold(owner);
    return queued;
}
