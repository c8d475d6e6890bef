// The runner's side of the legacy sound layer and the audio debug overlay. It
// stays a wiring file because sound stands below draw, font and the run loop:
// the overlay's text and shapes, the frame rate and the legacy layer's stop
// calls into the audio engine are installed here.
#include "engine/runner/AudioLegacyServices.h"

#include <cstdint>

#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/room/Room.h"
#include "engine/runner/AudioFrame.h"
#include "engine/runner/DebugOverlay.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/GameSpeed.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sound/AudioDebugPages.h"
#include "engine/sound/AudioSyncGroup.h"
#include "engine/sound/CdAudio.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sound/LegacyWaves.h"
#include "engine/sound/SoundHardware.h"
#include "engine/sound/NullCdDrive.h"

namespace {

// Fades count in frames of the game speed when it is kept in frames per
// second, else of the room's speed (30 without a room).
int32_t FramesPerSecond() {
    if (Version2Mode && GameHeader_Get().hasGameSpeed) return static_cast<int32_t>(GameSpeed_Get().GetFPS());
    const Room* room = Runner_CurrentRoom();
    return room ? room->speed : 30;
}

// The overlay's own text and shapes, in its coordinate space.
void OutlinedText(float x, float y, uint32_t outline, uint32_t colour, const char* text) {
    DebugDraw_Text(x, y, colour, outline, "%s", text);
}

void PlainText(float x, float y, uint32_t colour, const char* text) { DebugOverlay_Text(x, y, colour, "%s", text); }

void OverlaySize(int32_t* width, int32_t* height) {
    float w = 0, h = 0;
    DebugOverlay_Size(&w, &h);
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
}

AudioDebugDraw DrawServices() {
    AudioDebugDraw draw;
    draw.text = OutlinedText;
    draw.plainText = PlainText;
    draw.rectangle = DebugDraw_Rectangle;
    draw.textWidth = DebugOverlay_TextWidth;
    draw.lineHeight = DebugOverlay_LineHeight();
    draw.windowSize = OverlaySize;
    return draw;
}

}  // namespace

void Runner_StartLegacySounds() {
    SoundHardware_SetFrameRateSource(FramesPerSecond);
    Sound_RestoreAll();
    AudioHooks hooks = Audio_Hooks();
    if (!hooks.stopWave) hooks.stopWave = Wave_StopSlot;
    if (!hooks.stopMusic) hooks.stopMusic = Wave_StopMusic;
    Audio_SetHooks(hooks);
    Audio_SetDebugOverlayWord(&DebugFlags);
    CD_SetBackend(NullCdDrive_Backend());
}

void Runner_StopLegacySounds() {
    AudioHooks hooks = Audio_Hooks();
    if (hooks.stopWave == Wave_StopSlot) hooks.stopWave = nullptr;
    if (hooks.stopMusic == Wave_StopMusic) hooks.stopMusic = nullptr;
    Audio_SetHooks(hooks);
    Audio_SetDebugOverlayWord(nullptr);
    SoundHardware_SetFrameRateSource(nullptr);
    CD_SetBackend(nullptr);
    AudioDebug_SetDraw(nullptr);
}

void DebugOverlay_DrawAudioPages() {
    if (!(DebugFlags & (kDebugFlagAudio | kDebugFlagGraphics))) return;
    const AudioDebugDraw draw = DrawServices();
    AudioDebug_SetDraw(&draw);
    if (DebugFlags & kDebugFlagAudio) AudioDebug_Draw();
    if (DebugFlags & kDebugFlagGraphics) Audio_DrawSyncDebug();
}
