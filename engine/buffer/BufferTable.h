// The table of script buffers and the buffer built-ins' registrar.
#pragma once

// Empties the buffer table and adds the buffer built-ins.
void Buffer_Manager_Init();
