// Where the running game's file names are read from (ByteStream::LoadFile,
// which the image, sound and other file loaders use): the save area first,
// then the game's own folder.
#pragma once

// Installs the source (on) or takes it away again (off).
void Runner_InstallFileSource(bool on);
