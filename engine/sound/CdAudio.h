// CD audio: the CD built-ins' logic over a media-control back-end that
// takes command strings for the "cdaudio" device and answers in a short
// reply text. The host installs its back-end; this platform's has no CD
// device, so a disc is never present, queries give 0 or false and actions do
// nothing. Results of commands are not checked. Main thread only.
#pragma once

#include <cstdint>

struct CdMediaBackend {
    // Sends one command; the reply (at most replySize - 1 characters and a
    // zero) is "" when the device answers nothing.
    void (*send)(const char* command, char* reply, int32_t replySize) = nullptr;
};
// Installs the back-end (copied; null: none, every command answers "").
void CD_SetBackend(const CdMediaBackend* backend);
bool CD_HasBackend();

bool CD_IsPresent();
void CD_Init();
void CD_OpenDoor();
void CD_CloseDoor();
int32_t CD_NumberOfTracks();
int32_t CD_Length();                 // milliseconds
int32_t CD_TrackLength(int32_t track);
void CD_Play(int32_t first, int32_t last);
void CD_Pause();
void CD_Resume();
void CD_Stop();
bool CD_IsPlaying();
bool CD_IsPaused();
int32_t CD_Track();
int32_t CD_Position();               // milliseconds
int32_t CD_TrackPosition();          // milliseconds into the track
void CD_SetPosition(int32_t milliseconds);
void CD_SetTrackPosition(int32_t milliseconds);

// The media-control built-in: this platform runs no command and answers "".
const char* MCI_Command(const char* command);
