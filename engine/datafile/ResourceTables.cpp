// Registration of the resource chunk loaders, and the code-index check they share.
#include "engine/datafile/ResourceTables.h"

#include "engine/code/ScriptTable.h"
#include "engine/datafile/CodeLink.h"
#include "engine/datafile/ShaderChunk.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/draw/FrameDraw.h"
#include "engine/font/FontTable.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/TimelineTable.h"
#include "engine/path/PathTable.h"
#include "engine/room/RoomTable.h"
#include "engine/sprite/SpriteTable.h"

bool Resource_CheckCodeIndex(DataReader& reader, int64_t codeIndex, const char* what) {
    return CodeLink_CheckCodeIndex(reader, codeIndex, what);
}

void Resources_RegisterChunks() {
    DataFile_RegisterChunk("SPRT", &Sprite_Load, &Sprite_FreeAll);
    DataFile_RegisterChunk("BGND", &Background_Load, &Background_FreeAll);
    DataFile_RegisterChunk("PATH", &Path_Load, &Path_Init);
    DataFile_RegisterChunk("SCPT", &Script_Load, &Script_FreeAll);
    DataFile_RegisterChunk("FONT", &Font_Load, &Font_Init);
    DataFile_RegisterChunk("TMLN", &TimeLine_Load, &TimeLine_InitTables);
    DataFile_RegisterChunk("OBJT", &Object_Load, &Object_InitTable);
    // A new pass starts with the room and display defaults and without the
    // rooms of the last one. The display half lives with the frame's draw,
    // which stands above the room table.
    DataFile_RegisterChunk("ROOM", &Room_Load, [] {
        Room_ClearAll();
        Room_ResetDefaults();
        Frame_ResetDisplayDefaults();
    });
    ShaderChunk_Register();
}
