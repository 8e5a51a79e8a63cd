#include "replay/VoiceQueue.h"

#include <vector>

#include "replay/TradeDetail.h"
#include "replay/WavePlayer.h"

int QueueTradeVoices(IPiZhuMgr& notes, std::int64_t tradeId, CWavePlayer& player, bool replace)
{
    std::vector<TradeNote> list;
    notes.GetNote(tradeId, list);
    int queued = 0;
    for (const TradeNote& note : list) {
        if (note.sound.IsEmpty())
            continue;
        player.Play(note.sound, true, replace && queued == 0);
        ++queued;
    }
    return queued;
}
