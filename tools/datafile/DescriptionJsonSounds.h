// The audio sections of a JSON game description, into the description's
// audio (WriteSounds.h):
//
// "sounds": one entry per sound id (null, or "absent": true, leaves the slot
// empty), each {"name", "kind", "extension", "fileName", "effects", "volume",
// "pan", "group", "file", "audioIndex"}. "file" names the sound's data,
// relative to the description: a WAV image for the plain kinds, Ogg Vorbis
// data for kinds 102 and 103; file streams (kinds 1 to 100) take none, their
// "fileName" is the file beside the data file. "fileName" defaults to the
// last part of "file" and "extension" to the file name's, dot included.
// "group" is an audio group's name, a raw group number or null (group 0).
//
// "audioGroups": one entry per group, {"name"} (entry 0 is the default
// group); null or no name writes none.
//
// The options must set the new-audio flag for the engine to read them.
#pragma once

// Registers the two sections with the description reader.
void DescriptionJsonSounds_Register();
void DescriptionJsonSounds_Unregister();
