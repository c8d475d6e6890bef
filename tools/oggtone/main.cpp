// oggtone: encodes a generated sine tone into an Ogg Vorbis image on stdout.
//   oggtone <rate> <channels> <frequency> <seconds>
// Every channel carries the same tone at half scale. Tests run it as a
// separate process: the encoder's library and the engine's integer decoder
// export the same symbol names, so they never share one process.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <vorbis/vorbisenc.h>

namespace {

bool WritePage(const ogg_page& page) {
    return fwrite(page.header, 1, static_cast<size_t>(page.header_len), stdout) == static_cast<size_t>(page.header_len) &&
           fwrite(page.body, 1, static_cast<size_t>(page.body_len), stdout) == static_cast<size_t>(page.body_len);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: oggtone <rate> <channels> <frequency> <seconds>\n");
        return 2;
    }
    const long rate = strtol(argv[1], nullptr, 10);
    const int channels = atoi(argv[2]);
    const double frequency = strtod(argv[3], nullptr);
    const double seconds = strtod(argv[4], nullptr);
    if (rate <= 0 || channels <= 0 || channels > 8 || seconds < 0) {
        fprintf(stderr, "oggtone: bad arguments\n");
        return 2;
    }
    const long frames = static_cast<long>(std::lround(seconds * static_cast<double>(rate)));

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
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    bool ok = true;
    while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(page);

    const double step = 2.0 * M_PI * frequency / static_cast<double>(rate);
    long done = 0;
    bool eos = false;
    while (ok && !eos) {
        const long chunk = frames - done < 1024 ? frames - done : 1024;
        if (chunk > 0) {
            float** in = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (long i = 0; i < chunk; ++i) {
                const float v = static_cast<float>(0.5 * std::sin(step * static_cast<double>(done + i)));
                for (int c = 0; c < channels; ++c) in[c][i] = v;
            }
            done += chunk;
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(chunk));  // 0 marks the end
        while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ok && ogg_stream_pageout(&os, &page) != 0) {
                    ok = WritePage(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (chunk == 0 && !eos) {
            while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(page);
            eos = true;
        }
    }

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!ok || fflush(stdout) != 0) return 1;
    return 0;
}
