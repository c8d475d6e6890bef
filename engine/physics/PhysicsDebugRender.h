// The world's debug view: Box2D's b2Draw callbacks drawn with the engine's 2D
// primitives in the current draw state, in pixels (metres / the world's
// scale). Its flags are 0 except during PhysicsWorld::DrawDebug, so a library
// draw at any other time draws nothing. Owned by the world.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class PhysicsWorld;

// Script flags of physics_world_draw_debug.
inline constexpr uint32_t kPhyDebugRenderShapes = 1;
inline constexpr uint32_t kPhyDebugRenderJoints = 2;
inline constexpr uint32_t kPhyDebugRenderComs = 4;
inline constexpr uint32_t kPhyDebugRenderAabb = 8;
inline constexpr uint32_t kPhyDebugRenderObb = 16;         // ignored
inline constexpr uint32_t kPhyDebugRenderCoreShapes = 32;  // ignored
inline constexpr uint32_t kPhyDebugRenderCollisionPairs = 64;

// Box2D 2.4 numbers its draw flags its own way (shape, joint, aabb, pair,
// centre of mass): the script flags map to them here. Box2D has no particle
// flag; our particles never show in the world view.
uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags);

// Box2D gives colours as three floats: x 256, truncated, packed with
// Colour_Pack3 (low byte of each) and set with Draw_SetColour (alpha kept).
uint32_t PhysicsDebug_Colour(const b2Color& colour);

class CPhysicsDebugRender final : public b2Draw {
public:
    explicit CPhysicsDebugRender(PhysicsWorld* world) : m_world(world) {}

    // Lines from each vertex to the next, closing.
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    // Filled triangles fanning from the first vertex.
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    // Outlined ellipse of the radius.
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    // Filled ellipse; the axis is not drawn.
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    // 0.4 m along the x axis in 0x0000FF, along the y axis in 0xFF0000.
    void DrawTransform(const b2Transform& transform) override;
    // Box2D's point callback; its world view never calls it: draws nothing.
    void DrawPoint(const b2Vec2& point, float size, const b2Color& colour) override;

private:
    float Pixels(float metres) const;  // metres / the world's scale
    PhysicsWorld* m_world;
};
