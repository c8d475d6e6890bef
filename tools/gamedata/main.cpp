// gamedata: writes the game's data file from its manifest, or the samples of
// one of its streamed sounds for the encoder.
//
//   gamedata MANIFEST_DIR REGULAR.ttf BOLD.ttf CJK.ttc TEXT_DIR OUTPUT
//   gamedata --stream MANIFEST_DIR SOUND_NAME OUTPUT.wav
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gamedata/GameData.h"

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--stream") == 0) {
        std::string error;
        if (!GameData_WriteStreamedSound(argv[2], argv[3], argv[4], &error)) {
            std::fprintf(stderr, "gamedata: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 7 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: %s MANIFEST_DIR REGULAR.ttf BOLD.ttf CJK.ttc TEXT_DIR OUTPUT\n"
                     "       %s --stream MANIFEST_DIR SOUND_NAME OUTPUT.wav\n",
                     argv[0], argv[0]);
        return 1;
    }
    GameDataInputs in{argv[1], argv[2], argv[3], argv[4], argv[5]};
    GameDescription desc;
    std::string error;
    if (!GameData_Describe(in, &desc, &error)) {
        std::fprintf(stderr, "gamedata: %s\n", error.c_str());
        return 1;
    }
    if (!WriteGameDataFile(desc, argv[6], &error)) {
        std::fprintf(stderr, "gamedata: %s: %s\n", argv[6], error.c_str());
        return 1;
    }
    return 0;
}
