// The game's executable: hands the game's compiled function table (generated
// from game/manifest with the game's own code) to the runner.
#include "game/GameCodeRefs.h"
#include "game/RunnerProgram.h"

int main(int argc, char** argv) { return RunnerProgram_Main(argc, argv, "runner", "0.2.0", Game_FillLink); }
