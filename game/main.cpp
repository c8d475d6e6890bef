// The game's executable: hands the compiled function table to the runner.
// Until the game's own table is compiled in, the demo game's rows stand in
// (tools/demo builds the matching data file).
#include "game/RunnerProgram.h"
#include "tools/demo/DemoTable.h"

int main(int argc, char** argv) { return RunnerProgram_Main(argc, argv, "runner", "0.2.0", Demo_FillLink); }
