// oggtone: encodes a generated sine tone into an Ogg Vorbis image on stdout,
// or a 16-bit PCM WAV file into an Ogg Vorbis file.
//   oggtone <rate> <channels> <frequency> <seconds>
//   oggtone --wav <in.wav> <out.ogg>
// Every channel of a tone carries the same tone at half scale. Tests and the
// game's build run it as a separate process: the encoder's library and the
// engine's integer decoder export the same symbol names, so they never share
// one process.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace {

// Input from either mode is reduced to a rate, a channel count and a frame count, then runs
// through one encoding loop. Samples pass from the analysis buffer to blocks, to packets and to
// Ogg pages, which WritePage puts on the output. The three Vorbis header packets must go out
// before any sound, and a zero-length chunk must close the stream. A failed write clears the flag
// that every encoding loop tests, so encoding stops but cleanup still runs.
bool WritePage(FILE* out, const ogg_page& page) {
    return fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) == static_cast<size_t>(page.header_len) &&
           fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) == static_cast<size_t>(page.body_len);
}

// Widening each byte before shifting keeps a top byte of 0x80 or more out of the sign bit of int.
// Bytes 44 AC 00 00 give 0xAC44, or 44100.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A 16-bit PCM WAV file's samples (interleaved), rate and channel count; false
// with *why naming what is wrong.
bool ReadWav(const char* path, std::vector<int16_t>* samples, long* rate, int* channels, const char** why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return *why = "cannot be read", false;
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return *why = "is not a WAV file", false;
    bool format = false;
    // Walks the chunks after the 12-byte header. The condition guarantees a whole 8-byte chunk
    // header, so the subtraction in the size check below cannot wrap.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = U32(bytes.data() + at + 4);
        const size_t body = at + 8;
        if (size > bytes.size() - body) return *why = "has a chunk running past its end", false;
        // The fields read here reach 16 bytes into the body. A shorter format chunk is skipped
        // like an unknown one, so a later data chunk is then refused.
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (U16(bytes.data() + body) != 1 || U16(bytes.data() + body + 14) != 16)
                return *why = "is not 16-bit PCM", false;
            *channels = U16(bytes.data() + body + 2);
            *rate = long(U32(bytes.data() + body + 4));
            format = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!format) return *why = "has its samples before their format", false;
            // An odd last byte is dropped. The first data chunk ends the search, and anything
            // after it is ignored.
            samples->resize(size / 2);
            for (size_t i = 0; i < samples->size(); ++i) (*samples)[i] = int16_t(U16(bytes.data() + body + 2 * i));
            return true;
        }
        // Chunks are padded to even length: a 5-byte body at 20 puts the next header at 26. If the
        // padding byte is missing at the end of the file, the loop condition simply ends the walk.
        at = body + size + (size & 1);
    }
    return *why = "holds no samples", false;
}

}  // namespace

int main(int argc, char** argv) {
    long rate = 0;
    int channels = 0;
    double frequency = 0, seconds = 0;
    std::vector<int16_t> pcm;
    FILE* out = stdout;
    const bool wav = argc == 4 && std::strcmp(argv[1], "--wav") == 0;
    if (wav) {
        const char* why = "";
        if (!ReadWav(argv[2], &pcm, &rate, &channels, &why)) {
            fprintf(stderr, "oggtone: %s %s\n", argv[2], why);
            return 1;
        }
        if (rate <= 0 || channels <= 0 || channels > 8) {
            fprintf(stderr, "oggtone: %s has %d channels at %ld Hz\n", argv[2], channels, rate);
            return 1;
        }
        // Opened only once the WAV has been read and checked, so a refused input does not truncate
        // an existing output file.
        out = fopen(argv[3], "wb");
        if (!out) {
            fprintf(stderr, "oggtone: %s cannot be written\n", argv[3]);
            return 1;
        }
    } else if (argc == 5) {
        rate = strtol(argv[1], nullptr, 10);
        channels = atoi(argv[2]);
        frequency = strtod(argv[3], nullptr);
        seconds = strtod(argv[4], nullptr);
        if (rate <= 0 || channels <= 0 || channels > 8 || seconds < 0) {
            fprintf(stderr, "oggtone: bad arguments\n");
            return 2;
        }
    } else {
        fprintf(stderr, "usage: oggtone <rate> <channels> <frequency> <seconds>\n       oggtone --wav <in.wav> <out.ogg>\n");
        return 2;
    }
    // Counts samples per channel. Seven stereo samples make 3 frames and the odd one is never
    // read; 0.5 seconds at 44100 Hz makes 22050.
    const long frames =
        wav ? long(pcm.size()) / channels : static_cast<long>(std::lround(seconds * static_cast<double>(rate)));

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
        fprintf(stderr, "oggtone: the encoder refuses %d channels at %ld Hz\n", channels, rate);
        vorbis_info_clear(&vi);
        return 1;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);  // fixed serial: identical images run to run

    ogg_packet header, comment, code;
    // These packets go first and in this order, as Vorbis decoders require. Flushing them before
    // the loop makes the sound start on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    bool ok = true;
    while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(out, page);

    // Phase advance per frame in radians, about 0.0627 for 440 Hz at 44100 Hz. The phase is taken
    // from the absolute frame number, so the wave runs on unbroken across chunks.
    const double step = 2.0 * M_PI * frequency / static_cast<double>(rate);
    long done = 0;
    bool eos = false;
    while (ok && !eos) {
        // 2500 frames go in as 1024, 1024, 452 and finally 0. With no frames at all, the first
        // pass is already the closing one.
        const long chunk = frames - done < 1024 ? frames - done : 1024;
        if (chunk > 0) {
            float** in = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (long i = 0; i < chunk; ++i) {
                if (wav) {
                    // Frame 3, channel 1 of a stereo file is sample 7. Dividing by 32768 maps
                    // -32768 to -1.0 and keeps 32767 just below 1.0.
                    for (int c = 0; c < channels; ++c) in[c][i] = float(pcm[size_t((done + i) * channels + c)]) / 32768.0f;
                    continue;
                }
                const float v = static_cast<float>(0.5 * std::sin(step * static_cast<double>(done + i)));
                for (int c = 0; c < channels; ++c) in[c][i] = v;
            }
            done += chunk;
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(chunk));  // 0 marks the end
        // The encoder holds samples back until it can form a block, so one chunk may yield no
        // block or several. Drain them all before asking for the next buffer.
        while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ok && ogg_stream_pageout(&os, &page) != 0) {
                    ok = WritePage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // If the closing pass has not yet produced the end page, push out whatever the stream
        // still holds. Setting eos here also guarantees that the loop ends.
        if (chunk == 0 && !eos) {
            while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(out, page);
            eos = true;
        }
    }

    // Torn down in reverse order of setup, since the block refers to the encoder state and that
    // state to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Buffered bytes may fail only when they reach the disk or pipe, so flushing and closing count
    // towards success too.
    if (fflush(out) != 0) ok = false;
    if (out != stdout && fclose(out) != 0) ok = false;
    if (!ok) {
        fprintf(stderr, "oggtone: the encoded sound could not be written\n");
        return 1;
    }
    return 0;
}
