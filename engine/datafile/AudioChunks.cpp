// The audio chunks of the data file and the audio engine's switches.
#include "engine/datafile/AudioChunks.h"

#include "engine/datafile/DataReader.h"
#include "engine/datafile/Options.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"

namespace {

// The chunk's bytes and the whole image they sit in: the audio engine keeps
// pointers into the image and checks every offset against its size.
struct ChunkBytes {
    const uint8_t* data;
    uint32_t size;
    const uint8_t* image;
    size_t imageSize;
};

ChunkBytes Bytes(DataChunk& chunk) {
    DataReader& file = chunk.file;
    return {file.Image() + chunk.offset, chunk.length, file.Image(), file.ImageSize()};
}

// The chunk's bytes for the audio engine; false when the game uses the legacy layer.
bool Read(DataChunk& chunk, ChunkBytes* out) {
    AudioChunks_ApplySwitches();
    if (!Option_Get().newAudio) return false;
    *out = Bytes(chunk);
    return true;
}

}  // namespace

void AudioChunks_ApplySwitches() {
    Audio_SetDisabled(Runner_Settings().noAudio);
    Audio_SetNewAudio(Option_Get().newAudio);
}

bool Audio_LoadSoundChunk(DataChunk& chunk) {
    ChunkBytes b;
    if (!Read(chunk, &b)) {
        b = Bytes(chunk);
        return Sound_Init(b.data, b.size, b.image, b.imageSize);
    }
    return Audio_Load(b.data, b.size, b.image, b.imageSize);
}

bool Audio_LoadWaveChunk(DataChunk& chunk) {
    ChunkBytes b;
    if (!Read(chunk, &b)) {
        b = Bytes(chunk);
        return Wave_Init(b.data, b.size, b.image, b.imageSize);
    }
    return Audio_WAVs(b.data, b.size, b.image, b.imageSize, 0);
}

bool Audio_LoadGroupChunk(DataChunk& chunk) {
    ChunkBytes b;
    if (!Read(chunk, &b)) return true;
    return AudioGroup_Load(b.data, b.size, b.image, b.imageSize);
}

void AudioChunks_Register() {
    DataFile_RegisterChunk("SOND", &Audio_LoadSoundChunk);
    DataFile_RegisterChunk("AUDO", &Audio_LoadWaveChunk);
    DataFile_RegisterChunk("AGRP", &Audio_LoadGroupChunk);
}
