// The runner program on the demo game's function table: the end-to-end tests
// run it on small games written by tools/demo.
#include "game/RunnerProgram.h"
#include "tools/demo/DemoTable.h"

int main(int argc, char** argv) { return RunnerProgram_Main(argc, argv, "runner", "0.2.0", Demo_FillLink); }
