#include "engine/buffer/BufferTable.h"

void Buffer_Manager_Init() {}
