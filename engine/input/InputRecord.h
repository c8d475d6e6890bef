// The -record / -playback input file: one raw little-endian frame of the
// input state per frame, no header. A played-back file is untrusted: a frame
// cut short ends the playback, and the typed text is re-terminated and
// recounted.
#pragma once

#include <cstdint>

struct InputState;

inline constexpr int32_t kInputRecordFrameBytes = 5086;

// Closes an open file first. A playback name wins over a record name and
// switches recording off; playback mode holds even when the file cannot be
// opened (the scripts then see no input). While it holds, the window's
// pointer position (device 0, what mouse_x and the views' mouse read) is the
// record's last window position, not the window's: a played-back run that
// aims with the mouse would otherwise follow the desktop's pointer. A record
// file that cannot be opened leaves recording off. Null names: neither.
void IO_OpenRecording(const char* recordFile, const char* playbackFile);
// Closes the file; both modes off.
void IO_CloseRecording();
bool IO_Recording();
bool IO_PlayingBack();

// The frame's bytes in the file's order.
void IO_EncodeRecordFrame(const InputState& state, uint8_t out[kInputRecordFrameBytes]);
// The recorded fields into the state (device mouse x and y are not recorded
// and stay); keyboard_string gets its terminator at entry 1024.
void IO_DecodeRecordFrame(const uint8_t in[kInputRecordFrameBytes], InputState& state);

// IO_Update's steps: write the frame state (and flush), or read the next
// frame into it. At the file's end, or on a frame cut short, nothing more is
// read: the held state stays as last read.
void IO_RecordFrame();
void IO_PlaybackFrame();
