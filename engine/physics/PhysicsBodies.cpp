// The world's body members: binding a fixture definition to an instance and
// the overlap test: skeleton with neutral results.
#include "engine/physics/PhysicsWorld.h"

int32_t PhysicsWorld::CreateBody(PhysicsFixture* definition, CInstance* instance, float offsetX, float offsetY) {
    return -1;
}
bool PhysicsWorld::TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle) { return false; }
