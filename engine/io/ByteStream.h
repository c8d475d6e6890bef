// The engine's growable little-endian byte stream with a 64-bit position: the
// saved text forms of data structures (values, then the whole stream as hex),
// the image and model loaders, zlib blocks of the game data, whole files for
// the legacy sound layer, and the keyed unscrambling of script records.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteStream {
public:
    // Not borrowed, position 0; a cleared block of initialCapacity bytes when
    // above 0, else no buffer.
    explicit ByteStream(int64_t initialCapacity = 0);
    ~ByteStream();  // Free
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // Streams live in memory-manager blocks; new gives null when memory runs out.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Releases the buffer unless borrowed; capacity 0, no buffer. The position
    // and the borrowed flag stay.
    void Free();
    // Free, then releases the stream object (made with new).
    void Delete();

    // Views the given bytes: buffer, capacity = size, position 0. The borrowed
    // flag is left as it is: set it first (SetBorrowed) to view bytes the
    // stream must not free; a stream that is not borrowed takes the block over
    // and frees it later, so it must then be a memory-manager block. A buffer
    // the stream owned before is released first, unless the new bytes lie in it.
    void Init(void* bytes, int64_t size);

    bool IsBorrowed() const { return m_borrowed; }
    void SetBorrowed(bool borrowed) { m_borrowed = borrowed; }

    uint8_t* GetBuffer() const { return m_buffer; }
    int64_t GetPosition() const { return m_position; }
    int64_t GetSize() const { return m_capacity; }  // the capacity

    void SetPosition(int64_t position) { m_position = position; }
    // Origin 0: offset from the start; 1: from the position; 2: from the
    // capacity. Only the low 16 bits of the origin count; any other origin
    // changes nothing. Returns the position.
    int64_t Seek(int64_t offset, int origin);

    // Stores n bytes at the position and advances; the capacity grows to
    // max(2 x capacity, position + n) when they do not fit (bytes skipped
    // between the old end and a position past it are zero). Returns n, or 0
    // (nothing changed) for a null source, n <= 0, a negative position, a
    // borrowed buffer that is too small (it is never grown) or a failed
    // allocation.
    int64_t Write(const void* bytes, int64_t n);
    // Fixed-size values, little-endian. Each grows the stream like Write and
    // advances by 4 or 8; when the bytes cannot be stored (see Write) nothing
    // changes and the result is false.
    bool WriteInt32(int32_t value);
    bool WriteInt64(int64_t value);
    bool WriteDouble(double value);
    // int32 length in bytes (0 for a null text), then the bytes without the
    // terminator. False, nothing written, when it cannot be stored whole.
    bool WriteString(const char* text);

    // Copies min(n, capacity - position) bytes from the position and advances.
    // Returns the count: 0 for a null destination, n <= 0 or nothing left
    // (a position outside the stream included).
    int64_t Read(void* destination, int64_t n);
    int64_t ReadBytes(void* destination, int64_t n) { return Read(destination, n); }
    // The value at the position, advancing by 4 or 8; 0 and no move when the
    // value does not lie wholly inside the stream.
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    // Reads an int32 length (a truncated length takes the bytes that are left
    // as its low bytes and moves to the end), then that many bytes. Returns a
    // new NUL-terminated memory-manager block (the caller frees it), or null
    // for a length of 0 or below. A length beyond the end takes what is there.
    char* ReadString();

    // The bytes from 0 to the position as upper-case hex, two digits each,
    // high nibble first: a new NUL-terminated memory-manager block, or null
    // when the position is 0 or less. Stops at the capacity should the
    // position lie past it.
    char* ToHex() const;
    // Replaces the contents with the bytes of a hex text, read two characters
    // at a time from its start while both are hex digits (either case); a lone
    // trailing digit and everything after the first pair that is not two hex
    // digits are ignored. Capacity = the number of pairs, position 0. Nothing
    // happens for a null or empty text. A borrowed view is dropped (never
    // freed) and the stream owns its new bytes.
    void FromHex(const char* text);

    // Takes bytes from another stream; returns the count handled. The
    // borrowed flag becomes borrow, except as noted.
    // - n = 0: the source's whole buffer is appended (Write) and the source's
    //   position becomes its capacity; the stream owns its copy (not borrowed).
    // - borrow: the stream views the source's bytes from the source's position
    //   (count = n, cut to what the source has left); position = count; the
    //   source's position advances by count.
    // - otherwise: n (cut to what the source has left) bytes are appended and
    //   the source's position advances by that count.
    // A stream that owned a buffer releases it before it borrows; a borrowed
    // stream that is to own its bytes first copies its view into a block of
    // its own. A stream given itself as source handles nothing.
    int64_t ReadFrom(ByteStream* source, int64_t n, bool borrow);

    // Releases an owned buffer, then reads the whole file from the save area
    // when it is there, else from the game bundle (ByteStreamFileSource, below);
    // the stream owns a new block with the bytes after the first skip bytes
    // (skip is cut to 0..length) and capacity = length - skip. A file found in
    // neither place leaves the stream empty. The position is not changed.
    // Returns true when a file was read. The stream takes the block the file
    // was read into: the file is read once and not copied.
    bool LoadFile(const char* fileName, int64_t skip);

    // How LoadFileWithin ended.
    enum class FileLoad : uint8_t {
        kLoaded,
        kMissing,   // in neither place, or it could not be read
        kTooLarge,  // larger than the bytes allowed: refused unread
        kNoMemory,  // its block could not be had
        kGaveUp,    // its read gave up between two of its steps
    };
    // LoadFile (nothing skipped) for files whose size is outside input: a
    // file larger than maxBytes is refused before any of it is read (its
    // size through fileSize), and the block for one within it is made in the
    // form that may fail, so a file never ends the process. A source that
    // reads in steps asks giveUp (when given) before each of them
    // (ByteStream_ReadGivesUp): true ends the read there, the file not loaded.
    FileLoad LoadFileWithin(const char* fileName, int64_t maxBytes, int64_t* fileSize,
                            bool (*giveUp)() = nullptr);

    // Replaces each byte from start over count bytes (count <= 0: up to the
    // capacity) by its image under the inverse of the key's permutation
    // (Scramble_BuildTable). The range is cut to the stream. Main thread only.
    void Unscramble(int32_t key, int64_t start, int64_t count);
    // The forward mapping, which Unscramble undoes; for writers of scrambled data.
    void Scramble(int32_t key, int64_t start, int64_t count);

private:
    bool Reserve(int64_t bytes);  // room for bytes at the position; false when it cannot be made
    bool MakeOwned();             // copies a borrowed view into a block of our own
    bool WriteFixed(const void* bytes, int64_t n);

    bool m_borrowed = false;
    int64_t m_capacity = 0;
    int64_t m_position = 0;
    uint8_t* m_buffer = nullptr;
};

// ---------------------------------------------------------------------------
// zlib

// Reads an int32 length L at the source's position (L = 0 when the position
// is at or past its end or fewer than 4 bytes remain), then inflates the L
// bytes that follow (cut to what is there), or for L = 0 the source's whole
// buffer from offset 0, after which the source's position is its capacity.
// Returns a new stream (position 0; release it with Delete) or null when
// inflate fails. Prints "ZDecompressStream %d\n" and, on success,
// "Done ZDecompressStream\n" on the debug console.
ByteStream* ZDecompressStream(ByteStream* source);

// Inflates zlib data (RFC 1950) from the source's position, appending the
// output to the destination; the source's position advances over the bytes
// inflate consumed. Returns 0 at the end of the zlib stream, the zlib error
// code (Z_DATA_ERROR, Z_MEM_ERROR, ...; a preset dictionary counts as
// Z_DATA_ERROR, input that ends early as Z_DATA_ERROR), or -1 when the
// destination cannot take the output.
int ZStream_Inflate(ByteStream* source, ByteStream* destination);

// ---------------------------------------------------------------------------
// Scramble tables

// Fills the two shared 256-entry tables for the key: a permutation of 0..255
// made from the identity by a fixed number of swaps of neighbouring entries at
// positions that step through the table by a key-derived amount, and its
// inverse. Main thread only.
void Scramble_BuildTable(int32_t key);
const uint8_t* Scramble_Table();    // the permutation of the last build
const uint8_t* Unscramble_Table();  // its inverse

// ---------------------------------------------------------------------------
// Where LoadFile reads from: the save area first, then the game bundle. The
// readers return a new memory-manager block holding the whole file (the
// caller frees it) and its length, or null. With maxBytes at 0 or above, a
// file larger is not read (null, *length its size) and the block is made in
// the form that may fail; below 0 any file is read. The platform layer
// installs the real one; until then (and after setting null) no file is
// found.
struct ByteStreamFileSource {
    bool (*saveFileExists)(const char* name);
    uint8_t* (*readSaveFile)(const char* name, int64_t maxBytes, int64_t* length);
    bool (*bundleFileExists)(const char* name);
    uint8_t* (*readBundleFile)(const char* name, int64_t maxBytes, int64_t* length);
};
void ByteStream_SetFileSource(const ByteStreamFileSource* source);
// Asked by a source's reader before each step of a read in steps (a block
// of the file): true when the LoadFileWithin it reads for was given a
// giveUp that says to stop, and the reader then gives the file up (null).
// On the reading thread, within a reader's call.
bool ByteStream_ReadGivesUp();
