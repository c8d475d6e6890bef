// Instance copy, save and load: the save buffer interface the instance record
// is written through, a save buffer over the engine's byte stream, and the
// error text of the last failed load. CInstance::CopyFrom, SaveToBuffer and
// LoadFromBuffer themselves are declared with the record (Instance.h).
//
// The record is a fixed sequence of typed buffer values (u32, s32, f32, all
// little-endian), then the instance variables in the value save form.
#pragma once

#include <cstdint>

#include "engine/code/ValueConvert.h"

class ByteStream;

// A binary save buffer: the value stream's types plus the two the instance
// record adds. Each read is false when no whole value of that type is left.
class InstanceSaveBuffer : public ValueStream {
public:
    virtual void WriteU32(uint32_t v) = 0;  // buffer_u32
    virtual void WriteF32(float v) = 0;     // buffer_f32
    virtual bool ReadU32(uint32_t& v) = 0;
    virtual bool ReadF32(float& v) = 0;

protected:
    InstanceSaveBuffer() = default;
};

// A save buffer over a ByteStream, at the stream's position. Numbers are
// little-endian; a text is written with its terminator (a null text as the
// empty text). Reads stop at `end`: the end of the data written through this
// buffer, or of the stream's bytes (its size) when reading a stream handed in.
class ByteStreamSaveBuffer final : public InstanceSaveBuffer {
public:
    // dataEnd < 0: the stream's size.
    explicit ByteStreamSaveBuffer(ByteStream& stream, int64_t dataEnd = -1);

    void WriteS32(int32_t v) override;
    void WriteF64(double v) override;
    void WriteU64(uint64_t v) override;
    void WriteString(const char* text) override;
    void WriteU32(uint32_t v) override;
    void WriteF32(float v) override;

    bool ReadS32(int32_t& v) override;
    bool ReadF64(double& v) override;
    bool ReadU64(uint64_t& v) override;
    bool ReadString(char*& text) override;
    bool ReadU32(uint32_t& v) override;
    bool ReadF32(float& v) override;
    int64_t Remaining() const override;

    // Where the data ends (grows with every write past it).
    int64_t End() const { return m_end; }
    // False once a write could not be stored (memory ran out).
    bool WritesOk() const { return m_writesOk; }

private:
    void WriteBytes(const void* bytes, int64_t n);
    bool ReadBytes(void* bytes, int64_t n);

    ByteStream& m_stream;
    int64_t m_end;
    bool m_writesOk = true;
};

// What was wrong with the last record that CInstance::LoadFromBuffer refused
// ("" when the last load succeeded).
const char* InstanceSave_LastError();
