// The debug views: skeleton that draws nothing.
#include "engine/physics/PhysicsDebugRender.h"

#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsWorld.h"

uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags) { return 0; }
uint32_t PhysicsDebug_Colour(const b2Color& colour) { return 0; }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {}
void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {}
void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {}
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis,
                                          const b2Color& colour) {}
void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {}
void CPhysicsDebugRender::DrawTransform(const b2Transform& transform) {}
void CPhysicsDebugRender::DrawPoint(const b2Vec2& point, float size, const b2Color& colour) {}
float CPhysicsDebugRender::Pixels(float metres) const { return metres / m_world->Scale(); }

void PhysicsObject::DebugDraw(float factor) const {}
