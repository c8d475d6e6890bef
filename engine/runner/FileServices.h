// The runner's file services for the modules below it: where ini files and
// CSV files are read from, and the secure map services. Start-up installs
// them; shut-down puts the defaults back.
#pragma once

void Runner_InstallFileServices();
void Runner_RemoveFileServices();
