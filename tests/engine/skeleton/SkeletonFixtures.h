// The small hand-written skeleton the skeleton tests share: a root with an
// arm 10 along it turned a quarter, a 16 x 16 body, a red half-alpha hand
// (additive) of 16 x 8 on the arm and a 20 x 20 bounding box round the root,
// a "red" skin with a 32 x 32 body, over a one-page 64 x 32 atlas. Each test
// adds its own animations.
#pragma once

#include <string>

namespace skeletonfixture {

inline constexpr char kAtlas[] =
    "page.png\n"
    "size: 64,32\n"
    "format: RGBA8888\n"
    "filter: Nearest,Nearest\n"
    "repeat: none\n"
    "body\n"
    "  rotate: false\n"
    "  xy: 0, 0\n"
    "  size: 16, 16\n"
    "  orig: 16, 16\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "head\n"
    "  rotate: false\n"
    "  xy: 16, 8\n"
    "  size: 16, 8\n"
    "  orig: 16, 8\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

// The skeleton with `extra` members (e.g. "\"ik\": [...], ") before its
// animations, which are the members of the "animations" object.
inline std::string Skeleton(const std::string& animations, const std::string& extra = "") {
    return R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "rotation": 90, "length": 20}],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "hand", "bone": "arm", "attachment": "head", "color": "ff000080", "blend": "additive"},
    {"name": "hitbox", "bone": "root", "attachment": "box"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"width": 16, "height": 16}},
      "hand": {"head": {"width": 16, "height": 8}},
      "hitbox": {"box": {"type": "boundingbox", "vertexCount": 4, "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}}
    },
    "red": {"body": {"body": {"width": 32, "height": 32}}}
  },
  "events": {"step": {"int": 3, "float": 1.5, "string": "left"}},
  )" + extra + R"("animations": {)" + animations + "}\n}";
}

// A one-second loop keying an event at 0.99 s (with its own text) and a
// two-second second animation.
inline const std::string kLoopAndOther =
    R"("loop": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}},
              "events": [{"time": 0.99, "name": "step", "string": "right"}]},
     "other": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 2, "angle": 0}]}}})";

}  // namespace skeletonfixture
