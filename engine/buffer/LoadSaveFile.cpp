// Files read whole into a grow buffer and written back whole, into the save
// area, when closed.
#include "engine/buffer/LoadSaveFile.h"

#include <cstring>
#include <new>

#include "engine/buffer/Buffer.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

// The object is built by placement new in a memory-manager block, so it must go through
// DeleteBuffer, which runs the destructor and then frees the block; a plain delete would not
// match. When bytes is given, the buffer owns that block, which must come from the memory manager
// as well.
IBuffer* NewBuffer(void* bytes, int32_t length) {
    void* place = MM_ALLOC(sizeof(Buffer_Standard), false);
    if (bytes) return new (place) Buffer_Standard(bytes, length, kBufferGrow, 1, true);
    return new (place) Buffer_Standard(0, kBufferGrow, 1);
}

void DeleteBuffer(IBuffer* buffer) {
    if (!buffer) return;
    buffer->~IBuffer();
    MM_FREE(buffer);
}

// The handle takes over the buffer and starts out read-only; LoadSave_FOpen adds the name and sets
// writable afterwards.
LoadSaveFile* NewHandle(IBuffer* buffer, bool textMode) {
    LoadSaveFile* file = static_cast<LoadSaveFile*>(MM_ALLOC(sizeof(LoadSaveFile), true));
    file->buffer = buffer;
    file->textMode = textMode;
    file->fileName = nullptr;
    file->writable = false;
    return file;
}

// The whole file as a buffer (save area first, so what the game wrote hides
// the bundle's copy), or null when neither place has it or it is too large
// for a buffer.
IBuffer* ReadWhole(const char* name) {
    size_t length = 0;
    char* bytes = LoadSave_ReadSaveFile(name, &length);
    if (!bytes) bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return nullptr;
    // Checked before length is narrowed to 32 bits. On refusal the bytes are freed here, since no
    // buffer owns them yet.
    if (!Buffer_BlockFits(static_cast<int64_t>(length), 1)) {
        MM_FREE(bytes);
        return nullptr;
    }
    IBuffer* buffer = NewBuffer(bytes, static_cast<int32_t>(length));
    buffer->usedSize = buffer->size;
    return buffer;
}

// The file ends at usedSize, not size: LoadSave_FWrite may leave spare capacity behind the
// contents.
int32_t End(const LoadSaveFile* file) { return file->buffer->usedSize; }

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The length of the decimal number at the start of [p, p + n): sign, digits
// with an optional point (at least one digit), an optional exponent taken
// only when digits follow it; 0 when none stands there.
size_t NumberLength(const uint8_t* p, size_t n) {
    // For example "-.5e3x" gives 5, "12e+" gives 2 because no digit follows the exponent sign, and
    // "." gives 0.
    size_t i = 0;
    if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && IsDigit(p[i])) ++i, ++digits;
    if (i < n && p[i] == '.') {
        ++i;
        while (i < n && IsDigit(p[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-')) ++j;
        if (j < n && IsDigit(p[j])) {
            while (j < n && IsDigit(p[j])) ++j;
            i = j;
        }
    }
    return i;
}

}  // namespace

LoadSaveFile* LoadSave_FOpen(const char* name, const char* mode) {
    if (!name || !*name || !mode) return nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    // The letters count wherever they stand in mode. "r+" reads and writes, "a" implies both, and
    // "w" or "w+" starts empty without looking at an existing file.
    const bool read = append || std::strchr(mode, 'r') != nullptr;
    const bool write = append || std::strchr(mode, 'w') != nullptr || std::strchr(mode, '+') != nullptr;

    IBuffer* buffer = read ? ReadWhole(name) : nullptr;
    // The mark is stepped over, not removed, so a file opened for writing as well keeps it when
    // saved.
    if (buffer && text && buffer->usedSize >= 3 && std::memcmp(buffer->data, kByteOrderMark, 3) == 0)
        buffer->position = 3;
    // A null buffer fails the open for a read-only mode alone; "r+" and "a" go on with an empty
    // file.
    if (!buffer) {
        if (!write) return nullptr;
        buffer = NewBuffer(nullptr, 0);
    } else if (append) {
        buffer->Seek(kBufferSeekStart, buffer->usedSize);
    }
    LoadSaveFile* file = NewHandle(buffer, text);
    if (write) {
        file->fileName = String_Duplicate(name);
        file->writable = true;
    }
    return file;
}

LoadSaveFile* LoadSave_FOpenMemory(const void* bytes, size_t length) {
    if (!Buffer_BlockFits(static_cast<int64_t>(length), 1)) return nullptr;
    const int32_t n = static_cast<int32_t>(length);
    // The extra byte keeps the block non-empty for length 0 and holds a terminating zero. The
    // buffer is given n as its size, so the terminator is not part of the contents.
    uint8_t* copy = static_cast<uint8_t*>(MM_ALLOC(length + 1, false));
    if (n > 0) std::memcpy(copy, bytes, length);
    copy[n] = 0;
    IBuffer* buffer = NewBuffer(copy, n);
    buffer->usedSize = buffer->size;
    return NewHandle(buffer, false);
}

// Saves the whole used part wherever the position stands, even if nothing was written. The handle
// is gone afterwards also when saving failed, so a false result cannot be retried with it.
bool LoadSave_FClose(LoadSaveFile* file) {
    if (!file) return true;
    bool saved = true;
    if (file->writable && file->fileName) {
        const IBuffer* b = file->buffer;
        saved = LoadSave_WriteSaveFile(file->fileName, b->data, static_cast<size_t>(b->usedSize));
    }
    LoadSave_FDiscard(file);
    return saved;
}

void LoadSave_FDiscard(LoadSaveFile* file) {
    if (!file) return;
    DeleteBuffer(file->buffer);
    MM_FREE(file->fileName);
    MM_FREE(file);
}

int LoadSave_FGetC(LoadSaveFile* file) {
    IBuffer* b = file->buffer;
    if (b->position < 0) b->position = 0;
    if (b->position >= End(file)) {
        // A read at the end still moves the position: in a 3-byte file, the failed read at 3
        // leaves it at 4. The limit keeps the increment from overflowing.
        if (b->position < INT32_MAX) ++b->position;
        return -1;
    }
    // The byte is unsigned, so 0xFF comes back as 255 and cannot be mistaken for the -1 of the
    // end.
    return b->data[b->position++];
}

// Puts '\r' before each '\n' that lacks one, whatever the handle's textMode: "a\nb\r\n" grows from
// 5 to 6 bytes. The result is LoadSave_FWrite's for the expanded text.
int32_t LoadSave_FWriteText(LoadSaveFile* file, const char* text) {
    if (!text || !*text) return 0;
    const size_t n = std::strlen(text);
    size_t breaks = 0;
    for (size_t i = 0; i < n; ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++breaks;
    if (breaks == 0) return LoadSave_FWrite(file, text, 1, static_cast<int64_t>(n));
    char* copy = static_cast<char*>(MM_ALLOC(n + breaks, false));
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) copy[at++] = '\r';
        copy[at++] = text[i];
    }
    const int32_t written = LoadSave_FWrite(file, copy, 1, static_cast<int64_t>(at));
    MM_FREE(copy);
    return written;
}

int32_t LoadSave_FRead(LoadSaveFile* file, void* destination, int64_t itemSize, int64_t count) {
    IBuffer* b = file->buffer;
    if (!destination || itemSize <= 0 || count <= 0) return 0;
    if (b->position < 0) b->position = 0;
    const int64_t left = static_cast<int64_t>(End(file)) - b->position;
    if (left <= 0) return 0;
    // Dividing avoids an overflowing product. With 10 bytes left, 3 items of 4 bytes become a read
    // of 10 bytes, so a partial last item is still delivered.
    const int64_t n = itemSize > left / count ? left : itemSize * count;
    return b->ReadBlock(destination, 1, n);
}

int32_t LoadSave_FWrite(LoadSaveFile* file, const void* source, int64_t itemSize, int64_t count) {
    IBuffer* b = file->buffer;
    if (!source || itemSize <= 0 || count <= 0) return 0;
    if (b->position < 0) b->position = 0;
    const int64_t n = itemSize > INT32_MAX / count ? INT32_MAX : itemSize * count;
    const int64_t end = static_cast<int64_t>(b->position) + n;
    if (end > b->size) {
        // Capacity ahead of the file's end: one copy per doubling, not per write.
        const int64_t doubled = 2 * static_cast<int64_t>(b->size);
        // Size 100 and end 101 grow to 200; size 0 and end 5 grow to 5. If the doubled size is too
        // large, the exact end is tried, and if that does not fit either, the buffer is not
        // resized.
        int64_t grown = doubled > end ? doubled : end;
        if (!Buffer_BlockFits(grown, b->alignment)) grown = end;
        if (Buffer_BlockFits(grown, b->alignment)) b->Resize(static_cast<int32_t>(grown));
    }
    return b->WriteBlock(source, 1, n);
}

int32_t LoadSave_FReadReal(LoadSaveFile* file, double* out) {
    IBuffer* b = file->buffer;
    *out = 0.0;
    if (b->position < 0) b->position = 0;
    const int32_t end = End(file);
    while (b->position < end && IsSpace(b->data[b->position])) ++b->position;
    if (b->position >= end) return 0;
    const uint8_t* at = b->data + b->position;
    const size_t n = NumberLength(at, static_cast<size_t>(end - b->position));
    // The position stays on the character that is no number, past the skipped spaces, so a
    // repeated call stops there again.
    if (n == 0) return 0;
    // The number's own characters, terminated, for the C-locale conversion.
    char local[64];
    char* text = n < sizeof local ? local : static_cast<char*>(MM_ALLOC(n + 1, false));
    std::memcpy(text, at, n);
    text[n] = '\0';
    *out = String_ToDouble(text, nullptr);
    if (text != local) MM_FREE(text);
    // The result leaves out the skipped spaces: "  42" returns 2 but moves the position by 4.
    b->position += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

int32_t LoadSave_FSeek(LoadSaveFile* file, int32_t offset, int32_t origin) {
    if (!file) return 0;
    IBuffer* b = file->buffer;
    switch (origin) {
        case 0:
            return b->Seek(kBufferSeekStart, offset);
        case 1:
            return b->Seek(kBufferSeekRelative, offset);
        case 2: {
            const int32_t end = End(file);
            // From the end, offset counts backwards and is clamped to the file: with end 100, 10
            // goes to 90, -10 to 100 and 500 to 0.
            const int32_t back = offset < 0 ? 0 : (offset < end ? offset : end);
            return b->Seek(kBufferSeekStart, end - back);
        }
        default:
            return b->position;
    }
}

int32_t LoadSave_FTell(LoadSaveFile* file) { return file->buffer->position; }

// True as soon as the position reaches the end, without a failed read first.
bool LoadSave_FEof(LoadSaveFile* file) { return file->buffer->position >= End(file); }

// Consumes nothing, and the end of the file counts as a line end. Both range checks must come
// before data is indexed, as the position can lie outside the contents.
bool LoadSave_FEoln(LoadSaveFile* file) {
    const IBuffer* b = file->buffer;
    if (b->position >= End(file)) return true;
    if (b->position < 0) return false;
    const uint8_t c = b->data[b->position];
    return c == '\r' || c == '\n';
}
