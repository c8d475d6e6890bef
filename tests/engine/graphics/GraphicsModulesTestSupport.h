// The graphics modules over the display's device, for fixtures that put a
// device there themselves: the state manager, the built-in textures and the
// default shaders, started and stopped in the order the engine needs.
#pragma once

#include <gtest/gtest.h>

#include "engine/graphics/Batch.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"

namespace graphicstest {

// Starts them with no texture bound; fails when the default shaders are not made.
inline ::testing::AssertionResult StartGraphicsModules() {
    StateManager_Init();
    Texture_CreateBuiltins();
    Texture_UnbindAllStages();
    if (!Batch_CreateDefaultShaders()) return ::testing::AssertionFailure() << "the default shaders were not made";
    return ::testing::AssertionSuccess();
}

// Frees every texture and render target, then stops them.
inline void StopGraphicsModules() {
    TextureTable_FreeAll();
    RenderTarget_Reset();
    Texture_DeleteBuiltins();
    Batch_Shutdown();
    StateManager_ReleaseAll();
    StateManager_Shutdown();
}

}  // namespace graphicstest
