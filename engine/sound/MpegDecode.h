// MPEG audio decoding (mp3 and its layer 1 and 2 siblings) over libmpg123:
// a file opened for 16-bit output at its own rate and channel count, read a
// block at a time and sought by time. The encoder's delay and padding are
// left out, so a file decodes to the frames it was made from. One decoder is
// used by one thread at a time.
#pragma once

#include <cstdint>

struct mpg123_handle_struct;

struct SMpegDecoder {
    mpg123_handle_struct* handle = nullptr;  // null while closed
    int32_t rate = 0;
    int32_t channels = 0;                    // 1 or 2
    int fd = -1;                             // the open file, closed with the decoder
    int pendingError = 0;                    // met after the frames the last read gave
};

// Opens the file and reads up to its first frame. False, with nothing kept
// open and the decoder's reason in *why, when the file does not open, is no
// regular file (a pipe or a device, which could keep the open waiting for
// ever, is refused at once) or holds no MPEG audio it can decode.
bool MpegDecoder_Open(SMpegDecoder* decoder, const char* path, const char** why);
// Decodes up to `bytes` bytes (whole 16-bit frames) into dest: the bytes
// written, 0 at the end of the file, -1 after an error (its text in *why).
// An error met after some frames comes at the next read, those frames first.
int32_t MpegDecoder_Read(SMpegDecoder* decoder, char* dest, int32_t bytes, const char** why);
// Moves to a time from the start (0: the start); false when it cannot.
bool MpegDecoder_Seek(SMpegDecoder* decoder, int64_t milliseconds);
void MpegDecoder_Close(SMpegDecoder* decoder);
