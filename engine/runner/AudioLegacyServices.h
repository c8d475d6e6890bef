// What the runner gives the legacy sound layer, the audio debug pages and the
// CD built-ins at sound start-up: the preloaded legacy sounds loaded into the
// hardware, the stop hooks of sound_stop_all, the frame rate fades count in,
// the debug overlay word and drawing, and this platform's CD back-end.
#pragma once

// After the sound hardware started.
void Runner_StartLegacySounds();
// Before it quits.
void Runner_StopLegacySounds();

// The overlay's audio pages for the frame being drawn: flag 0x10 the sources
// page, flag 0x20 (the graphics page's flag) the sync-group page.
void DebugOverlay_DrawAudioPages();
