// MPEG audio decoding over libmpg123: open, read, seek and close.
#include "engine/sound/MpegDecode.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {

std::once_flag g_initialised;

// The decoder's text for its last error; the texts are the library's own
// and outlive the handle.
const char* LastError(mpg123_handle* handle, int fallback) {
    const int code = handle ? mpg123_errcode(handle) : fallback;
    return mpg123_plain_strerror(code != MPG123_OK ? code : fallback);
}

// Opens a regular file for reading; -1 with the reason otherwise. The open
// itself never waits: a FIFO without a writer would hold it for ever.
int OpenRegularFile(const char* path, const char** why) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = mpg123_plain_strerror(MPG123_BAD_FILE);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *why = "not a regular file";
        return -1;
    }
    // Reads of a regular file do not wait anyway; the decoder expects plain ones.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// A read that yields nothing but a format note is read again; the bound
// keeps a stream that only ever answers so from spinning.
constexpr int kEmptyReads = 16;

}  // namespace

bool MpegDecoder_Open(SMpegDecoder* decoder, const char* path, const char** why) {
    static const char* kNoReason = "";
    if (!why) why = &kNoReason;
    *why = kNoReason;
    if (!decoder) return false;
    *decoder = SMpegDecoder{};
    std::call_once(g_initialised, [] { mpg123_init(); });
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) {
        *why = mpg123_plain_strerror(error);
        return false;
    }
    // Gapless: the encoder's delay and padding are not played. Quiet: the
    // library prints nothing of its own.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    long rate = 0;
    int channels = 0, encoding = 0;
    const int fd = path ? OpenRegularFile(path, why) : -1;
    if (fd < 0) {
        if (!path) *why = mpg123_plain_strerror(MPG123_BAD_FILE);
        mpg123_delete(handle);
        return false;
    }
    // The library reads the descriptor but leaves closing it to us.
    const auto fail = [&](const char* reason) {
        *why = reason;
        mpg123_close(handle);
        mpg123_delete(handle);
        ::close(fd);
        return false;
    };
    if (mpg123_open_fd(handle, fd) != MPG123_OK) return fail(LastError(handle, MPG123_BAD_FILE));
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1 ||
        channels > 2)
        return fail(LastError(handle, MPG123_ERR));
    // The library's buffers take 16-bit frames at the file's own rate.
    mpg123_format_none(handle);
    if (mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return fail(LastError(handle, MPG123_BAD_OUTFORMAT));
    decoder->handle = handle;
    decoder->fd = fd;
    decoder->rate = static_cast<int32_t>(rate);
    decoder->channels = channels;
    return true;
}

int32_t MpegDecoder_Read(SMpegDecoder* decoder, char* dest, int32_t bytes, const char** why) {
    if (!decoder || !decoder->handle || !dest || bytes <= 0) return 0;
    if (decoder->pendingError != 0) {
        if (why) *why = mpg123_plain_strerror(decoder->pendingError);
        decoder->pendingError = 0;
        return -1;
    }
    const int32_t frameBytes = 2 * decoder->channels;
    const size_t want = static_cast<size_t>(bytes - bytes % frameBytes);
    for (int i = 0; i < kEmptyReads; ++i) {
        size_t done = 0;
        const int result = mpg123_read(decoder->handle, dest, want, &done);
        const bool failed = result != MPG123_OK && result != MPG123_NEW_FORMAT && result != MPG123_DONE;
        if (done > 0) {
            // The library hands over what decoded before its error along with it.
            if (failed) {
                const int code = mpg123_errcode(decoder->handle);
                decoder->pendingError = code != MPG123_OK ? code : result;
            }
            return static_cast<int32_t>(done - done % frameBytes);
        }
        if (result == MPG123_DONE) return 0;
        if (failed) {
            if (why) *why = LastError(decoder->handle, result);
            return -1;
        }
    }
    return 0;
}

bool MpegDecoder_Seek(SMpegDecoder* decoder, int64_t milliseconds) {
    if (!decoder || !decoder->handle) return false;
    const int64_t frame = milliseconds > 0 ? milliseconds * decoder->rate / 1000 : 0;
    decoder->pendingError = 0;
    return mpg123_seek(decoder->handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
}

void MpegDecoder_Close(SMpegDecoder* decoder) {
    if (!decoder || !decoder->handle) return;
    mpg123_close(decoder->handle);
    mpg123_delete(decoder->handle);
    if (decoder->fd >= 0) ::close(decoder->fd);
    *decoder = SMpegDecoder{};
}
