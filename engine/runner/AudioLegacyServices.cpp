// The runner's side of the legacy sound layer and the audio debug overlay. It
// stays a wiring file because sound stands below draw, font and the run loop:
// the overlay's text and shapes, the frame rate and the legacy layer's stop
// calls into the audio engine are installed here.
#include "engine/runner/AudioLegacyServices.h"

#include <cstdint>

#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/font/Text.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/room/Room.h"
#include "engine/runner/AudioFrame.h"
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

// ARGB to the engine's 0xBBGGRR with its alpha.
uint32_t EngineColour(uint32_t argb) { return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF); }
float AlphaOf(uint32_t argb) { return static_cast<float>(argb >> 24) / 255.0f; }

void DrawText(float x, float y, uint32_t colour, const char* text) {
    const uint32_t c = EngineColour(colour);
    Graphics_DrawTextColour(x, y, text, -1, -1, c, c, c, c, AlphaOf(colour));
}

void OutlinedText(float x, float y, uint32_t outline, uint32_t colour, const char* text) {
    const int32_t font = Text_GetFont();
    const int32_t halign = Text_GetHAlign(), valign = Text_GetVAlign();
    Text_SetFont(-1);
    Text_SetHAlign(0);
    Text_SetVAlign(0);
    DrawText(x - 1, y, outline, text);
    DrawText(x + 1, y, outline, text);
    DrawText(x, y - 1, outline, text);
    DrawText(x, y + 1, outline, text);
    DrawText(x, y, colour, text);
    Text_SetFont(font);
    Text_SetHAlign(halign);
    Text_SetVAlign(valign);
}

void Rectangle(float x, float y, float width, float height, uint32_t colour) {
    const float alpha = Draw_GetAlpha();
    Draw_SetAlpha(AlphaOf(colour));
    const uint32_t c = EngineColour(colour);
    Draw_RectangleColour(x, y, x + width, y + height, c, c, c, c, false);
    Draw_SetAlpha(alpha);
}

float TextWidth(const char* text, int32_t) {
    const int32_t font = Text_GetFont();
    Text_SetFont(-1);
    const float width = static_cast<float>(Text_GetWidth(text, -1));
    Text_SetFont(font);
    return width;
}

void WindowSize(int32_t* width, int32_t* height) { RunnerHost_Window().ClientSize(width, height); }

AudioDebugDraw DrawServices() {
    AudioDebugDraw draw;
    draw.text = OutlinedText;
    draw.rectangle = Rectangle;
    draw.textWidth = TextWidth;
    const int32_t font = Text_GetFont();
    Text_SetFont(-1);
    draw.lineHeight = static_cast<float>(Text_GetHeight("M", -1, -1));
    Text_SetFont(font);
    draw.windowSize = WindowSize;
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
    // The fonts are there once the frame draws: the services are made then.
    const AudioDebugDraw draw = DrawServices();
    AudioDebug_SetDraw(&draw);
    if (DebugFlags & kDebugFlagAudio) AudioDebug_Draw();
    if (DebugFlags & kDebugFlagGraphics) Audio_DrawSyncDebug();
}
