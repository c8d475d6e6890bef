// The video and audio page: display mode, frame rate, screen shake and the
// two volumes with their current values (positions in menu_general_index),
// then "back". Consoles choose neither display mode nor frame rate.
#include <iterator>

#include "game/main_menu/MainMenuContentParts.h"

namespace menucontent {

namespace {

// Positions 0 to 20 of a volume, five percent a step.
constexpr const char* kVolumes[] = {"0%",  "5%",  "10%", "15%", "20%", "25%", "30%", "35%", "40%", "45%", "50%",
                                    "55%", "60%", "65%", "70%", "75%", "80%", "85%", "90%", "95%", "100%"};
constexpr int32_t kVolumeSteps = static_cast<int32_t>(std::size(kVolumes));

// The display modes' value texts: a key, and the scale the windowed modes add.
struct DisplayValue {
    const char* key;
    const char* literal;
};
constexpr DisplayValue kDisplays[] = {{"fullscreen", nullptr}, {"fullscreen_int", nullptr}, {"windowed", " X1"},
                                      {"windowed", " X2"},     {"windowed", " X3"},         {"windowed", nullptr}};
constexpr const char* kShakes[] = {"on", "guns_off", "off"};

double VideoPosition(int32_t option) { return SettingOf(var::menu_general_index, option); }

void Display(const ContentRun& run, int32_t element) {
    const int32_t k = CaseOf(VideoPosition(0), static_cast<int32_t>(std::size(kDisplays)));
    if (k >= 0) Option(run, element, "display", kDisplays[k].key, kDisplays[k].literal);
}

void FrameRate(const ContentRun& run, int32_t element) {
    const int32_t k = CaseOf(VideoPosition(1), 2);
    if (k == 0) Option(run, element, "fps", "max");
    if (k == 1) Option(run, element, "fps", nullptr, "60");
}

void Shake(const ContentRun& run, int32_t element) {
    const int32_t k = CaseOf(VideoPosition(2), static_cast<int32_t>(std::size(kShakes)));
    if (k >= 0) Option(run, element, "screenshake", kShakes[k]);
}

void Volume(const ContentRun& run, int32_t element, int32_t option, const char* nameKey) {
    const int32_t k = CaseOf(VideoPosition(option), kVolumeSteps);
    if (k >= 0) Option(run, element, nameKey, nullptr, kVolumes[k]);
}

}  // namespace

void VideoAudioPage(const ContentRun& run) {
    int32_t element = 0;
    if (!run.console) {
        Display(run, element++);
        FrameRate(run, element++);
    }
    Shake(run, element++);
    Volume(run, element++, 3, "sound_volume");
    Volume(run, element++, 4, "music_volume");
    Plain(run, element, "back");
    LastEntry(run, element);
}

}  // namespace menucontent
