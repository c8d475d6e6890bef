// The GL device's pass plan: see GLPassPlan.h for what it decides.
#include "host/gl/GLPassPlan.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace glgpu {

namespace {

// What the plan does with the value of each field: every type of
// GLDrawState's fields has its own of each, so that no field of a new type
// is left out of any.

// The state object a value names, which a recording that holds the value
// keeps (the engine may release it meanwhile).
template <typename Fn>
void EachHeld(const GLBlendField& v, Fn fn) {
    if (v.state) fn(v.state);
}
template <typename Fn>
void EachHeld(const GLDepthField& v, Fn fn) {
    if (v.state) fn(v.state);
}
template <typename Fn>
void EachHeld(GLRasterizer* v, Fn fn) {
    if (v) fn(v);
}
template <typename Fn>
void EachHeld(GLSampler* v, Fn fn) {
    if (v) fn(v);
}
template <typename Fn>
void EachHeld(const GPUViewport&, Fn) {}
template <typename Fn>
void EachHeld(const GPURect&, Fn) {}
template <typename Fn>
void EachHeld(const GLVertexField&, Fn) {}
template <typename Fn>
void EachHeld(GLInputLayout*, Fn) {}
template <typename Fn>
void EachHeld(GLVertexShader*, Fn) {}
template <typename Fn>
void EachHeld(GLPixelShader*, Fn) {}
template <typename Fn>
void EachHeld(uint32_t, Fn) {}
template <typename Fn>
void EachHeld(GLBuffer*, Fn) {}
template <typename Fn>
void EachHeld(GLTexture*, Fn) {}

// A value added to a pass's hash: state objects by their descriptions,
// shaders, layouts and textures by their identity (and a texture's texels
// by their version), constants by their contents. Vertices by their
// contents where the plan follows them; mapped ones the draw hashes as it
// reads them (see HashDraw).
uint64_t HashOf(uint64_t h, const GLBlendField& v) {
    h = Mix(h, v.state ? v.state->key : 0);
    for (float f : v.factor) h = MixFloat(h, f);
    return Mix(h, v.sampleMask);
}
uint64_t HashOf(uint64_t h, const GLDepthField& v) { return Mix(Mix(h, v.state ? v.state->key : 0), v.stencilRef); }
uint64_t HashOf(uint64_t h, const GLRasterizer* r) { return Mix(h, r ? r->key : 0); }
uint64_t HashOf(uint64_t h, const GPUViewport& v) {
    const float port[6] = {v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth};
    for (float f : port) h = MixFloat(h, f);
    return h;
}
uint64_t HashOf(uint64_t h, const GPURect& r) {
    return Mix(Mix(Mix(Mix(h, uint32_t(r.left)), uint32_t(r.top)), uint32_t(r.right)), uint32_t(r.bottom));
}
uint64_t HashOf(uint64_t h, const GLVertexField& v) {
    h = Mix(h, v.stride);
    if (v.buffer && v.buffer->plan.contentKnown) h = Mix(Mix(h, v.buffer->plan.contentHash), v.offset);
    return h;
}
uint64_t HashOf(uint64_t h, const GLInputLayout* l) { return Mix(h, l ? l->uid : 0); }
uint64_t HashOf(uint64_t h, const GLVertexShader* s) { return Mix(h, s ? s->uid : 0); }
uint64_t HashOf(uint64_t h, const GLPixelShader* s) { return Mix(h, s ? s->uid : 0); }
uint64_t HashOf(uint64_t h, uint32_t topology) { return Mix(h, topology); }
uint64_t HashOf(uint64_t h, const GLBuffer* b) { return Mix(h, b ? b->plan.contentHash : 0); }
uint64_t HashOf(uint64_t h, const GLTexture* t) { return Mix(Mix(h, t ? t->uid : 0), t ? t->plan.version : 0); }
uint64_t HashOf(uint64_t h, const GLSampler* s) { return Mix(h, s ? s->key : 0); }

// What a value has a draw read: a texture it samples, a buffer it reads
// constants from, a buffer it reads vertices from.
struct Reads {
    GLTexture* texture = nullptr;
    GLBuffer* constants = nullptr;
    GLBuffer* vertices = nullptr;
};
Reads ReadsOf(const GLBlendField&) { return {}; }
Reads ReadsOf(const GLDepthField&) { return {}; }
Reads ReadsOf(const GLRasterizer*) { return {}; }
Reads ReadsOf(const GPUViewport&) { return {}; }
Reads ReadsOf(const GPURect&) { return {}; }
Reads ReadsOf(const GLVertexField& v) { return {nullptr, nullptr, v.buffer}; }
Reads ReadsOf(const GLInputLayout*) { return {}; }
Reads ReadsOf(const GLVertexShader*) { return {}; }
Reads ReadsOf(const GLPixelShader*) { return {}; }
Reads ReadsOf(uint32_t) { return {}; }
Reads ReadsOf(GLBuffer* b) { return {nullptr, b, nullptr}; }
Reads ReadsOf(GLTexture* t) { return {t, nullptr, nullptr}; }
Reads ReadsOf(const GLSampler*) { return {}; }

// A value that names an object that goes names nothing afterwards; true
// when it named it.
template <typename T>
bool ForgetIn(T*& p, const void* object) {
    if (p != object) return false;
    p = nullptr;
    return true;
}
bool ForgetIn(GLBlendField& v, const void* object) { return ForgetIn(v.state, object); }
bool ForgetIn(GLDepthField& v, const void* object) { return ForgetIn(v.state, object); }
bool ForgetIn(GLVertexField& v, const void* object) { return ForgetIn(v.buffer, object); }
bool ForgetIn(GPUViewport&, const void*) { return false; }
bool ForgetIn(GPURect&, const void*) { return false; }
bool ForgetIn(uint32_t&, const void*) { return false; }

// fn(value) with a recorded field's value, as its type.
template <typename RecordedCommand, typename Fn>
void WithValue(const RecordedCommand& c, Fn&& fn) {
    static constexpr GLDrawState kShapes{};
    OneField(kShapes, c.field, [&](const auto& shape) {
        std::remove_cvref_t<decltype(shape)> value;
        memcpy(&value, c.value, sizeof value);
        fn(value);
    });
}

// The place in `to` of the field at `place` in `from`.
template <typename T>
T& Twin(GLDrawState& to, const GLDrawState& from, const T& place) {
    const ptrdiff_t offset = reinterpret_cast<const char*>(&place) - reinterpret_cast<const char*>(&from);
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(&to) + offset);
}

bool CanDraw(const GLDrawState& s) { return s.vs && s.ps && s.layout && s.vertices.buffer; }

// What a blend factor weighs alpha by where the target's alpha is 1: 0, 1,
// the source's alpha, 1 less it, or another amount.
enum class Weight { kZero, kOne, kSource, kInvSource, kOther };
Weight AlphaWeight(uint32_t factor, float constantAlpha) {
    switch (factor) {
    case kBlend_Zero:
    case kBlend_InvDestAlpha:
    case kBlend_InvDestColour: return Weight::kZero;
    // An alpha factor reads a colour factor as its alpha counterpart, and
    // the saturated source alpha weighs alpha by 1.
    case kBlend_One:
    case kBlend_DestAlpha:
    case kBlend_DestColour:
    case kBlend_SrcAlphaSat: return Weight::kOne;
    case kBlend_SrcAlpha:
    case kBlend_SrcColour: return Weight::kSource;
    case kBlend_InvSrcAlpha:
    case kBlend_InvSrcColour: return Weight::kInvSource;
    // The constant, clamped as GL clamps it.
    case kBlend_BlendFactor:
        return constantAlpha <= 0.0f ? Weight::kZero : constantAlpha >= 1.0f ? Weight::kOne : Weight::kOther;
    case kBlend_InvBlendFactor:
        return constantAlpha >= 1.0f ? Weight::kZero : constantAlpha <= 0.0f ? Weight::kOne : Weight::kOther;
    default: return Weight::kZero;  // as the device maps it
    }
}
// The weight where the source's alpha is 1 too: 0 or 1, or -1 (another).
int WeightAtOne(Weight w) {
    return w == Weight::kOne || w == Weight::kSource ? 1 : w == Weight::kZero || w == Weight::kInvSource ? 0 : -1;
}

// What a draw under a blend leaves where its target's alpha is 1: alpha 1
// whatever the source's alpha, alpha 1 where the source's alpha is 1, or
// neither for sure. An 8-bit target clamps the source, the factors and the
// result to [0, 1], so a sum that reaches 1 is 1.
enum class KeepsOne { kAlways, kWhereSourceIsOne, kNotKnown };
KeepsOne AlphaOneAfter(const GLBlendField& v) {
    const GPUBlendDesc d = v.state ? v.state->desc : GPUBlendDesc{};
    const GPUTargetBlendDesc& b = d.target;
    if (!(b.writeMask & 8)) return KeepsOne::kAlways;
    if (!b.blendEnable) return KeepsOne::kWhereSourceIsOne;
    const Weight s = AlphaWeight(b.srcBlendAlpha, v.factor[3]), t = AlphaWeight(b.destBlendAlpha, v.factor[3]);
    const int s1 = WeightAtOne(s), t1 = WeightAtOne(t);
    switch (b.blendOpAlpha) {
    case kBlendOp_Max: return KeepsOne::kAlways;  // the greater of the two, and the target's is 1
    case kBlendOp_Min: return KeepsOne::kWhereSourceIsOne;
    case kBlendOp_Subtract:  // source less target
        return s1 == 1 && t1 == 0 ? KeepsOne::kWhereSourceIsOne : KeepsOne::kNotKnown;
    case kBlendOp_RevSubtract:  // target less source
        if (t == Weight::kOne && s == Weight::kZero) return KeepsOne::kAlways;
        return t1 == 1 && s1 == 0 ? KeepsOne::kWhereSourceIsOne : KeepsOne::kNotKnown;
    default:  // added
        if (t == Weight::kOne || (s == Weight::kOne && t == Weight::kInvSource)) return KeepsOne::kAlways;
        return s1 >= 0 && t1 >= 0 && s1 + t1 >= 1 ? KeepsOne::kWhereSourceIsOne : KeepsOne::kNotKnown;
    }
}

// Whether a sampler may give a border of alpha below 1.
bool BordersBelowOne(const GLSampler* s) {
    const GPUSamplerDesc& d = s->desc;
    const bool border = d.addressU == kAddress_Border || d.addressV == kAddress_Border || d.addressW == kAddress_Border;
    return border && !(d.borderColour[3] >= 1.0f);
}

// Where the alpha record's next bytes go after `used`: on a multiple of 16.
size_t Aligned16(size_t used) { return (used + 15) & ~size_t(15); }

}  // namespace

GLPassPlan::GLPassPlan(GLPassGL& gl, const Start& start)
    : m_gl(gl), m_software(start.software), m_clipControl(start.clipControl), m_window8(start.window8) {
    m_set.viewport = m_carried.viewport = start.viewport;
    m_set.scissor = m_carried.scissor = start.scissor;
    m_windowW = m_bufferW = start.windowWidth;
    m_windowH = m_bufferH = start.windowHeight;
}

// fn(value) with every field's value a recording sets, in its commands
// and in the states it keeps (its junctions).
template <typename Fn>
void GLPassPlan::EachRecordedValue(const Command* commands, int32_t count, const uint8_t* updates, Fn&& fn) {
    for (int32_t i = 0; i < count; ++i) {
        const Command& c = commands[i];
        if (c.op == kOpSet) WithValue(c, fn);
        if (c.op == kOpSetState) {
            GLDrawState kept;
            memcpy(&kept, updates + c.a, sizeof kept);
            EachField(kept, [&](GLField, const auto& value) { fn(value); });
        }
    }
}

GLPassPlan::~GLPassPlan() {
    for (Command* c : {m_commands, m_waiting.commands, m_owed.commands})
        if (c) MM_FREE(c);
    for (uint8_t* u : {m_updates, m_waiting.updates, m_owed.updates})
        if (u) MM_FREE(u);
    if (m_scratch) MM_FREE(m_scratch);
    if (m_checked) MM_FREE(m_checked);
    if (m_alpha.entries) MM_FREE(m_alpha.entries);
    if (m_alpha.bytes) MM_FREE(m_alpha.bytes);
}

void GLPassPlan::DropHeld() {
    DropOwed();
    if (m_waiting.active) {
        SwapWaiting();
        DropRecording();
        SwapWaiting();
        m_waiting.active = false;
    }
    DropRecording();
    DropAlpha();
    for (Ghost& g : m_ghosts) {
        GLTexture* t = std::exchange(g.texture, nullptr);
        if (t) t->Release();
    }
    if (GLBuffer* made = std::exchange(m_alphaVertices, nullptr)) made->Release();
    for (GLBuffer*& b : m_alphaConstants)
        if (GLBuffer* made = std::exchange(b, nullptr)) made->Release();
}

// --- objects -----------------------------------------------------------------

void GLPassPlan::BufferMade(GLBuffer* b, const void* initial) {
    const GPUBufferDesc& d = b->desc;
    if (initial) {
        b->plan.contentHash = MixBytes(4, initial, d.byteWidth);
        b->plan.contentKnown = true;
    }
    if (m_software && (d.bindFlags & kBind_ConstantBuffer) && d.byteWidth <= kMostShadowBytes) {
        b->plan.shadow = static_cast<uint8_t*>(MM_ALLOC(d.byteWidth, true));
        if (b->plan.shadow && initial) memcpy(b->plan.shadow, initial, d.byteWidth);
    }
}

void GLPassPlan::FreeBufferPlan(GLBufferPlan& p) {
    if (p.shadow) MM_FREE(p.shadow);
    p.shadow = nullptr;
}

void GLPassPlan::TextureGoes(GLTexture* t) {
    // One of the plan's own goes only when nothing names it.
    for (Ghost& g : m_ghosts)
        if (g.texture == t) {
            g = Ghost{};
            return;
        }
    BeforeTexels(t, true);
    BeforeWrite(t, true);
    if (m_owed.active && m_owed.pass.depth == t) m_owed.pass.depth = nullptr;
    StopRecording();
    if (m_pass.target == t || m_pass.depth == t) m_pass = Pass{};
    for (GLTexture*& c : m_askedColour)
        if (c == t) c = nullptr;
    if (m_askedDepth == t) m_askedDepth = nullptr;
    Forget(t);
    DropClear(t);
    if (t->plan.depthClearFlags) {
        t->plan.depthClearFlags = 0;
        --m_pendingClears;
    }
    ReplaceWhole(t);
    for (GLTexture*& c : m_target)
        if (c == t) c = nullptr;
    if (m_targetDepth == t) m_targetDepth = nullptr;
    if (m_back == t) {
        DropAlpha();
        m_gl.UnbindWindow();
        m_back = nullptr;
        m_backWindow = false;
    }
}

void GLPassPlan::BufferGoes(GLBuffer* b) {
    BeforeBufferChange(b, false, false);
    StopRecording();
    Forget(b);
}

// State objects and samplers a recording names are kept until it is
// carried out, so they go only when nothing recorded names them.
void GLPassPlan::StateGoes(const void* s) { Forget(s); }

void GLPassPlan::ShaderGoes(const void* shader) {
    PayOwed();
    StopRecording();
    // The alpha record may draw with it: its alpha goes into the back buffer first.
    for (int32_t i = 0; i < m_alpha.count && m_alpha.active; ++i) {
        const GLDrawState& s = m_alpha.entries[i].state;
        if (m_alpha.entries[i].draw && (s.vs == shader || s.ps == shader || s.layout == shader)) SettleAlphaNow();
    }
    Forget(shader);
}

// Neither the state as asked nor as carried out names the object afterwards.
void GLPassPlan::Forget(const void* object) {
    EachField(m_set, [&](GLField, auto& value) { ForgetIn(value, object); });
    EachField(m_carried, [&](GLField f, auto& value) {
        if (ForgetIn(value, object)) m_carriedFields |= FieldBit(f);
    });
}

// --- the swap chain ------------------------------------------------------------

// New storage holds no pixels of its own yet: the window's stand for them.
void GLPassPlan::BackBufferMade(GLTexture* back) {
    m_gl.AskWindowSize();
    m_back = back;
    DropAlpha();
    MarkOpaque(m_back);
    MakeAlphaRooms();
    ChooseBackBufferHome(m_gl.WindowKeepsShownFrame());
}

void GLPassPlan::ResizeBackBuffer(int32_t width, int32_t height) {
    Interrupt();
    m_back->plan.version = NewStamp();
    m_backFrom = nullptr;  // new storage: the old pixels are not kept
    m_backInWindow = false;
    DropAlpha();
    DropClear(m_back);
    // The storage is replaced in place, so views of the back buffer stay valid.
    m_gl.ResizeBackBuffer(width, height);
    m_gl.AskWindowSize();
    MarkOpaque(m_back);
    ChooseBackBufferHome(m_gl.WindowKeepsShownFrame());
}

void GLPassPlan::BackBufferGoes() {
    Interrupt();
    DropAlpha();
    m_backFrom = nullptr;
    m_backInWindow = false;
    m_gl.UnbindWindow();
    m_backWindow = false;
    m_back = nullptr;
}

void GLPassPlan::Present(bool sync) {
    Interrupt();
    // A window that took another size since its back buffer went into it
    // shows the back buffer stretched, as on every other renderer: also the
    // first present after a window manager resized it, before the window's
    // events have told of it.
    m_gl.AskWindowSize();
    FollowWindowSize();
    GLTexture* b = m_back;
    const bool fits = WindowFits();
    GLTexture* from = nullptr;
    uint64_t shownClear = 0;
    // The window keeps no alpha: a clear to less waits in the back buffer's
    // texture, and the window shows its colours, unless the plan may keep
    // that alpha.
    if (m_backWindow && b->plan.clearPending && !(b->plan.clearColour[3] >= 1.0f) && !WindowMayHoldAlpha())
        LeaveWindow();
    if (m_backWindow) {
        // The frame was drawn into the window itself: only a clear that
        // is all it holds is still to be carried out, unless the window
        // shows that clear already (the last frame was the same clear
        // alone, and nothing was written into the window since).
        if (b->plan.clearPending) {
            if (m_shownClear != 0 && b->plan.clearOver == m_shownClear && fits &&
                std::equal(b->plan.clearColour, b->plan.clearColour + 4, m_shownClearColour)) {
                DropClear(b);
                if (!(b->plan.clearColour[3] >= 1.0f)) StartAlpha(b->plan.clearColour[3]);
            } else {
                ClearNow(b);
            }
            shownClear = b->plan.version;
            std::copy(b->plan.clearColour, b->plan.clearColour + 4, m_shownClearColour);
        }
    } else if (b->plan.clearPending && fits) {
        // A back buffer that holds a clear alone: the window is cleared
        // and the back buffer's clear waits as before.
        SizeWindowBuffer();
        m_gl.ClearWindow(b->plan.clearColour);
    } else {
        // A frame waiting to be copied into the back buffer goes to the
        // window from where it is, when the window takes it pixel for pixel.
        from = m_backFrom && fits ? m_backFrom : nullptr;
        if (from) {
            if (from->plan.clearPending) ClearNow(from);
        } else {
            SettleBackBuffer();
        }
        m_backFrom = nullptr;
        SizeWindowBuffer();
        m_gl.CopyIntoWindow(from ? from : b);
    }
    m_gl.ShowWindow(sync);
    m_bufferW = m_windowW;
    m_bufferH = m_windowH;
    // Where the window keeps what it shows, its buffer holds the frame now:
    // the same clear next is left out, and the back buffer's pixels are
    // the window's where the window holds them whole (8 bits a channel, and
    // every alpha 1). Elsewhere the back buffer still stands for the texture
    // its frame came from.
    const bool keeps = m_gl.WindowKeepsShownFrame();
    m_shownClear = keeps ? shownClear : 0;
    if (!m_backWindow) {
        if (from && keeps && m_window8 && Opaque(b))
            m_backInWindow = true;
        else
            m_backFrom = from;
    }
    // A frame that kept the record of its alpha to its present.
    if (m_backWindow && m_alpha.active) m_alphaGivenUp = 0;
    ++m_presents;
    // The window may have taken another size meanwhile: the next frame
    // goes where the window shows it.
    ChooseBackBufferHome(keeps);
}

// --- commands ------------------------------------------------------------------

// Every call below keeps the targets and the state as callers set them
// (m_askedColour, m_askedDepth, m_set) and is either carried out at once
// or, while a pass is recorded, kept to be carried out (or left out) when
// the pass ends.
void GLPassPlan::Targets(GLTexture* const* colour, GLTexture* depth) {
    bool same = depth == m_askedDepth;
    for (int32_t i = 0; i < kMaxTargets; ++i) same = same && colour[i] == m_askedColour[i];
    if (same) {
        if (!m_pass.recording) CarryTargets(colour, depth);
        return;
    }
    EndPass(colour, depth);
    for (int32_t i = 0; i < kMaxTargets; ++i) m_askedColour[i] = colour[i];
    m_askedDepth = depth;
    BeginPass();
    if (!m_pass.recording) CarryTargets(colour, depth);
}

void GLPassPlan::Clear(GLTexture* t, const float rgba[4]) {
    BeforeWrite(t, true);
    if (t == m_pass.target && !m_pass.drawn) m_pass.colourCleared = true;
    if (t == m_pass.target && !(rgba[3] >= 1.0f)) m_pass.clearsOpaque = false;
    if (m_pass.recording && t != m_pass.target) StopRecording();
    if (Recording()) {
        Command& c = Record(kOpClear);
        c.texture = t;
        uint64_t h = Mix(m_pass.hash, kOpClear);
        for (int i = 0; i < 4; ++i) {
            c.f[i] = rgba[i];
            h = MixFloat(h, rgba[i]);
        }
        m_pass.hash = h;
        return;
    }
    CarryClear(t, rgba);
}

// Carried out at once: only a clear of the whole texture can wait.
void GLPassPlan::ClearRects(GLTexture* t, const float rgba[4], const GPURect* rects, int32_t count) {
    if (t == m_back) FollowWindowSize();
    BeforeWrite(t, false);
    Interrupt();
    // The window keeps no alpha: a clear that leaves less, or any while the
    // plan keeps the back buffer's alpha, goes into the record, else the
    // back buffer goes back to its texture first.
    const bool opaque = rgba[3] >= 1.0f;
    if (t == m_back && m_backWindow) {
        Settle(t);  // a clear waiting in it first: it may start the record
        if (m_backWindow && (!opaque || m_alpha.active)) {
            if (!m_alpha.active && WindowMayHoldAlpha()) StartAlpha(1.0f);
            if (!m_alpha.active || !RecordClearRects(rgba[3], rects, count)) LeaveWindow();
        }
    }
    const bool keeps = opaque && Opaque(t);
    t->plan.version = NewStamp();
    if (keeps) MarkOpaque(t);
    Settle(t);
    if (t != m_back) BeforeTexels(t, false);
    if (t == m_back && m_backWindow) SizeWindowBuffer();
    m_gl.ClearColourRects(t, rgba, rects, count);
}

void GLPassPlan::ClearDepth(GLTexture* t, uint32_t flags, float depth, uint8_t stencil) {
    if (t == m_pass.depth && !m_pass.drawn && flags == (kClear_Depth | kClear_Stencil)) m_pass.depthCleared = true;
    if (m_pass.recording && t != m_pass.depth) StopRecording();
    if (Recording()) {
        Command& c = Record(kOpClearDepth);
        c.texture = t;
        c.a = flags;
        c.f[0] = depth;
        c.b = stencil;
        m_pass.hash = Mix(MixFloat(Mix(Mix(m_pass.hash, kOpClearDepth), flags), depth), stencil);
        return;
    }
    CarryClearDepth(t, flags, depth, stencil);
}

// A field as callers set it: recorded while a pass is, else carried out.
void GLPassPlan::Asked(GLField f) {
    // The window's buffer cannot be sampled: the back buffer goes back to its texture.
    if (FirstSlot(f) == GLField::kStage && m_back && m_set.stage[SlotIndex(f)] == m_back) {
        if (!Opaque(m_back)) NoteAlphaRead();
        if (m_backWindow) {
            Interrupt();
            LeaveWindow();
        }
    }
    if (Recording()) {
        Command& c = Record(kOpSet);
        c.field = f;
        OneField(m_set, f, [&](const auto& value) {
            static_assert(sizeof value <= kMostFieldBytes);
            memcpy(c.value, &value, sizeof value);
            EachHeld(value, [&](auto* held) {
                held->AddRef();
                c.held = held;
            });
        });
        return;
    }
    OneField(m_set, f, [&](const auto& value) { Twin(m_carried, m_set, value) = value; });
    m_carriedFields |= FieldBit(f);
}

// A recorded field's value carried out.
void GLPassPlan::CarryField(GLField f, const void* value) {
    OneField(m_carried, f, [&](auto& carried) { memcpy(&carried, value, sizeof carried); });
    m_carriedFields |= FieldBit(f);
}

GLField GLPassPlan::FieldAt(const void* place) const {
    GLField at = GLField::kCount;
    EachField(m_set, [&](GLField f, const auto& value) {
        if (static_cast<const void*>(&value) == place) at = f;
    });
    return at;
}

void GLPassPlan::Update(GLBuffer* b, const void* data) {
    BeforeBufferChange(b, true, false);
    if (m_pass.recording && m_updateBytes + b->desc.byteWidth > kMostUpdateBytes) StopRecording();
    if (m_software) {
        b->plan.contentHash = MixBytes(4, data, b->desc.byteWidth);
        b->plan.contentKnown = true;
    }
    if (Recording()) NoteWritten(b);
    if (b->plan.shadow) memcpy(b->plan.shadow, data, b->desc.byteWidth);
    if (Recording()) {
        const size_t bytes = b->desc.byteWidth;
        memcpy(m_updates + m_updateBytes, data, bytes);
        Command& c = Record(kOpUpdate);
        c.buffer = b;
        c.a = static_cast<uint32_t>(m_updateBytes);
        m_updateBytes += bytes;
        b->plan.updateRef = m_recordSerial;
        b->plan.updateAt = c.a;
        return;
    }
    m_gl.Update(b, data);
}

void GLPassPlan::Draw(uint32_t count, uint32_t start) {
    if (!CanDraw(m_set) || count == 0) return;
    if (m_software && ChangesNoPixel(count, start)) {
        ++m_drawsLeftOut;
        return;
    }
    if (m_owed.active) {
        for (GLTexture* t : m_askedColour)
            if (t) BeforeWrite(t, false);
        for (const GLTexture* t : m_set.stage)
            if (t) BeforeRead(t);
    }
    // The window's own draws are carried out as they come.
    if (m_pass.recording && m_pass.target == m_back) StopRecording();
    // A draw that samples what the waiting pass draws comes after that pass.
    if (m_waiting.active)
        for (const GLTexture* k : m_set.stage)
            if (k && (k == m_waiting.pass.target || k == m_waiting.pass.depth)) FlushWaiting();
    if (m_pass.target && !m_pass.drawn) {
        m_pass.drawn = true;
        m_pass.clearFirst = m_pass.colourCleared && (!m_pass.depth || m_pass.depthCleared);
        // A pass drawn over what its target had can be left out only
        // once a run of it is seen to change no texel (see EndPass): that
        // is checked on small colour targets alone.
        if (!m_pass.clearFirst && !Checkable(m_pass.target)) m_pass.hashed = false;
    }
    // The check compares colours: a pass over what it had that writes
    // depth or stencil is drawn every time.
    if (m_pass.hashed && !m_pass.clearFirst && m_pass.depth && WritesDepthOrStencil()) m_pass.hashed = false;
    if (m_pass.recording && m_pass.hashed && !HashDraw(count, start)) m_pass.hashed = false;
    if (m_pass.recording && m_pass.windowSafe && !SameInWindow()) m_pass.windowSafe = false;
    if (m_pass.recording && m_pass.drawsKeepOpaque && !KeepsOpaque(m_set, count, start, false))
        m_pass.drawsKeepOpaque = false;
    if (Recording()) {
        Command& c = Record(kOpDraw);
        c.a = count;
        c.b = start;
        m_set.vertices.buffer->plan.drawRef = m_recordSerial;
        return;
    }
    CarryDraw(count, start);
}

void GLPassPlan::CopyWhole(GLTexture* d, GLTexture* s) {
    if (d == m_back) FollowWindowSize();
    if (d == m_back && m_waiting.active && m_waiting.window && s == m_waiting.pass.target && TakeIntoWindow())
        return;
    BeforeRead(s);
    BeforeWrite(d, true);
    Interrupt();
    // A copy of the back buffer keeps its alpha: the window holds none.
    if (s == m_back && !Opaque(s)) NoteAlphaRead();
    if (s == m_back && m_backWindow && m_alpha.active) LeaveWindow();
    const bool opaque = Opaque(s);
    const uint64_t over = d->plan.clearPending ? d->plan.clearOver : d->plan.version;
    d->plan.version = NewStamp();
    if (opaque) MarkOpaque(d);
    if (d == m_back) DropAlpha();
    DropClear(d);  // every texel is replaced
    if (s->plan.clearPending && SameClearValues(*d->info, *s->info)) {
        // A copy of a texture that holds a clear alone is that clear.
        ReplaceWhole(d);
        SetClear(d, s->plan.clearColour);
        d->plan.clearOver = over;
        return;
    }
    // The window keeps no alpha, and the record follows no copy: other
    // pixels go into the back buffer's texture, which takes every one of them.
    if (d == m_back && !opaque) LeaveWindow();
    if (d == m_back && m_software && !m_backWindow) {
        // The whole back buffer is replaced: what it stood for before goes.
        if (s != m_backFrom) Settle(s);
        m_backFrom = s;
        m_backInWindow = false;
        return;
    }
    CarryBlit(s, d);
}

// Recorded draws read the buffer later: a mapping may only add to it, and
// must come after any recorded update.
void GLPassPlan::BeforeMap(GLBuffer* b, uint32_t mapType) {
    const bool replaces = mapType != kMap_WriteNoOverwrite && mapType != kMap_Read;
    if (mapType != kMap_Read) BeforeBufferChange(b, false, !replaces);
    if ((m_pass.recording &&
         (b->plan.updateRef == m_recordSerial || (replaces && b->plan.drawRef == m_recordSerial))) ||
        (m_waiting.active &&
         (b->plan.updateRef == m_waiting.serial || (replaces && b->plan.drawRef == m_waiting.serial))))
        StopRecording();
    if (mapType != kMap_Read) {
        b->plan.contentHash = NewStamp();
        b->plan.contentKnown = false;
        FreeBufferPlan(b->plan);
    }
}

void GLPassPlan::BeforeUpload(GLTexture* t, bool opaque, bool whole) {
    BeforeWrite(t, false);
    Interrupt();
    const bool keeps = opaque && (whole || Opaque(t));
    t->plan.version = NewStamp();
    if (keeps) MarkOpaque(t);
    if (t->cpu || t->target != GL_TEXTURE_2D) return;
    // The window takes no upload: the back buffer goes back to its texture first.
    if (t == m_back) LeaveWindow();
    Settle(t);
    BeforeTexels(t, whole);
}

void GLPassPlan::BeforeCopy(GLTexture* d, GLTexture* s, bool alpha) {
    if (s == m_back || d == m_back) FollowWindowSize();
    BeforeRead(s);
    BeforeWrite(d, false);
    Interrupt();
    // The window holds the back buffer's colours alone: a copy that keeps
    // alpha takes the back buffer back to its texture first.
    if (s == m_back && alpha && !Opaque(s)) NoteAlphaRead();
    if (s == m_back && alpha && m_backWindow && m_alpha.active) LeaveWindow();
    const bool keeps = Opaque(d) && Opaque(s);
    d->plan.version = NewStamp();
    if (keeps) MarkOpaque(d);
    if (!s->cpu) Settle(s);
    if (d->cpu) return;
    // The window takes no upload, and keeps no alpha: the back buffer goes
    // back to its texture first.
    if (d == m_back && (s->cpu || !keeps || m_alpha.active)) LeaveWindow();
    Settle(d);
    if (d != m_back) BeforeTexels(d, false);
    if (d == m_back && m_backWindow) SizeWindowBuffer();
}

// --- carrying out --------------------------------------------------------------

void GLPassPlan::CarryTargets(GLTexture* const* colour, GLTexture* depth) {
    for (int32_t i = 0; i < kMaxTargets; ++i) m_target[i] = colour[i];
    m_targetDepth = depth;
    if (colour[0] && colour[0] == m_back) FollowWindowSize();
    if (colour[0] && colour[0] == m_back && m_backWindow) {
        // The window's framebuffer has no room for more targets or a depth
        // texture beside it: with them the back buffer goes back to its
        // texture for the rest of the frame.
        bool alone = !depth;
        for (int32_t i = 1; i < kMaxTargets; ++i) alone = alone && !colour[i];
        if (alone) {
            SizeWindowBuffer();
            m_gl.BindWindow();
            return;
        }
        LeaveWindow();
    }
    m_gl.BindTextures(colour, depth);
}

void GLPassPlan::CarryClear(GLTexture* t, const float rgba[4]) {
    const uint64_t over = t->plan.clearPending ? t->plan.clearOver : t->plan.version;
    t->plan.version = NewStamp();
    if (rgba[3] >= 1.0f) MarkOpaque(t);
    ReplaceWhole(t);
    // Clears ignore the scissor rectangle and the write masks.
    SetClear(t, rgba);
    t->plan.clearOver = over;
    // Every pixel of the back buffer is replaced: it may go back into the window.
    if (t == m_back && !m_backWindow && CanEnterWindow()) EnterWindow();
}

void GLPassPlan::CarryClearDepth(GLTexture* t, uint32_t flags, float depth, uint8_t stencil) {
    t->plan.version = NewStamp();
    // Carried out when the texture is next read or tested against.
    if (!t->plan.depthClearFlags) ++m_pendingClears;
    t->plan.depthClearFlags |= flags;
    if (flags & kClear_Depth) t->plan.clearDepth = depth;
    if (flags & kClear_Stencil) t->plan.clearStencil = stencil;
}

void GLPassPlan::CarryDraw(uint32_t count, uint32_t start) {
    if (!CanDraw(m_carried) || count == 0) return;
    // Whether it keeps alpha 1 where it finds it, asked once and only where needed.
    int8_t keeps = m_drawsKeepOpaque;
    auto keepsOpaque = [&] {
        if (keeps < 0) keeps = KeepsOpaque(m_carried, count, start, true) ? 1 : 0;
        return keeps == 1;
    };
    // A blend that reads the back buffer's alpha where it may be below 1.
    const bool readsAlpha = m_back && m_gl.DrawColour(0) == m_back && !Opaque(m_back) &&
                            ReadsTargetAlpha(m_carried.blend);
    if (readsAlpha) NoteAlphaRead();
    // The window keeps no alpha: a draw that may leave less goes into the
    // record of the back buffer's alpha, else into the back buffer's
    // texture, which takes what the window holds first; so does a draw that
    // reads that alpha.
    if (m_backWindow && m_gl.WindowBound() &&
        (readsAlpha || (!m_alpha.active && !WindowMayHoldAlpha() && !keepsOpaque())))
        LeaveWindow();
    if (m_backFrom || m_backInWindow || m_pendingClears) SettleForDraw();
    // A target the record samples keeps what the record read; without a
    // record no draw asks.
    if (m_alpha.active)
        for (int32_t i = 0; i < kMaxTargets; ++i)
            if (GLTexture* t = m_gl.DrawColour(i); t && t != m_back) BeforeTexels(t, false);
    // The record follows the window's draws from the first that may leave
    // alpha below 1 (a clear waiting in the back buffer may have started it).
    if (m_backWindow && m_gl.WindowBound() && (m_alpha.active || !keepsOpaque())) {
        if (!m_alpha.active) StartAlpha(1.0f);
        if (!RecordDraw(count, start)) {
            LeaveWindow();
            SettleForDraw();
        }
    }
    if (!m_gl.DrawVertices(count, start)) return;
    for (int32_t i = 0; i < kMaxTargets; ++i)
        if (GLTexture* t = m_gl.DrawColour(i)) {
            const bool was = Opaque(t);
            t->plan.version = NewStamp();
            if (was && keepsOpaque()) MarkOpaque(t);
        }
    if (GLTexture* t = m_gl.DrawDepth()) t->plan.version = NewStamp();
}

// Carries out a kept state (all but the targets).
void GLPassPlan::CarrySet(const GLDrawState& s) {
    m_carried = s;
    m_carriedFields = kAllFields;
}

// Whether the draw at hand can change no pixel of its targets: the engine's
// own shaders draw it, so its alpha is the vertices' colour alpha times at
// most 1; every vertex's alpha is 0; the blend keeps the target where the
// source alpha is 0 (source factors that are 0 then, destination factors
// that are 1, added or taken from the target, no constant read), for colour
// and alpha alike; and it writes no depth or stencil. The colour write mask
// and the alpha test can only keep more of the target. Sampled textures
// hold no floats, whose infinities would not vanish times 0. Software
// rasterizers only: the vertices are read back, which hardware would wait
// for, unless their upload still waits in a recording (then the recorded
// bytes are the ones the draw will read).
bool GLPassPlan::ChangesNoPixel(uint32_t count, uint32_t start) {
    const GLDrawState& s = m_set;
    if (!s.vs->alphaFromColour || !s.ps->alphaFromColour || s.layout->colourAlpha < 0 || !s.blend.state) return false;
    const GPUTargetBlendDesc& b = s.blend.state->desc.target;
    auto keepsOp = [](uint32_t op) { return op == kBlendOp_Add || op == kBlendOp_RevSubtract; };
    auto zeroAtNoAlpha = [](uint32_t f) {
        return f == kBlend_Zero || f == kBlend_SrcAlpha || f == kBlend_SrcAlphaSat;
    };
    auto oneAtNoAlpha = [](uint32_t f) { return f == kBlend_One || f == kBlend_InvSrcAlpha; };
    // Alpha factors read colour factors as their alpha counterparts.
    auto oneAtNoAlphaForAlpha = [&](uint32_t f) { return oneAtNoAlpha(f) || f == kBlend_InvSrcColour; };
    auto readsConstant = [](uint32_t f) { return f == kBlend_BlendFactor || f == kBlend_InvBlendFactor; };
    if (!b.blendEnable || !keepsOp(b.blendOp) || !keepsOp(b.blendOpAlpha) || !zeroAtNoAlpha(b.srcBlend) ||
        !oneAtNoAlpha(b.destBlend) || !oneAtNoAlphaForAlpha(b.destBlendAlpha) || readsConstant(b.srcBlendAlpha))
        return false;
    if (m_askedDepth && WritesDepthOrStencil()) return false;
    for (const GLTexture* t : s.stage)
        if (t && (t->info->type == GL_FLOAT || t->info->type == GL_HALF_FLOAT)) return false;
    GLBuffer* vb = s.vertices.buffer;
    const uint64_t stride = s.vertices.stride, alpha = uint64_t(s.layout->colourAlpha);
    const uint64_t begin = s.vertices.offset + uint64_t(start) * stride;
    if (stride <= alpha || begin + uint64_t(count) * stride > vb->desc.byteWidth) return false;
    // Read back from GL, the first vertex alone first: most draws show at
    // once that they are seen.
    uint8_t first = 0;
    if (!WaitingContents(vb) && (!m_gl.ReadBuffer(vb, begin + alpha, 1, &first) || first != 0)) return false;
    const uint64_t bytes = uint64_t(count) * stride;
    const uint8_t* drawn = DrawnBytes(vb, begin, bytes);
    if (!drawn) return false;
    for (uint64_t at = alpha; at < bytes; at += stride)
        if (drawn[at] != 0) return false;
    return true;
}

// Every texel of t has alpha 1 now: followed for 8-bit colour textures on
// the software paths (elsewhere nothing asks, and reading vertices back to
// tell would wait for the GPU).
void GLPassPlan::MarkOpaque(GLTexture* t) const {
    if (m_software && IsEightBitColour(t->info->format)) t->plan.opaqueVersion = t->plan.version;
}

// Whether a draw under s leaves alpha 1 wherever it finds it: its blend
// does whatever the source's alpha, or the source's alpha is 1 (see
// SourceOpaque). `carried`: the draw is carried out now, and its vertices
// are read from GL; else they are the ones callers gave last.
bool GLPassPlan::KeepsOpaque(const GLDrawState& s, uint32_t count, uint32_t start, bool carried) {
    switch (AlphaOneAfter(s.blend)) {
    case KeepsOne::kAlways: return true;
    case KeepsOne::kWhereSourceIsOne: return SourceOpaque(s, count, start, carried);
    case KeepsOne::kNotKnown: return false;
    }
    return false;
}
// Whether every fragment of the draw has alpha 1: the engine's own shaders
// draw it (its alpha is the vertices' colour alpha times a texel's alpha,
// or 1), every vertex's alpha is 1, and every texture its pixel shader
// samples is opaque, with no border below 1 (an unbound one samples as
// alpha 1).
bool GLPassPlan::SourceOpaque(const GLDrawState& s, uint32_t count, uint32_t start, bool carried) {
    if (!s.vs->alphaFromColour || !s.ps->alphaFromColour || s.layout->colourAlpha < 0) return false;
    for (int32_t i = 0; i < s.ps->samplerCount; ++i) {
        const int32_t slot = s.ps->samplers[i].slot;
        const GLTexture* t = s.stage[slot];
        const GLSampler* sampler = s.sampler[slot];
        if ((t && !Opaque(t)) || (sampler && BordersBelowOne(sampler))) return false;
    }
    GLBuffer* vb = s.vertices.buffer;
    const uint64_t stride = s.vertices.stride, alpha = uint64_t(s.layout->colourAlpha);
    const uint64_t begin = s.vertices.offset + uint64_t(start) * stride, bytes = uint64_t(count) * stride;
    if (stride <= alpha || begin + bytes > vb->desc.byteWidth) return false;
    const uint8_t* drawn = carried ? (ReadBack(vb, begin, bytes) ? m_scratch : nullptr) : DrawnBytes(vb, begin, bytes);
    if (!drawn) return false;
    for (uint64_t at = alpha; at < bytes; at += stride)
        if (drawn[at] != 0xFF) return false;
    return true;
}

// b's contents as callers last gave them, where an update of b waits in a
// recording (the recording pass's or the waiting one's, whichever holds the
// latest); null where GL has been given them.
const uint8_t* GLPassPlan::WaitingContents(const GLBuffer* b) const {
    const uint32_t ref = b->plan.updateRef;
    if (m_pass.recording && ref == m_recordSerial) return m_updates + b->plan.updateAt;
    if (m_waiting.active && ref == m_waiting.serial) return m_waiting.updates + b->plan.updateAt;
    return nullptr;
}

// The bytes of b a draw reads, [begin, begin + bytes): from the recording
// where an update of b waits there (GL holds older ones until it is carried
// out), else read back from GL; null when they cannot be read.
const uint8_t* GLPassPlan::DrawnBytes(GLBuffer* b, uint64_t begin, uint64_t bytes) {
    if (const uint8_t* waiting = WaitingContents(b)) return waiting + begin;
    return ReadBack(b, begin, bytes) ? m_scratch : nullptr;
}

// Bytes of b read back into the scratch room; false when they cannot be.
bool GLPassPlan::ReadBack(GLBuffer* b, uint64_t begin, uint64_t bytes) {
    if (bytes > m_scratchBytes) {
        void* grown = MM_REALLOC(m_scratch, bytes);
        if (!grown) return false;
        m_scratch = static_cast<uint8_t*>(grown);
        m_scratchBytes = bytes;
    }
    return m_gl.ReadBuffer(b, begin, bytes, m_scratch);
}

// A copy of the whole of s into d.
void GLPassPlan::BlitWhole(GLTexture* s, GLTexture* d) {
    if (d != m_back) BeforeTexels(d, true);
    GPUBox box;
    box.right = s->desc.width;
    box.bottom = s->desc.height;
    if (d == m_back && m_backWindow) SizeWindowBuffer();
    m_gl.Blit(s, box, d, 0, 0, GL_COLOR_BUFFER_BIT);
}

// A copy of the whole of s into d, once both hold what they stand for.
void GLPassPlan::CarryBlit(GLTexture* s, GLTexture* d) {
    Settle(s);
    Settle(d);
    BlitWhole(s, d);
}

// --- the back buffer and the window --------------------------------------------

bool GLPassPlan::WindowFits() const {
    return uint32_t(m_windowW) == m_back->desc.width && uint32_t(m_windowH) == m_back->desc.height;
}

// On software rasterizers the back buffer is the window's own buffer
// whenever the window has its size, keeps what was presented and holds the
// back buffer's every pixel: 8 bits a channel, and the back buffer's alpha
// 1 throughout (the window keeps no alpha). The frame is drawn there and
// the present only shows it. Otherwise (another size, a renderer without
// the clip control, a window of fewer bits or whose buffer may hold an
// older frame, a frame that left alpha below 1) it is a texture that the
// present copies into the window. `keeps`: the window's buffer keeps the
// frame last shown.
void GLPassPlan::ChooseBackBufferHome(bool keeps) {
    if (!m_back) return;
    m_keeps = keeps;
    ReadWindowSize();
    // A back buffer in the window whose alpha is below 1 somewhere has its
    // alpha in the record.
    const bool fits = m_software && m_clipControl && m_window8 && keeps && WindowFits() &&
                      (Opaque(m_back) || (m_backWindow && m_alpha.active));
    if (fits == m_backWindow) return;
    m_shownClear = 0;
    if (!fits) {
        LeaveWindow();
        // The window's buffer may hold another frame: neither it nor the
        // record of its alpha stands for the back buffer.
        if (!keeps) {
            m_backInWindow = false;
            DropAlpha();
        }
        return;
    }
    // The storage is new, or the present has just put the frame in the
    // window: the window holds what the back buffer stands for (a clear
    // that is all it holds stays waiting).
    m_backFrom = nullptr;
    m_backInWindow = false;
    m_backWindow = true;
    if (m_target[0] == m_back) CarryTargets(m_target, m_targetDepth);
}

// The window's size is read before each use of the window or of the back
// buffer (the window takes a new size at any time: a script's
// window_set_size, a window manager). The back buffer keeps its own until
// the display is reset: one in a window that took another size leaves it,
// and the present stretches it over the window as on every other renderer.
void GLPassPlan::ReadWindowSize() { m_gl.WindowSize(&m_windowW, &m_windowH); }

void GLPassPlan::FollowWindowSize() {
    ReadWindowSize();
    if (m_backWindow && !WindowFits()) LeaveWindow();
}

// Before work goes into the window's own buffer: GL gives that buffer the
// window's size only at a swap (see GLPassGL::ResizeWindowBuffer), so one
// last given another size is given the window's first.
void GLPassPlan::SizeWindowBuffer() {
    if (m_bufferW == m_windowW && m_bufferH == m_windowH) return;
    m_gl.ResizeWindowBuffer();
    m_bufferW = m_windowW;
    m_bufferH = m_windowH;
}

// The back buffer becomes its texture again: what the window holds is
// copied into it when it is next used, unless a clear is all it holds.
void GLPassPlan::LeaveWindow() {
    if (!m_backWindow) return;
    // The record of its alpha is drawn into the texture when it is next used.
    if (m_alpha.active) NoteAlphaRead();
    const bool bound = m_gl.WindowBound();
    m_backWindow = false;
    m_shownClear = 0;
    m_backFrom = nullptr;
    m_backInWindow = !m_back->plan.clearPending;
    m_gl.UnbindWindow();
    if (bound) CarryTargets(m_target, m_targetDepth);
}

// Whether the back buffer, a texture now, may go into the window where
// the frame replaces it whole: as where it is chosen (ChooseBackBufferHome),
// where the window may hold alpha below 1, and where the targets bound now
// (with it) would not take it out again.
bool GLPassPlan::CanEnterWindow() {
    if (!m_back || !m_software || !m_clipControl || !m_window8 || !m_keeps || !WindowMayHoldAlpha()) return false;
    ReadWindowSize();
    if (!WindowFits()) return false;
    if (m_target[0] != m_back) return true;
    bool alone = !m_targetDepth;
    for (int32_t i = 1; i < kMaxTargets; ++i) alone = alone && !m_target[i];
    return alone;
}
// The back buffer goes into the window: every pixel of it is about to be
// replaced, so neither the window nor its texture holds anything it needs.
void GLPassPlan::EnterWindow() {
    m_backFrom = nullptr;
    m_backInWindow = false;
    m_shownClear = 0;
    m_backWindow = true;
    if (m_target[0] == m_back) CarryTargets(m_target, m_targetDepth);
}

// --- the back buffer's alpha -----------------------------------------------------
// The window keeps no alpha, and the frame drawn there may leave alpha below
// 1 that nothing reads. So the record (AlphaRecord) follows what goes into
// the window from the first clear or draw that may leave less: each draw
// with the state it was carried out with, the bytes of its vertices and
// constants as GL held them, and the textures it samples, which keep those
// texels (BeforeTexels) until the record goes. When something would read
// that alpha, or the record cannot follow a command, the back buffer leaves
// the window; when it is next used the window's colours are copied into
// its texture and the record is drawn there again, its alpha alone
// (ReplayAlpha): the texture then holds what the plain paths give.

// The record's rooms and buffers, made once with the back buffer where the
// window may hold it.
void GLPassPlan::MakeAlphaRooms() {
    if (!m_software || !m_clipControl || !m_window8 || m_alpha.entries) return;
    m_alpha.entries = static_cast<AlphaEntry*>(MM_ALLOC(sizeof(AlphaEntry) * kMostAlphaEntries, false));
    m_alpha.bytes = static_cast<uint8_t*>(MM_ALLOC(kMostAlphaBytes, false));
    if (!m_alphaVertices) m_alphaVertices = m_gl.MakeBuffer(uint32_t(kMostAlphaBytes), false);
    for (GLBuffer*& b : m_alphaConstants)
        if (!b) b = m_gl.MakeBuffer(kMostAlphaConstantBytes, true);
}

// The window may hold a back buffer whose alpha is below 1: the record has
// its rooms, and neither this frame nor the last read that alpha. After a
// frame that gave its record up, each next one that does so doubles the
// frames that must pass first (up to 64), until a frame keeps its record to
// its present: a game that reads the alpha every few frames pays the
// record's drawing again seldom.
bool GLPassPlan::WindowMayHoldAlpha() const {
    if (!m_alpha.entries || !m_alpha.bytes || !m_alphaVertices) return false;
    for (const GLBuffer* b : m_alphaConstants)
        if (!b) return false;
    const uint32_t wait = 2u << std::min<uint32_t>(m_alphaGivenUp > 0 ? m_alphaGivenUp - 1 : 0, 5);
    return !m_alphaRead || m_presents - m_alphaReadAt >= wait;
}
// A read of the back buffer's alpha, or a command the record cannot follow;
// with the record there, the frame gives it up.
void GLPassPlan::NoteAlphaRead() {
    if (m_alpha.active && m_alphaGivenUpAt != m_presents) {
        ++m_alphaGivenUp;
        m_alphaGivenUpAt = m_presents;  // once a frame
    }
    m_alphaReadAt = m_presents;
    m_alphaRead = true;
}

// Whether a blend makes the colour it writes of the target's alpha: a
// colour factor of the destination's alpha, or the saturated source alpha
// (the least of the source's alpha and 1 less the target's).
bool GLPassPlan::ReadsTargetAlpha(const GLBlendField& v) {
    if (!v.state) return false;
    const GPUTargetBlendDesc& b = v.state->desc.target;
    if (!b.blendEnable || !(b.writeMask & 7)) return false;
    auto reads = [](uint32_t f) { return f == kBlend_DestAlpha || f == kBlend_InvDestAlpha || f == kBlend_SrcAlphaSat; };
    return reads(b.srcBlend) || reads(b.destBlend);
}

// The record begins again from alpha `base` at every pixel.
void GLPassPlan::StartAlpha(float base) {
    DropAlpha();
    m_alpha.active = true;
    m_alpha.base = base;
    m_alpha.serial = ++m_alphaSerials;
    if (m_alpha.serial == 0) m_alpha.serial = ++m_alphaSerials;
    std::fill(std::begin(m_alpha.lastAt), std::end(m_alpha.lastAt), 0u);
}

// The record goes: its references, and the textures that kept what it sampled.
void GLPassPlan::DropAlpha() {
    if (!m_alpha.active) return;
    m_alpha.active = false;
    const int32_t count = m_alpha.count;
    m_alpha.count = 0;
    m_alpha.used = 0;
    for (int32_t i = 0; i < count; ++i)
        if (m_alpha.entries[i].draw) ReleaseSet(m_alpha.entries[i].state);
    for (Ghost& g : m_ghosts) g.inUse = false;
}

// The draw carried out now, into the window, added to the record; false
// when it cannot be (its rooms are full, a buffer it reads cannot be read
// or is larger than the record's own).
bool GLPassPlan::RecordDraw(uint32_t count, uint32_t start) {
    AlphaRecord& r = m_alpha;
    if (r.count == kMostAlphaEntries) return false;
    const GLDrawState& s = m_carried;
    GLBuffer* vb = s.vertices.buffer;
    const uint64_t begin = s.vertices.offset + uint64_t(start) * s.vertices.stride;
    const uint64_t bytes = uint64_t(count) * s.vertices.stride;
    const size_t at = Aligned16(r.used);
    if (bytes == 0 || begin + bytes > vb->desc.byteWidth || at + bytes > kMostAlphaBytes) return false;
    if (!m_gl.ReadBuffer(vb, begin, bytes, r.bytes + at)) return false;
    AlphaEntry& e = r.entries[r.count];
    e.draw = true;
    e.count = count;
    e.at = uint32_t(at);
    size_t used = at + bytes;
    for (uint32_t slot = 0; slot < 2 * kMaxBindings; ++slot) {
        GLBuffer* c = s.constants[slot];
        e.constantsAt[slot] = 0;
        e.constantBytes[slot] = 0;
        if (!c) continue;
        const uint32_t n = c->desc.byteWidth;
        const size_t cat = Aligned16(used);
        if (n > kMostAlphaConstantBytes || cat + n > kMostAlphaBytes) return false;
        if (!m_gl.ReadBuffer(c, 0, n, r.bytes + cat)) return false;
        e.constantBytes[slot] = n;
        // The same bytes as the slot's last are kept once.
        const uint32_t last = r.lastAt[slot];
        if (last && r.lastBytes[slot] == n && memcmp(r.bytes + last - 1, r.bytes + cat, n) == 0) {
            e.constantsAt[slot] = last;
            continue;
        }
        e.constantsAt[slot] = uint32_t(cat) + 1;
        r.lastAt[slot] = uint32_t(cat) + 1;
        r.lastBytes[slot] = n;
        used = cat + n;
    }
    e.state = s;
    e.state.vertices = GLVertexField{m_alphaVertices, s.vertices.stride, uint32_t(at)};
    for (uint32_t slot = 0; slot < 2 * kMaxBindings; ++slot)
        e.state.constants[slot] = s.constants[slot] ? m_alphaConstants[slot] : nullptr;
    HoldSet(e.state);
    for (GLTexture* t : e.state.stage)
        if (t) t->plan.alphaRecord = r.serial;
    r.used = used;
    ++r.count;
    return true;
}

// Rectangles of the back buffer cleared in the window, added to the record.
bool GLPassPlan::RecordClearRects(float alpha, const GPURect* rects, int32_t count) {
    AlphaRecord& r = m_alpha;
    const size_t at = Aligned16(r.used), bytes = sizeof(GPURect) * size_t(count);
    if (r.count == kMostAlphaEntries || count <= 0 || at + bytes > kMostAlphaBytes) return false;
    AlphaEntry& e = r.entries[r.count];
    e.draw = false;
    e.alpha = alpha;
    e.count = uint32_t(count);
    e.at = uint32_t(at);
    memcpy(r.bytes + at, rects, bytes);
    r.used = at + bytes;
    ++r.count;
    return true;
}

// The back buffer's texture, which holds the window's colours, takes the
// alpha the record gives: every pixel's alpha the base, then each clear and
// draw again, writing alpha alone, from the record's own buffers and with
// the texels its textures kept. What was bound and carried out before is
// carried out again after.
void GLPassPlan::ReplayAlpha() {
    AlphaRecord& r = m_alpha;
    const GLDrawState carried = m_carried;
    GLTexture* colour[kMaxTargets] = {m_back};
    m_gl.BindTextures(colour, nullptr);
    m_gl.ClearAlpha(m_back, r.base, nullptr, 0);
    m_gl.WriteAlphaOnly(true);
    if (r.used) m_gl.UpdateRange(m_alphaVertices, 0, uint32_t(r.used), r.bytes);
    uint32_t given[2 * kMaxBindings] = {};
    for (int32_t i = 0; i < r.count; ++i) {
        const AlphaEntry& e = r.entries[i];
        if (!e.draw) {
            m_gl.ClearAlpha(m_back, e.alpha, reinterpret_cast<const GPURect*>(r.bytes + e.at), int32_t(e.count));
            continue;
        }
        for (uint32_t slot = 0; slot < 2 * kMaxBindings; ++slot) {
            const uint32_t at = e.constantsAt[slot];
            if (!at || at == given[slot]) continue;
            m_gl.UpdateRange(m_alphaConstants[slot], 0, e.constantBytes[slot], r.bytes + at - 1);
            given[slot] = at;
        }
        CarrySet(e.state);
        m_gl.DrawVertices(e.count, 0);
    }
    m_gl.WriteAlphaOnly(false);
    CarrySet(carried);
    CarryTargets(m_target, m_targetDepth);
    DropAlpha();
}

// The record's alpha goes into the back buffer's texture now (something
// it names is about to go, or cannot be kept).
void GLPassPlan::SettleAlphaNow() {
    if (!m_alpha.active) return;
    NoteAlphaRead();
    LeaveWindow();
    SettleBackBuffer();
}

// Before t's texels change: where the record samples t, a texture of the
// plan's own takes the texels the record read (t's storage, traded for
// its), and where only a part of t changes, t has them again too. A
// texture that cannot be kept so has the record drawn first.
void GLPassPlan::BeforeTexels(GLTexture* t, bool whole) {
    if (!m_alpha.active || !t || t->plan.alphaRecord != m_alpha.serial) return;
    t->plan.alphaRecord = 0;
    const bool keepable = t != m_back && !t->cpu && t->target == GL_TEXTURE_2D && t->desc.sampleCount == 1 &&
                          !t->IsDepth() && (whole || t->desc.mipLevels == 1);
    GLTexture* ghost = keepable ? TakeGhost(t) : nullptr;
    if (!ghost) {
        SettleAlphaNow();
        return;
    }
    m_gl.SwapStorage(t, ghost);
    for (int32_t i = 0; i < m_alpha.count; ++i) {
        AlphaEntry& e = m_alpha.entries[i];
        if (!e.draw) continue;
        for (GLTexture*& k : e.state.stage)
            if (k == t) k = ghost;
    }
    if (!whole) {
        GPUBox box;
        box.right = t->desc.width;
        box.bottom = t->desc.height;
        m_gl.Blit(ghost, box, t, 0, 0, GL_COLOR_BUFFER_BIT);
    }
}

// A texture of the plan's own of t's kind, not in use (made when none is).
GLTexture* GLPassPlan::TakeGhost(const GLTexture* t) {
    Ghost* empty = nullptr;
    for (Ghost& g : m_ghosts) {
        if (!g.texture) {
            if (!empty) empty = &g;
            continue;
        }
        const GLTexture& k = *g.texture;
        if (!g.inUse && k.target == t->target && k.windowLayout == t->windowLayout && k.info == t->info &&
            k.desc.width == t->desc.width && k.desc.height == t->desc.height &&
            k.desc.mipLevels == t->desc.mipLevels && k.desc.bindFlags == t->desc.bindFlags) {
            g.inUse = true;
            return g.texture;
        }
    }
    if (!empty) return nullptr;
    empty->texture = m_gl.MakeTwin(t);
    empty->inUse = empty->texture != nullptr;
    return empty->texture;
}

// --- waiting clears ------------------------------------------------------------

// Before every pixel of t is replaced (or t goes): the back buffer forgets
// what it stood for, and a texture its pixels still wait in hands them over
// first.
void GLPassPlan::ReplaceWhole(GLTexture* t) {
    if (t == m_back) {
        m_backFrom = nullptr;
        m_backInWindow = false;
        DropAlpha();
    } else if (t && t == m_backFrom) {
        SettleBackBuffer();
    }
}

// Gives t the pixels it stands for before it is read or written: its
// waiting clears, and the back buffer's pixels where t is the back buffer
// or the texture they wait in.
void GLPassPlan::Settle(GLTexture* t) {
    if (!t) return;
    if (t->plan.clearPending) ClearNow(t);
    if (t->plan.depthClearFlags) ClearDepthNow(t);
    if ((m_backFrom || m_backInWindow) && (t == m_back || t == m_backFrom)) SettleBackBuffer();
}

void GLPassPlan::SettleBackBuffer() {
    GLTexture* b = m_back;
    if (b && b->plan.clearPending) ClearNow(b);
    if (GLTexture* s = m_backFrom) {
        if (s->plan.clearPending) ClearNow(s);
        m_backFrom = nullptr;
        if (b) BlitWhole(s, b);
    }
    if (m_backInWindow) {
        m_backInWindow = false;
        if (b) m_gl.CopyWindowIntoBackBuffer();
        // The window's colours are there; the record gives them their alpha.
        if (b && m_alpha.active) ReplayAlpha();
    }
}

// Before a draw: its targets and the textures it samples.
void GLPassPlan::SettleForDraw() {
    for (int32_t i = 0; i < kMaxTargets; ++i) Settle(m_gl.DrawColour(i));
    for (GLTexture* t : m_carried.stage) Settle(t);
    // A depth texture no test reads is left as it is.
    GLTexture* depth = m_gl.DrawDepth();
    if (depth && depth->plan.depthClearFlags) {
        const GLDepthStencil* state = m_carried.depth.state;
        const GPUDepthStencilDesc* d = state ? &state->desc : nullptr;
        if (!d || d->depthEnable || d->stencilEnable) ClearDepthNow(depth);
    }
}

void GLPassPlan::SetClear(GLTexture* t, const float rgba[4]) {
    if (!t->plan.clearPending) ++m_pendingClears;
    t->plan.clearPending = true;
    t->plan.clearOver = 0;
    for (int i = 0; i < 4; ++i) t->plan.clearColour[i] = rgba[i];
}

void GLPassPlan::DropClear(GLTexture* t) {
    if (!t->plan.clearPending) return;
    t->plan.clearPending = false;
    --m_pendingClears;
}

void GLPassPlan::ClearNow(GLTexture* t) {
    // The window keeps no alpha: a clear to less goes into the back buffer's
    // texture, unless the record keeps that alpha (the clear is its base).
    const float alpha = t->plan.clearColour[3];
    if (t == m_back && !(alpha >= 1.0f) && !WindowMayHoldAlpha()) LeaveWindow();
    DropClear(t);
    if (t == m_back && m_backWindow) {
        SizeWindowBuffer();
        DropAlpha();
        if (!(alpha >= 1.0f)) StartAlpha(alpha);
    } else if (t != m_back) {
        BeforeTexels(t, true);
    }
    m_gl.ClearColour(t, t->plan.clearColour);
}

void GLPassPlan::ClearDepthNow(GLTexture* t) {
    const uint32_t flags = t->plan.depthClearFlags;
    t->plan.depthClearFlags = 0;
    --m_pendingClears;
    m_gl.ClearDepthStencil(t, flags, t->plan.clearDepth, t->plan.clearStencil);
}

// Whether a clear of one format stores what a copy of it into the other
// would: the same format, or the two 8-bit colour orders.
bool GLPassPlan::SameClearValues(const FormatInfo& a, const FormatInfo& b) {
    return &a == &b || (IsEightBitColour(a.format) && IsEightBitColour(b.format));
}

// --- passes ----------------------------------------------------------------------
// On a software rasterizer every change of framebuffer ends the batch of
// work it has gathered and wakes all its threads for it. A game that draws
// a panel into a surface of its own each frame, the same each frame, pays
// two such rounds a panel for nothing: so a pass into one colour target
// (and its depth texture) that clears them first, whose commands and
// everything its draws read (vertices, constants, textures and their
// contents, states, viewport) hash as the last pass into that target did,
// with the target not written since, is left out: the target already holds
// what it would draw. Such a pass is recorded rather than carried out, and
// at its end either carried out in full, or its state changes alone.
// Anything else that touches textures or buffers during a recording carries
// it out first, and the pass can no longer be left out.

// Whether draws into these targets are recorded: one colour texture of the
// software paths, not the back buffer.
bool GLPassPlan::Recordable(GLTexture* const* colour) const {
    const GLTexture* t = colour[0];
    if (!m_software || !t || t == m_back || t->target != GL_TEXTURE_2D) return false;
    for (int32_t i = 1; i < kMaxTargets; ++i)
        if (colour[i]) return false;
    return true;
}

void GLPassPlan::BeginPass() {
    if (m_resume) {
        // The waiting pass goes on; the pass carried out ahead of it left
        // the state and contents its next commands start from.
        m_resume = false;
        SwapWaiting();
        m_waiting.active = false;
        RecordJunction();
        return;
    }
    m_pass = Pass{};
    // The window's pass after a surface's pass that waits for it is
    // recorded too, until it copies that surface or does anything else.
    const bool window = WindowAfterWaiting();
    if (!window && !Recordable(m_askedColour)) {
        FlushWaiting();
        return;
    }
    GLTexture* t = m_askedColour[0];
    GLTexture* d = m_askedDepth;
    // A pass into what the waiting pass draws comes after it: what it
    // finds there is what that pass leaves.
    const Pass& w = m_waiting.pass;
    if (m_waiting.active && (t == w.depth || (d && (d == w.depth || d == w.target)))) FlushWaiting();
    m_pass.target = t;
    m_pass.depth = d;
    if (!Reserve()) {
        FlushWaiting();
        return;
    }
    // Hashed when the last pass into the target left what the target
    // holds now, and began with its clears or is one whose repeats are
    // checked.
    m_pass.hashed = !window && (t->plan.passClearFirst || Checkable(t)) && t->plan.passVersion == t->plan.version &&
                    t->plan.passDepthUid == (d ? d->uid : 0) && t->plan.passDepthVersion == (d ? d->plan.version : 0);
    m_pass.recording = true;
    m_pass.hash = Mix(Mix(5, t->uid), d ? d->uid : 0);
    m_pass.begin = m_set;
    HoldSet(m_pass.begin);
    m_pass.beginHeld = true;
    m_recordSerial = ++m_serials;
    m_commandCount = 0;
    m_updateBytes = 0;
}

// The pass ends; the next one goes into the targets given.
void GLPassPlan::EndPass(GLTexture* const* next, const GLTexture* nextDepth) {
    GLTexture* t = m_pass.target;
    if (!t) return;
    const bool whole = Whole(m_pass);
    if (m_pass.recording) {
        // Still recorded at its end: nothing came between its commands.
        const bool ahead = m_waiting.active && t != m_back && next[0] == m_waiting.pass.target &&
                           nextDepth == m_waiting.pass.depth && Recordable(next) && CanGoAhead();
        if (!ahead) FlushWaiting();
        const bool hashed = m_pass.hashed && !m_pass.merged;
        const bool same = hashed && t->plan.passHash != 0 && t->plan.passHash == m_pass.hash;
        // A repeat of a pass that went into the window is drawn into the
        // target, which then holds its pixels for the repeats after it.
        bool leave = whole && same && !t->plan.passInWindow;
        bool check = false;
        if (!whole) {
            // Drawn over what the target had: the same commands over the
            // same texels give the same texels, so once a run of the pass
            // is seen to leave every texel as it was, each repeat onto
            // what that run left is left out. The check waits for the
            // rasterizer twice, so it is made at the 4th, 8th, 16th, ...
            // repeat in a row only.
            t->plan.passRepeats = same ? t->plan.passRepeats + 1 : 0;
            if (!same) t->plan.passFixed = false;
            leave = same && t->plan.passFixed;
            check = same && !t->plan.passFixed && t->plan.passRepeats >= kFirstCheckedRepeat &&
                    (t->plan.passRepeats & (t->plan.passRepeats - 1)) == 0;
        }
        if (!ahead && !leave && !check && t != m_back && Recordable(next) && next[0] != t) {
            // It waits: the next pass may be carried out ahead of it.
            Wait();
            return;
        }
        if (!ahead && whole && !same && m_pass.windowSafe && !m_pass.unfollowed &&
            WindowComesNext(t, next, nextDepth)) {
            // It waits for the window's pass, which may copy its target
            // into the window whole (see TakeIntoWindow).
            Wait();
            m_waiting.window = true;
            return;
        }
        if (ahead) KeepFirstContents();
        if (ahead && leave) {
            // Nothing of it is carried out: the waiting pass goes on from
            // the state and contents the pass left, as its junction sets them.
            DropRecording();
        } else if (check) {
            if (ahead) StartAhead();
            t->plan.passFixed = ReplayChecked(t);
        } else {
            if (ahead) StartAhead();
            Replay(!leave);
        }
        if (leave) ++m_passesLeftOut;
        Remember(m_pass, whole, hashed);
        if (ahead) {
            m_waiting.pass.merged = true;
            m_waiting.pass.hashed = false;
            m_resume = true;
        }
    } else {
        t->plan.passRepeats = 0;
        t->plan.passFixed = false;
        Remember(m_pass, whole, false);
    }
    m_pass = Pass{};
}
// On software rasterizers the application surface of a game whose back
// buffer has the surface's size is drawn, then copied whole into the back
// buffer, and then not read again before the next frame clears it: a pass
// into the surface and a copy each frame, where one pass into the back
// buffer shows the same picture. So a whole pass into a colour texture of
// the back buffer's size whose draws give the back buffer's pixels what
// they give the texture's colour, followed by the window's pass, waits;
// the window's pass is recorded too. When the window's pass, with no draw
// or clear of its own yet, copies that texture whole into the back buffer,
// the texture's pass is carried out into the back buffer instead and kept:
// the texture owes its pixels, which that pass draws into it when anything
// reads it or writes it in part, or changes what the pass reads, before a
// whole clear or copy replaces them (see PayOwed). Anything else carries
// the waiting pass out into its texture as it came.
bool GLPassPlan::WindowAfterWaiting() const {
    if (!m_waiting.active || !m_waiting.window || m_askedColour[0] != m_back || m_askedDepth)
        return false;
    for (int32_t i = 1; i < kMaxTargets; ++i)
        if (m_askedColour[i]) return false;
    return true;
}
// Whether the window's pass comes after the pass into t, and the back
// buffer would take t's pixels texel for texel and channel for channel.
bool GLPassPlan::WindowComesNext(const GLTexture* t, GLTexture* const* next, const GLTexture* nextDepth) const {
    if (!m_back || m_owed.active || next[0] != m_back || nextDepth) return false;
    for (int32_t i = 1; i < kMaxTargets; ++i)
        if (next[i]) return false;
    return t->target == GL_TEXTURE_2D && t->desc.sampleCount == 1 && t->desc.width == m_back->desc.width &&
           t->desc.height == m_back->desc.height && t->windowLayout;
}
// Whether the next draw gives the back buffer's pixels what it gives the
// colour of a texture it draws into instead: it tests no depth or
// stencil (the back buffer has none of the texture's), and it fills
// triangles without culling (which the window's turned rows keep alike).
// The window keeps no alpha: a draw of the pass that reads the target's
// alpha where it may be below 1 takes the back buffer back to its texture
// (see CarryDraw), and the texture the pass owes its pixels to reads its own.
bool GLPassPlan::SameInWindow() const {
    const GPUDepthStencilDesc ds = m_set.depth.state ? m_set.depth.state->desc : GPUDepthStencilDesc{};
    if (m_askedDepth && (ds.depthEnable || ds.stencilEnable)) return false;
    const GPUBlendDesc bd = m_set.blend.state ? m_set.blend.state->desc : GPUBlendDesc{};
    if (bd.alphaToCoverage) return false;
    const GPURasterizerDesc rd = m_set.raster ? m_set.raster->desc : GPURasterizerDesc{};
    return rd.fillMode == kFill_Solid && rd.cullMode == kCull_None &&
           (m_set.topology == kTopology_TriangleList || m_set.topology == kTopology_TriangleStrip);
}

// Whether the pass began by clearing every target it has, with nothing
// else between its commands.
bool GLPassPlan::Whole(const Pass& p) {
    const bool clearFirst = p.drawn ? p.clearFirst : p.colourCleared && (!p.depth || p.depthCleared);
    return clearFirst && !p.broken;
}
// What the pass that ended left in its target, for the next pass into it.
void GLPassPlan::Remember(const Pass& p, bool whole, bool hashed) {
    GLTexture* t = p.target;
    GLTexture* d = p.depth;
    t->plan.passHash = hashed ? p.hash : 0;
    t->plan.passClearFirst = whole;
    t->plan.passInWindow = false;
    t->plan.passVersion = t->plan.version;
    t->plan.passDepthUid = d ? d->uid : 0;
    t->plan.passDepthVersion = d ? d->plan.version : 0;
}

// The recording pass and the one kept in the room trade places.
void GLPassPlan::SwapRoom(Room& room) {
    std::swap(m_pass, room.pass);
    std::swap(m_commands, room.commands);
    std::swap(m_commandCount, room.count);
    std::swap(m_updates, room.updates);
    std::swap(m_updateBytes, room.updateBytes);
    std::swap(m_recordSerial, room.serial);
}
// The recording pass waits; the next one is recorded in the other room.
void GLPassPlan::Wait() {
    m_waiting.active = true;
    SwapWaiting();
    m_pass = Pass{};
    m_commandCount = 0;
    m_updateBytes = 0;
}
// The waiting pass is carried out now, before anything after it.
void GLPassPlan::FlushWaiting() {
    if (!m_waiting.active) return;
    m_waiting.active = false;
    m_waiting.window = false;
    m_resume = false;
    SwapWaiting();
    Replay(true);
    Remember(m_pass, Whole(m_pass), m_pass.hashed && !m_pass.merged);
    SwapWaiting();
}

// The waiting pass, whose target the window's pass copies whole into the
// back buffer, is carried out into the back buffer instead (see
// WindowAfterWaiting) and kept as what its target owes; the window's pass
// goes on from the state it left. The window keeps no alpha: a pass that
// may leave less is drawn into the back buffer's texture, unless the record
// may keep that alpha (see WindowMayHoldAlpha). False, with nothing done,
// when the window's pass did more than set state, or what the pass reads
// cannot be kept.
bool GLPassPlan::TakeIntoWindow() {
    if (!m_pass.recording || m_pass.target != m_back || m_owed.active || !Reserve()) return false;
    for (int32_t i = 0; i < m_commandCount; ++i) {
        const Op op = m_commands[i].op;
        if (op == kOpClear || op == kOpClearDepth || op == kOpDraw) return false;
    }
    SwapWaiting();
    if (!KeepInputs()) {
        SwapWaiting();
        return false;
    }
    GLTexture* t = m_pass.target;
    const bool hashed = m_pass.hashed && !m_pass.merged;
    // The pass's clear of its target, before its first draw, replaces the
    // window whole (and is all the window holds when nothing is drawn);
    // its kept inputs make the pass start from its own state and
    // contents whenever it is carried out.
    m_pass.merged = true;
    // The window keeps no alpha: a pass that may leave less is drawn into
    // the back buffer's texture, unless the record may keep that alpha.
    // Every pixel is replaced: nothing is taken from the window, and a back
    // buffer that was a texture may go into it.
    const bool opaque = m_pass.clearsOpaque && m_pass.drawsKeepOpaque;
    if (!opaque && !WindowMayHoldAlpha())
        LeaveWindow();
    else if (!m_backWindow && CanEnterWindow())
        EnterWindow();
    m_gl.DrawInPlaceOf(t);
    Replay(true, m_back, true);
    m_gl.DrawInPlaceOf(nullptr);
    DropClear(t);
    ReplaceWhole(t);
    t->plan.version = NewStamp();
    if (opaque) MarkOpaque(t);
    Remember(m_pass, true, hashed);
    t->plan.passInWindow = true;
    SwapRoom(m_owed);
    m_owed.active = true;
    SwapWaiting();
    m_waiting.active = false;
    m_waiting.window = false;
    Replay(true);
    m_pass.broken = true;
    return true;
}
// Before the recording pass is kept as what its target owes: the
// textures it samples and the buffers it reads, and the contents as it
// began of every constant buffer it reads and did not write (from the
// waiting room's first contents where the window's pass wrote them).
// False when there are more than are followed, or one is not kept.
bool GLPassPlan::KeepInputs() {
    m_owedTextureCount = 0;
    m_owedBufferCount = 0;
    bool fits = true;
    auto texture = [&](GLTexture* t) {
        if (!t) return;
        for (int32_t i = 0; i < m_owedTextureCount; ++i)
            if (m_owedTextures[i] == t) return;
        if (m_owedTextureCount == kMostOwed) fits = false;
        else m_owedTextures[m_owedTextureCount++] = t;
    };
    auto buffer = [&](GLBuffer* b, bool constants) {
        if (!b) return;
        for (int32_t i = 0; i < m_owedBufferCount; ++i) {
            OwedBuffer& o = m_owedBuffers[i];
            if (o.buffer != b) continue;
            (constants ? o.constants : o.vertices) = true;
            return;
        }
        if (m_owedBufferCount == kMostOwed) fits = false;
        else m_owedBuffers[m_owedBufferCount++] = OwedBuffer{b, constants, !constants};
    };
    auto reads = [&](const auto& value) {
        const Reads r = ReadsOf(value);
        texture(r.texture);
        buffer(r.constants, true);
        buffer(r.vertices, false);
    };
    EachField(m_pass.begin, [&](GLField, const auto& value) { reads(value); });
    EachRecordedValue(m_commands, m_commandCount, m_updates, reads);
    for (int32_t i = 0; i < m_commandCount; ++i)
        if (m_commands[i].op == kOpUpdate) buffer(m_commands[i].buffer, true);
    if (!fits) return false;
    for (int32_t i = 0; i < m_owedBufferCount; ++i) {
        GLBuffer* b = m_owedBuffers[i].buffer;
        if (!m_owedBuffers[i].constants || FindWritten(m_pass, b) >= 0) continue;
        const int32_t w = FindWritten(m_waiting.pass, b);
        const uint8_t* first = w >= 0 ? m_waiting.updates + m_waiting.pass.written[w].begin : b->plan.shadow;
        const size_t bytes = b->desc.byteWidth;
        if (!b->plan.shadow || m_pass.writtenCount == kMostWritten || m_updateBytes + bytes > kMostUpdateBytes)
            return false;
        m_pass.written[m_pass.writtenCount++] = Written{b, m_updateBytes};
        memcpy(m_updates + m_updateBytes, first, bytes);
        m_updateBytes += bytes;
    }
    return true;
}
// The owed pass draws into its target (without its depth texture, whose
// clears were carried out with it), and the context goes back to the
// state callers set and the buffers to their contents.
void GLPassPlan::PayOwed() {
    if (!m_owed.active) return;
    Interrupt();
    GLTexture* targets[kMaxTargets];
    std::copy(m_target, m_target + kMaxTargets, targets);
    GLTexture* depth = m_targetDepth;
    m_owed.active = false;
    SwapRoom(m_owed);
    GLTexture* t = m_pass.target;
    Replay(true, t, false);
    t->plan.passInWindow = false;
    const int32_t written = m_pass.writtenCount;
    SwapRoom(m_owed);
    CarrySet(m_set);
    for (int32_t i = 0; i < written; ++i) {
        GLBuffer* b = m_owed.pass.written[i].buffer;
        if (b->plan.shadow) m_gl.Update(b, b->plan.shadow);
    }
    CarryTargets(targets, depth);
}
// What the target owes is replaced whole, or goes with it.
void GLPassPlan::DropOwed() {
    if (!m_owed.active) return;
    m_owed.active = false;
    SwapRoom(m_owed);
    DropRecording();
    SwapRoom(m_owed);
}
// Before t's texels change: a whole change replaces what t owes; a change
// in part, or of a texture the owed pass samples, has that pass drawn first.
void GLPassPlan::BeforeWrite(const GLTexture* t, bool whole) {
    if (!m_owed.active) return;
    if (t == m_owed.pass.target) {
        if (whole)
            DropOwed();
        else
            PayOwed();
        return;
    }
    for (int32_t i = 0; i < m_owedTextureCount; ++i)
        if (m_owedTextures[i] == t) return PayOwed();
}
void GLPassPlan::BeforeRead(const GLTexture* t) {
    if (m_owed.active && t == m_owed.pass.target) PayOwed();
}
// Before b's contents change (an update of them all, a mapping that only
// adds to them, or any other): the owed pass keeps the constants it read,
// but not across a mapping (the plan keeps no copy of constants after
// one), and draws from the vertices it found, which only an added range
// leaves as they are.
void GLPassPlan::BeforeBufferChange(const GLBuffer* b, bool update, bool adds) {
    if (!m_owed.active) return;
    for (int32_t i = 0; i < m_owedBufferCount; ++i) {
        const OwedBuffer& o = m_owedBuffers[i];
        if (o.buffer == b && ((o.constants && !update) || (o.vertices && !adds))) return PayOwed();
    }
}

// Where a recorded pass's first contents of a buffer it wrote are kept,
// in the recording room now in use; -1 when it did not write it.
int32_t GLPassPlan::FindWritten(const Pass& p, const GLBuffer* b) {
    for (int32_t i = 0; i < p.writtenCount; ++i)
        if (p.written[i].buffer == b) return i;
    return -1;
}
// Before the recording pass's first update of b: what b holds then.
void GLPassPlan::NoteWritten(GLBuffer* b) {
    if (FindWritten(m_pass, b) >= 0) return;
    const size_t bytes = b->desc.byteWidth;
    if (!b->plan.shadow || m_pass.writtenCount == kMostWritten || m_updateBytes + 2 * bytes > kMostUpdateBytes) {
        m_pass.unfollowed = true;
        return;
    }
    m_pass.written[m_pass.writtenCount++] = Written{b, m_updateBytes};
    memcpy(m_updates + m_updateBytes, b->plan.shadow, bytes);
    m_updateBytes += bytes;
}
// Whether the recording pass can be carried out ahead of the waiting
// one: neither samples what the other draws, their depth textures are
// their own, every buffer either writes is followed, and the waiting
// pass has room for what it must keep.
bool GLPassPlan::CanGoAhead() const {
    const Pass& w = m_waiting.pass;
    const Pass& p = m_pass;
    if (w.unfollowed || p.unfollowed) return false;
    if (p.target == w.depth || (p.depth && (p.depth == w.depth || p.depth == w.target))) return false;
    bool samples = false;
    auto samplesPass = [&](const auto& value) {
        const GLTexture* s = ReadsOf(value).texture;
        samples = samples || (s && (s == p.target || s == p.depth));
    };
    EachField(w.begin, [&](GLField, const auto& value) { samplesPass(value); });
    EachRecordedValue(m_waiting.commands, m_waiting.count, m_waiting.updates, samplesPass);
    if (samples) return false;
    int32_t n = w.writtenCount;
    size_t bytes = 0;
    for (int32_t i = 0; i < w.writtenCount; ++i) {
        if (!w.written[i].buffer->plan.shadow) return false;
        bytes += w.written[i].buffer->desc.byteWidth;
    }
    for (int32_t i = 0; i < p.writtenCount; ++i) {
        const GLBuffer* b = p.written[i].buffer;
        if (!b->plan.shadow) return false;
        if (FindWritten(w, b) < 0) {
            ++n;
            bytes += 2 * b->desc.byteWidth;
        }
    }
    return n <= kMostWritten && m_waiting.updateBytes + sizeof(GLDrawState) + bytes <= kMostUpdateBytes &&
           m_waiting.count + n + 1 <= kMostCommands;
}
// Before the recording pass is carried out ahead of the waiting one: the
// state and contents its commands start from (the waiting pass's
// commands, which came first, are not carried out yet).
void GLPassPlan::StartAhead() {
    CarrySet(m_pass.begin);
    const Pass& w = m_waiting.pass;
    for (int32_t i = 0; i < w.writtenCount; ++i) {
        GLBuffer* b = w.written[i].buffer;
        const int32_t k = FindWritten(m_pass, b);
        m_gl.Update(b, k >= 0 ? m_updates + m_pass.written[k].begin : b->plan.shadow);
    }
}
// The first contents of the buffers the recording pass writes, which
// the waiting pass did not, are kept for the waiting pass: it begins
// from them again, and its junction gives them their later contents.
void GLPassPlan::KeepFirstContents() {
    Pass& w = m_waiting.pass;
    for (int32_t i = 0; i < m_pass.writtenCount; ++i) {
        GLBuffer* b = m_pass.written[i].buffer;
        if (FindWritten(w, b) >= 0) continue;
        w.written[w.writtenCount++] = Written{b, m_waiting.updateBytes};
        memcpy(m_waiting.updates + m_waiting.updateBytes, m_updates + m_pass.written[i].begin, b->desc.byteWidth);
        m_waiting.updateBytes += b->desc.byteWidth;
    }
}
// Where the waiting pass goes on: from here its commands start from the
// state and the buffer contents as they are now.
void GLPassPlan::RecordJunction() {
    Command& c = Record(kOpSetState);
    c.a = static_cast<uint32_t>(m_updateBytes);
    memcpy(m_updates + m_updateBytes, &m_set, sizeof(GLDrawState));
    m_updateBytes += sizeof(GLDrawState);
    HoldSet(m_set);
    for (int32_t i = 0; i < m_pass.writtenCount; ++i) {
        GLBuffer* b = m_pass.written[i].buffer;
        Command& u = Record(kOpUpdate);
        u.buffer = b;
        u.a = static_cast<uint32_t>(m_updateBytes);
        memcpy(m_updates + m_updateBytes, b->plan.shadow, b->desc.byteWidth);
        m_updateBytes += b->desc.byteWidth;
        b->plan.updateRef = m_recordSerial;
        b->plan.updateAt = u.a;
    }
}

void GLPassPlan::HoldSet(const GLDrawState& s) {
    EachField(s, [](GLField, const auto& value) { EachHeld(value, [](auto* held) { held->AddRef(); }); });
}
void GLPassPlan::ReleaseSet(const GLDrawState& s) {
    EachField(s, [](GLField, const auto& value) { EachHeld(value, [](auto* held) { held->Release(); }); });
}

// The targets whose passes over what they held are checked for
// changing nothing: single-sampled 8-bit colour textures small enough
// that reading them back twice costs little.
bool GLPassPlan::Checkable(const GLTexture* t) const {
    return t && t->target == GL_TEXTURE_2D && t != m_back && IsEightBitColour(t->info->format) &&
           uint64_t(t->desc.width) * t->desc.height <= kMostCheckedTexels;
}
// Whether the next draw may write the depth texture or the stencil.
bool GLPassPlan::WritesDepthOrStencil() const {
    const GPUDepthStencilDesc d = m_set.depth.state ? m_set.depth.state->desc : GPUDepthStencilDesc{};
    return (d.depthEnable && d.depthWriteMask == kDepthWrite_All) || d.stencilEnable;
}
// Carries out the recorded pass into t in full, and tells whether it
// left every texel of t as it found it.
bool GLPassPlan::ReplayChecked(GLTexture* t) {
    const size_t bytes = size_t(t->desc.width) * t->desc.height * 4;
    if (2 * bytes > m_checkedBytes) {
        void* grown = MM_REALLOC(m_checked, 2 * bytes);
        if (!grown) {
            Replay(true);
            return false;
        }
        m_checked = static_cast<uint8_t*>(grown);
        m_checkedBytes = 2 * bytes;
    }
    Settle(t);
    m_gl.ReadTexels(t, m_checked);
    Replay(true);
    Settle(t);
    m_gl.ReadTexels(t, m_checked + bytes);
    return memcmp(m_checked, m_checked + bytes, bytes) == 0;
}

// Carries out what is recorded (what waits first); the rest of the pass
// is carried out as it comes.
void GLPassPlan::StopRecording() {
    FlushWaiting();
    if (!m_pass.recording) return;
    Replay(true);
    m_pass.broken = true;
}
// A call outside a pass's commands.
void GLPassPlan::Interrupt() {
    if (!m_pass.target) {
        FlushWaiting();
        return;
    }
    StopRecording();
    m_pass.broken = true;
}

// Whether the call at hand is recorded: a pass grown too long is carried out as it comes.
bool GLPassPlan::Recording() {
    if (m_pass.recording && m_commandCount >= kMostCommands) StopRecording();
    return m_pass.recording;
}
// Room for the longest recordings (the recording pass's, the waiting
// one's and the one a target owes), made once.
bool GLPassPlan::Reserve() {
    for (Command** c : {&m_commands, &m_waiting.commands, &m_owed.commands})
        if (!*c) *c = static_cast<Command*>(MM_ALLOC(sizeof(Command) * kMostCommands, false));
    for (uint8_t** u : {&m_updates, &m_waiting.updates, &m_owed.updates})
        if (!*u) *u = static_cast<uint8_t*>(MM_ALLOC(kMostUpdateBytes, false));
    return m_commands && m_updates && m_waiting.commands && m_waiting.updates && m_owed.commands &&
           m_owed.updates;
}
GLPassPlan::Command& GLPassPlan::Record(Op op) {
    Command& c = m_commands[m_commandCount++];
    c = Command{};
    c.op = op;
    return c;
}

// Carries out the recorded commands: all of them into the pass's target,
// or (whole false) those that change no texels. A merged pass first goes
// back to the state and contents it began with. With into, the draws and
// the clears of the pass's colour target go there instead, with no depth
// texture bound (the draws test none), and the clears of the depth
// texture are carried out unless into is the colour target itself (the
// pass drawn again for the pixels its target owes, its depth cleared
// already); keep leaves the recording as it is.
void GLPassPlan::Replay(bool whole, GLTexture* into, bool keep) {
    m_pass.recording = false;
    // Its draws were looked at as they were recorded.
    m_drawsKeepOpaque = m_pass.drawsKeepOpaque ? 1 : 0;
    if (whole) {
        GLTexture* colour[kMaxTargets] = {into ? into : m_pass.target};
        CarryTargets(colour, into ? nullptr : m_pass.depth);
    }
    if (m_pass.merged) {
        CarrySet(m_pass.begin);
        for (int32_t i = 0; i < m_pass.writtenCount; ++i)
            m_gl.Update(m_pass.written[i].buffer, m_updates + m_pass.written[i].begin);
    }
    for (int32_t i = 0; i < m_commandCount; ++i) {
        const Command& c = m_commands[i];
        switch (c.op) {
            case kOpSet: CarryField(c.field, c.value); break;
            case kOpUpdate: m_gl.Update(c.buffer, m_updates + c.a); break;
            case kOpSetState: {
                GLDrawState kept;
                memcpy(&kept, m_updates + c.a, sizeof kept);
                CarrySet(kept);
                break;
            }
            case kOpClear:
                if (whole) CarryClear(into && c.texture == m_pass.target ? into : c.texture, c.f);
                break;
            case kOpClearDepth:
                if (whole && (!into || into != m_pass.target))
                    CarryClearDepth(c.texture, c.a, c.f[0], static_cast<uint8_t>(c.b));
                break;
            case kOpDraw:
                if (whole) CarryDraw(c.a, c.b);
                break;
        }
    }
    m_drawsKeepOpaque = -1;
    if (!keep) DropRecording();
}
// The recording's references go last: what they free is no longer set.
void GLPassPlan::DropRecording() {
    const int32_t count = m_commandCount;
    m_commandCount = 0;
    m_updateBytes = 0;
    m_pass.recording = false;
    ReleaseHeld(count);
    if (m_pass.beginHeld) {
        m_pass.beginHeld = false;
        ReleaseSet(m_pass.begin);
    }
}
void GLPassPlan::ReleaseHeld(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const Command& c = m_commands[i];
        if (c.op == kOpSetState) {
            GLDrawState kept;
            memcpy(&kept, m_updates + c.a, sizeof kept);
            ReleaseSet(kept);
        }
        if (c.op == kOpSet && c.held) c.held->Release();
    }
}

// Adds a draw and everything it reads to the pass's hash; false when
// that cannot be known (the pass is then carried out as it comes).
bool GLPassPlan::HashDraw(uint32_t count, uint32_t start) {
    if (m_commandCount >= kMostCommands) return false;
    uint64_t h = Mix(Mix(Mix(m_pass.hash, kOpDraw), count), start);
    EachField(m_set, [&](GLField, const auto& value) { h = HashOf(h, value); });
    const GLVertexField& v = m_set.vertices;
    if (!v.buffer->plan.contentKnown) {
        // The bytes the draw reads, as the mapping left them, wherever they are.
        const uint64_t begin = v.offset + static_cast<uint64_t>(start) * v.stride;
        uint64_t bytes = static_cast<uint64_t>(count) * v.stride;
        if (begin >= v.buffer->desc.byteWidth) return false;
        bytes = std::min<uint64_t>(bytes, v.buffer->desc.byteWidth - begin);
        m_pass.hashedBytes += bytes;
        if (m_pass.hashedBytes > kMostHashedBytes) return false;
        const uint8_t* drawn = DrawnBytes(v.buffer, begin, bytes);
        if (!drawn) return false;
        h = MixBytes(h, drawn, bytes);
    }
    m_pass.hash = h;
    return true;
}

}  // namespace glgpu
