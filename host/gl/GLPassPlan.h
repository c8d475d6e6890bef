// How little work shows the same picture: the GL device's pass plan.
//
// The device hands every command to the plan, saying what it reads and
// writes (its targets, the textures it samples, the buffers it draws from,
// the window, a resize, a read-back), and the plan answers each once: it
// carries the command out now (through the GL side, plainly), holds it in a
// recording, leaves it out, or carries it out into the window instead of
// its target. The state a draw reads is a GLDrawState (GLDrawState.h),
// which the plan keeps as callers asked for it and as carried out; the
// device applies the carried one at its next draw. The plan is also the
// home of the back buffer, of where it lives and of the window's size. On
// software rasterizers, where every change of framebuffer ends the
// rasterizer's batch of work and wakes all its threads:
// - The back buffer is the window's own buffer while the window has its
//   size, keeps what was presented last (its buffer age says so, or the
//   present copies) and has 8 bits a channel: the frame is drawn straight
//   into the window and the present only shows it. The window keeps no
//   alpha. Where the back buffer's alpha is below 1 somewhere, the window
//   holds its colours and the plan keeps its alpha: a record of what was
//   drawn or cleared into the window since its alpha was last 1 throughout
//   or a clear (each draw's state, vertices and constants, and the texels
//   of the textures it samples, which are kept apart before they change).
//   Nothing reads that alpha in most frames. One that does (a blend that
//   reads the target's alpha, a read of the back buffer that keeps alpha, a
//   copy of it, sampling it), or anything the record cannot keep, takes the
//   back buffer back to its texture: the window's colours are copied there,
//   and the record is drawn again into it, its alpha alone. The texture is
//   then presented as below. After a frame that did so, or the one after
//   it, the back buffer stays a texture for what leaves alpha below 1, and
//   goes back into the window where the frame replaces it whole.
//   Bound with other targets or a depth texture, sampled, uploaded into,
//   or at another size than the window's, the back buffer is a texture
//   that the present copies into the window; it goes back into the window
//   at a present that leaves its alpha 1 throughout, or where it is
//   replaced whole (a clear, or the application surface's pass below).
// - Where the back buffer is a texture, a copy of a whole texture into it is
//   left to the present, which copies from that texture instead; the back
//   buffer gets the pixels only if it is used before.
// - A colour clear is carried out when its texture is next used, and not at
//   all when a copy over the whole texture comes first; a whole copy of a
//   texture that holds a clear alone is that clear, and a back buffer that
//   holds one is presented by clearing the window. A depth-stencil clear
//   waits for the next draw that tests against the texture, or a copy.
// - A frame drawn into the window that is the same clear alone as the frame
//   presented last, with nothing written into the window since, is shown
//   without clearing again where the window keeps what was presented.
// - A pass into one colour target that clears it (and its depth texture)
//   first, and draws what the last pass into it drew from the same
//   vertices, constants, states and texture contents, with the target not
//   written since, is left out: the target holds its pixels already. A pass
//   into a small 8-bit colour target drawn over what it holds (no clear
//   first, no depth or stencil written) that repeats the last one is left
//   out too once a run of it was seen to leave every texel as it was
//   (checked at the 4th, 8th, 16th, ... repeat in a row).
// - A pass into another colour texture that comes between two runs of draws
//   into one texture is carried out first when neither samples what the
//   other draws, they share no depth texture and every buffer either
//   updates is a small constant buffer whose contents the plan keeps: the
//   texture's draws before and after it go to the rasterizer as one pass.
// - A whole pass into an 8-bit colour texture of the back buffer's size,
//   followed by the window's pass that copies that texture whole before it
//   draws or clears anything, is carried out into the back buffer instead
//   when its draws give the back buffer's colour what they give the
//   texture's: the frame's application surface is drawn where it is shown,
//   the window itself where the pass leaves every alpha at 1 or the window
//   may hold alpha below 1 (see above), taking the back buffer into the
//   window if it was not there. The texture owes its pixels, which the kept pass draws
//   into it when anything reads it, writes it in part or changes what the
//   pass reads, unless a whole clear or copy replaces them first.
// - A draw that can change no pixel of its target is left out: the engine's
//   own shaders, every vertex's alpha 0, a blend that keeps the target where
//   the source alpha is 0 and reads no constant, no depth or stencil
//   written (the colour write mask and the alpha test only keep more).
// Elsewhere (hardware, or the general paths asked for) every command is
// carried out as it comes, clears waiting only for their texture's next use.
// Nothing here allocates per frame: the recording rooms are made once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/gl/GLDrawState.h"
#include "host/gl/GLObjects.h"

namespace glgpu {

// What the plan has the GL side carry out, each call at once and plainly.
// The state a draw reads is not among them: the GL side applies the plan's
// carried state (GLPassPlan::Carried) at its next draw.
class GLPassGL {
public:
    // The framebuffer drawn into: the window's (the back buffer alone, where
    // it is the window's buffer) or, unbound again, the one of the textures
    // bound before; or framebuffer objects of these textures. And what is
    // drawn into now.
    virtual void BindWindow() = 0;
    virtual void UnbindWindow() = 0;
    virtual void BindTextures(GLTexture* const* colour, GLTexture* depth) = 0;
    virtual bool WindowBound() const = 0;
    virtual GLTexture* DrawColour(int32_t i) const = 0;
    virtual GLTexture* DrawDepth() const = 0;
    virtual void Update(GLBuffer* buffer, const void* data) = 0;
    // False when nothing was drawn (the shaders do not link).
    virtual bool DrawVertices(uint32_t count, uint32_t start) = 0;
    // The draws carried out into the window in place of this texture (null: none).
    virtual void DrawInPlaceOf(const GLTexture* texture) = 0;
    virtual void ClearColour(GLTexture* texture, const float rgba[4]) = 0;
    virtual void ClearColourRects(GLTexture* texture, const float rgba[4], const GPURect* rects, int32_t count) = 0;
    virtual void ClearDepthStencil(GLTexture* texture, uint32_t flags, float depth, uint8_t stencil) = 0;
    virtual void Blit(GLTexture* source, const GPUBox& from, GLTexture* dest, uint32_t x, uint32_t y,
                      GLbitfield mask) = 0;
    // The window's pixels into the back buffer's texture, turned upright.
    virtual void CopyWindowIntoBackBuffer() = 0;
    // What the present puts into the window: a clear of it, or a texture's
    // pixels (stretched when it has another size); then the window shows them.
    virtual void ClearWindow(const float rgba[4]) = 0;
    virtual void CopyIntoWindow(GLTexture* from) = 0;
    virtual void ShowWindow(bool sync) = 0;
    virtual void ResizeBackBuffer(int32_t width, int32_t height) = 0;
    // An 8-bit colour texture's texels as they are stored.
    virtual void ReadTexels(GLTexture* texture, uint8_t* out) = 0;
    // The back buffer's alpha drawn again: the alpha of a texture's every
    // pixel (count 0) or of its rectangles set, without its colours; and
    // the draws from now on writing alpha alone (their masks otherwise as
    // their blend states say).
    virtual void ClearAlpha(GLTexture* texture, float alpha, const GPURect* rects, int32_t count) = 0;
    virtual void WriteAlphaOnly(bool on) = 0;
    // What the alpha record keeps: a texture of another's kind, with no
    // texels given (null when it cannot be made); the two textures' texels
    // traded, the objects staying where they are bound; a buffer of its own
    // (vertices, or constants) and a range of a buffer's bytes given.
    virtual GLTexture* MakeTwin(const GLTexture* texture) = 0;
    virtual void SwapStorage(GLTexture* a, GLTexture* b) = 0;
    virtual GLBuffer* MakeBuffer(uint32_t bytes, bool constants) = 0;
    virtual void UpdateRange(GLBuffer* buffer, uint32_t begin, uint32_t bytes, const void* data) = 0;
    // A buffer's bytes; false when they cannot be read (it is mapped).
    virtual bool ReadBuffer(GLBuffer* buffer, uint64_t begin, uint64_t bytes, uint8_t* out) = 0;
    // The window's size now (as last asked of the window system: at a
    // present, and whenever the window's own events told of another); the
    // size to be asked again at its next read; and the window's own buffer
    // given it, where GL gives it only at a swap (which shows again what
    // the window showed).
    virtual void WindowSize(int32_t* width, int32_t* height) = 0;
    virtual void AskWindowSize() = 0;
    virtual void ResizeWindowBuffer() = 0;
    // Whether the window's buffer holds what was presented last: its buffer
    // age says so, or the present copies.
    virtual bool WindowKeepsShownFrame() = 0;

protected:
    ~GLPassGL() = default;
};

class GLPassPlan {
public:
    // What the plan starts from: whether the software rasterizer's paths
    // are taken, whether the window can be drawn into as a texture is (its
    // clip control) and whether its colour has 8 bits a channel; the
    // context's own viewport and scissor (the window's); and the window's
    // size, which its buffer has.
    struct Start {
        bool software = false;
        bool clipControl = false;
        bool window8 = false;
        GPUViewport viewport;
        GPURect scissor;
        int32_t windowWidth = 0;
        int32_t windowHeight = 0;
    };
    GLPassPlan(GLPassGL& gl, const Start& start);
    ~GLPassPlan();
    GLPassPlan(const GLPassPlan&) = delete;
    GLPassPlan& operator=(const GLPassPlan&) = delete;

    // --- objects -------------------------------------------------------------
    void BufferMade(GLBuffer* b, const void* initial);
    static void FreeBufferPlan(GLBufferPlan& p);
    // Before the object goes: nothing held names it afterwards. StateGoes
    // takes blend, depth-stencil and rasterizer states and samplers, which
    // recordings keep references to; ShaderGoes shaders and input layouts.
    void TextureGoes(GLTexture* t);
    void BufferGoes(GLBuffer* b);
    void StateGoes(const void* state);
    void ShaderGoes(const void* shader);

    // --- the swap chain ------------------------------------------------------
    void BackBufferMade(GLTexture* back);
    void ResizeBackBuffer(int32_t width, int32_t height);
    void BackBufferGoes();
    void Present(bool sync);

    // --- commands ------------------------------------------------------------
    void Targets(GLTexture* const* colour, GLTexture* depth);
    void Clear(GLTexture* t, const float rgba[4]);
    void ClearRects(GLTexture* t, const float rgba[4], const GPURect* rects, int32_t count);
    void ClearDepth(GLTexture* t, uint32_t flags, float depth, uint8_t stencil);
    // A field of the state a draw reads, as callers set it: a member of
    // GLDrawState, with the slot of one that has slots.
    template <typename T>
    void Set(T GLDrawState::*field, const std::type_identity_t<T>& value) {
        m_set.*field = value;
        Asked(FieldAt(&(m_set.*field)));
    }
    template <typename T, size_t N>
    void Set(T (GLDrawState::*field)[N], uint32_t slot, const std::type_identity_t<T>& value) {
        (m_set.*field)[slot] = value;
        Asked(FieldAt(&(m_set.*field)[slot]));
    }
    void Update(GLBuffer* b, const void* data);
    void Draw(uint32_t count, uint32_t start);
    // A copy of the whole of s into d (of one size, both colour textures).
    void CopyWhole(GLTexture* d, GLTexture* s);
    // Before the caller carries these out in plain GL: a mapping of b, an
    // upload into t, a copy of s (or a part of it) into d; t, s and d hold
    // what they stand for afterwards.
    void BeforeMap(GLBuffer* b, uint32_t mapType);
    // `opaque`: every texel uploaded has alpha 1; `whole`: they are every
    // texel t has.
    void BeforeUpload(GLTexture* t, bool opaque = false, bool whole = false);
    // `alpha`: what is copied keeps the source's alpha (false: its colours
    // alone are read, as a screen's picture is).
    void BeforeCopy(GLTexture* d, GLTexture* s, bool alpha = true);
    // Before a call outside every pass's commands (a read of the window or
    // of the counts, a flush): whatever is held is carried out.
    void Interrupt();

    // What is held goes without being carried out, and what the plan made
    // of the GL side's objects goes (the device is closing).
    void DropHeld();

    // --- what the GL side reads ----------------------------------------------
    // The state as carried out, which the next draw applies, and the fields
    // carried out since the GL side last took them.
    const GLDrawState& Carried() const { return m_carried; }
    GLFields TakeCarried() {
        const GLFields fields = m_carriedFields;
        m_carriedFields = 0;
        return fields;
    }
    // A texture made with all its texels given, every one of alpha 1 where
    // `opaque`.
    void TextureMade(GLTexture* t, bool opaque) {
        if (opaque) MarkOpaque(t);
    }
    // The back buffer (none before the swap chain is made or after it
    // goes), and whether it is the window's own buffer now.
    GLTexture* Back() const { return m_back; }
    bool BackBufferInWindow() const { return m_backWindow; }
    // The window's size as last read, at the start of the work that uses it.
    void WindowSize(int32_t* width, int32_t* height) const {
        *width = m_windowW;
        *height = m_windowH;
    }
    // The passes left out, each the same as the last pass into a surface
    // that still holds what it drew, and the draws left out, each changing
    // no pixel.
    int64_t PassesLeftOut() const { return m_passesLeftOut; }
    int64_t DrawsLeftOut() const { return m_drawsLeftOut; }

private:
    enum Op : uint8_t {
        kOpSet = 1,  // a field of the state (its value in the command)
        kOpUpdate,
        kOpClear,
        kOpClearDepth,
        kOpDraw,
        kOpSetState,  // a kept state (its bytes at a in the update bytes)
    };
    // The most bytes a field's value takes.
    static constexpr size_t kMostFieldBytes = 32;
    struct Command {
        Op op;
        GLField field;  // kOpSet
        uint32_t a, b;
        union {
            GLTexture* texture;  // the clears'
            GLBuffer* buffer;    // kOpUpdate's
            GPUObject* held;     // kOpSet: the state object its value names, referenced while recorded
        };
        union {
            float f[4];                                 // the clears' values
            alignas(8) uint8_t value[kMostFieldBytes];  // kOpSet's
        };
    };
    // A buffer that a recorded pass's commands write, and where its contents
    // as they were when the pass began are kept (in the pass's update bytes).
    struct Written {
        GLBuffer* buffer;
        size_t begin;
    };
    static constexpr int32_t kMostWritten = 16;

    struct Pass {
        GLTexture* target = nullptr;  // the one colour target (null: no pass is followed)
        GLTexture* depth = nullptr;
        bool recording = false;
        // Its hash tells whether it repeats the last pass into the target
        // (false: it is recorded only so that it can wait, see EndPass).
        bool hashed = true;
        bool broken = false;  // something else came between its commands
        bool colourCleared = false, depthCleared = false;
        bool drawn = false;
        bool clearFirst = false;  // valid once drawn
        // A pass was carried out ahead of part of it: it begins again from
        // its own first state and contents when carried out.
        bool merged = false;
        // It wrote a buffer whose contents the plan does not keep, or more
        // buffers than it follows: nothing is carried out ahead of it.
        bool unfollowed = false;
        // Every draw so far gives the window's pixels what it gives the
        // target's colour (see SameInWindow); every draw so far leaves alpha
        // 1 where it found it (see KeepsOpaque), and every clear of the
        // target so far clears to alpha 1.
        bool windowSafe = true;
        bool drawsKeepOpaque = true;
        bool clearsOpaque = true;
        uint64_t hash = 0;
        size_t hashedBytes = 0;
        GLDrawState begin;       // the state its commands start from
        bool beginHeld = false;  // its state objects referenced (while recorded)
        Written written[kMostWritten];
        int32_t writtenCount = 0;
    };

    // A room a recorded pass is kept in: the waiting pass's (it waits while
    // the next pass is recorded, see EndPass) and the owed pass's (drawn into
    // the window in place of its target, see TakeIntoWindow).
    struct Room {
        bool active = false;
        Pass pass;
        Command* commands = nullptr;
        int32_t count = 0;
        uint8_t* updates = nullptr;
        size_t updateBytes = 0;
        uint32_t serial = 0;
        // It waits for the window's pass, which may copy the whole of its
        // target into the window next (see TakeIntoWindow).
        bool window = false;
    };

    struct OwedBuffer {
        GLBuffer* buffer;
        bool constants;  // read as constants: its contents as the pass began are kept beside it
        bool vertices;   // drawn from
    };
    static constexpr int32_t kMostOwed = 16;

    // The back buffer's alpha while the window holds its colours: from its
    // base (every pixel's alpha where it began: 1, or a clear's), what went
    // into the window since, in order. A draw keeps the state carried out,
    // with the record's own buffers standing for its vertices and constants
    // (their bytes, as GL held them at the draw, in the record's bytes).
    struct AlphaEntry {
        bool draw = false;  // else rectangles cleared
        float alpha = 0.0f;  // the rectangles'
        uint32_t count = 0;  // vertices, or rectangles
        uint32_t at = 0;     // where in the bytes the vertices (or rectangles) are
        // Where each constant slot's bytes are (+1; 0: none bound), and how many.
        uint32_t constantsAt[2 * kMaxBindings] = {};
        uint32_t constantBytes[2 * kMaxBindings] = {};
        GLDrawState state;
    };
    struct AlphaRecord {
        bool active = false;
        float base = 1.0f;
        AlphaEntry* entries = nullptr;
        int32_t count = 0;
        uint8_t* bytes = nullptr;
        size_t used = 0;
        uint32_t serial = 0;  // marks the textures its draws sample (GLTexturePlan::alphaRecord)
        // Each constant slot's bytes kept last (+1; 0: none), so that the same are kept once.
        uint32_t lastAt[2 * kMaxBindings] = {};
        uint32_t lastBytes[2 * kMaxBindings] = {};
    };
    // Textures of the plan's own, each holding the texels a texture the
    // record samples had before they changed, while the record names it.
    struct Ghost {
        GLTexture* texture = nullptr;
        bool inUse = false;
    };
    static constexpr int32_t kMostAlphaEntries = 4096;
    static constexpr size_t kMostAlphaBytes = 2 * 1024 * 1024;
    static constexpr uint32_t kMostAlphaConstantBytes = 16 * 1024;
    static constexpr int32_t kMostGhosts = 16;

    // Beyond these a pass is carried out as it comes.
    static constexpr int32_t kMostCommands = 4096;
    static constexpr size_t kMostUpdateBytes = 256 * 1024;
    static constexpr size_t kMostHashedBytes = 1024 * 1024;
    static constexpr uint64_t kMostCheckedTexels = 256 * 256;
    static constexpr uint32_t kFirstCheckedRepeat = 4;
    static constexpr uint32_t kMostShadowBytes = 4096;

    // --- carrying out ----------------------------------------------------------
    void CarryTargets(GLTexture* const* colour, GLTexture* depth);
    void CarryClear(GLTexture* t, const float rgba[4]);
    void CarryClearDepth(GLTexture* t, uint32_t flags, float depth, uint8_t stencil);
    void CarryDraw(uint32_t count, uint32_t start);
    void CarryField(GLField f, const void* value);
    void CarrySet(const GLDrawState& s);
    void Asked(GLField f);
    GLField FieldAt(const void* place) const;
    void Forget(const void* object);
    bool ReadBack(GLBuffer* b, uint64_t begin, uint64_t bytes);
    const uint8_t* WaitingContents(const GLBuffer* b) const;
    const uint8_t* DrawnBytes(GLBuffer* b, uint64_t begin, uint64_t bytes);
    void BlitWhole(GLTexture* s, GLTexture* d);
    void CarryBlit(GLTexture* s, GLTexture* d);
    bool ChangesNoPixel(uint32_t count, uint32_t start);
    // Whether every texel of t has alpha 1, as far as the plan follows.
    static bool Opaque(const GLTexture* t) { return t->plan.opaqueVersion == t->plan.version; }
    void MarkOpaque(GLTexture* t) const;
    bool KeepsOpaque(const GLDrawState& s, uint32_t count, uint32_t start, bool carried);
    bool SourceOpaque(const GLDrawState& s, uint32_t count, uint32_t start, bool carried);
    // --- the back buffer and the window ----------------------------------------
    bool WindowFits() const;
    bool CanEnterWindow();
    void EnterWindow();
    void ChooseBackBufferHome(bool keeps);
    void ReadWindowSize();
    void FollowWindowSize();
    void SizeWindowBuffer();
    void LeaveWindow();

    // --- the back buffer's alpha ------------------------------------------------
    void MakeAlphaRooms();
    bool WindowMayHoldAlpha() const;
    void NoteAlphaRead();
    static bool ReadsTargetAlpha(const GLBlendField& v);
    void StartAlpha(float base);
    void DropAlpha();
    bool RecordDraw(uint32_t count, uint32_t start);
    bool RecordClearRects(float alpha, const GPURect* rects, int32_t count);
    void ReplayAlpha();
    void SettleAlphaNow();
    void BeforeTexels(GLTexture* t, bool whole);
    GLTexture* TakeGhost(const GLTexture* t);

    // --- waiting clears --------------------------------------------------------
    void ReplaceWhole(GLTexture* t);
    void Settle(GLTexture* t);
    void SettleBackBuffer();
    void SettleForDraw();
    void SetClear(GLTexture* t, const float rgba[4]);
    void DropClear(GLTexture* t);
    void ClearNow(GLTexture* t);
    void ClearDepthNow(GLTexture* t);
    static bool SameClearValues(const FormatInfo& a, const FormatInfo& b);

    // --- passes ----------------------------------------------------------------
    bool Recordable(GLTexture* const* colour) const;
    void BeginPass();
    void EndPass(GLTexture* const* next, const GLTexture* nextDepth);
    bool WindowAfterWaiting() const;
    bool WindowComesNext(const GLTexture* t, GLTexture* const* next, const GLTexture* nextDepth) const;
    bool SameInWindow() const;
    static bool Whole(const Pass& p);
    static void Remember(const Pass& p, bool whole, bool hashed);
    void SwapWaiting() { SwapRoom(m_waiting); }
    void SwapRoom(Room& room);
    void Wait();
    void FlushWaiting();
    bool TakeIntoWindow();
    bool KeepInputs();
    void PayOwed();
    void DropOwed();
    void BeforeWrite(const GLTexture* t, bool whole);
    void BeforeRead(const GLTexture* t);
    void BeforeBufferChange(const GLBuffer* b, bool update, bool adds);
    static int32_t FindWritten(const Pass& p, const GLBuffer* b);
    void NoteWritten(GLBuffer* b);
    bool CanGoAhead() const;
    void StartAhead();
    void KeepFirstContents();
    void RecordJunction();
    template <typename Fn>
    static void EachRecordedValue(const Command* commands, int32_t count, const uint8_t* updates, Fn&& fn);
    static void HoldSet(const GLDrawState& s);
    static void ReleaseSet(const GLDrawState& s);
    bool Checkable(const GLTexture* t) const;
    bool WritesDepthOrStencil() const;
    bool ReplayChecked(GLTexture* t);
    void StopRecording();
    bool Recording();
    bool Reserve();
    Command& Record(Op op);
    void Replay(bool whole, GLTexture* into = nullptr, bool keep = false);
    void DropRecording();
    void ReleaseHeld(int32_t count);
    bool HashDraw(uint32_t count, uint32_t start);

    GLPassGL& m_gl;
    const bool m_software;
    const bool m_clipControl;
    const bool m_window8;

    // The targets and the state as callers last set them, whether carried
    // out yet or held; the targets as last carried out; and the state as
    // carried out, with the fields carried out that the GL side has not
    // applied yet (TakeCarried).
    GLTexture* m_askedColour[kMaxTargets] = {};
    GLTexture* m_askedDepth = nullptr;
    GLDrawState m_set;
    GLTexture* m_target[kMaxTargets] = {};
    GLTexture* m_targetDepth = nullptr;
    GLDrawState m_carried;
    GLFields m_carriedFields = kAllFields;

    GLTexture* m_back = nullptr;
    // The back buffer is the window's own buffer now (see ChooseBackBufferHome).
    bool m_backWindow = false;
    // The window's size as last read (FollowWindowSize), and the size the
    // window's own buffer was last given.
    int32_t m_windowW = 0, m_windowH = 0;
    int32_t m_bufferW = 0, m_bufferH = 0;
    // A copy of a whole texture into the back buffer waits for the present,
    // which takes the pixels from that texture straight to the window: the
    // back buffer holds them only if something else touches it first. After
    // such a present the back buffer's pixels are the window's, where the
    // window keeps what was presented; elsewhere it still stands for that
    // texture.
    GLTexture* m_backFrom = nullptr;
    bool m_backInWindow = false;
    // After a present of a frame that was a clear alone into the window, the
    // back buffer's version then and the clear's colour (0: the window shows
    // no such clear), so that the next frame's same clear alone is left out.
    uint64_t m_shownClear = 0;
    float m_shownClearColour[4] = {};
    // The clears waiting (colour and depth-stencil).
    int32_t m_pendingClears = 0;

    Pass m_pass;
    Room m_waiting;
    // The pass whose draws went into the window in place of its target's
    // pixels, which its target owes until they are drawn there or replaced
    // (see TakeIntoWindow), and what it reads: the textures it samples and
    // the buffers it draws from or reads constants from.
    Room m_owed;
    GLTexture* m_owedTextures[kMostOwed] = {};
    int32_t m_owedTextureCount = 0;
    OwedBuffer m_owedBuffers[kMostOwed] = {};
    int32_t m_owedBufferCount = 0;
    bool m_resume = false;  // the next pass is the waiting one going on
    uint32_t m_serials = 0;
    Command* m_commands = nullptr;
    int32_t m_commandCount = 0;
    uint8_t* m_updates = nullptr;  // the data of the recorded buffer updates
    size_t m_updateBytes = 0;
    uint32_t m_recordSerial = 0;
    uint8_t* m_scratch = nullptr;  // vertices read back (a pass's hash, a draw that may change no pixel)
    size_t m_scratchBytes = 0;
    uint8_t* m_checked = nullptr;  // a target's texels before and after a checked pass
    size_t m_checkedBytes = 0;
    int64_t m_passesLeftOut = 0;
    int64_t m_drawsLeftOut = 0;
    // Whether the draws carried out now keep alpha 1 where they find it:
    // those of a recorded pass are known from its recording (1 or 0), any
    // other is looked at (-1).
    int8_t m_drawsKeepOpaque = -1;

    // The window's buffer keeps what was presented last (as the last present found).
    bool m_keeps = false;
    // The back buffer's alpha record (see AlphaRecord), its serials, its
    // own buffers (made with the back buffer, where the window can hold
    // it) and the textures keeping what it samples.
    AlphaRecord m_alpha;
    uint32_t m_alphaSerials = 0;
    GLBuffer* m_alphaVertices = nullptr;
    GLBuffer* m_alphaConstants[2 * kMaxBindings] = {};
    Ghost m_ghosts[kMostGhosts];
    // The presents so far, the count at the last read of the back buffer's
    // alpha (or the last time its record was drawn again), and how many
    // frames in a row gave the record up so since the last that kept it in
    // the window to its present (see WindowMayHoldAlpha).
    uint32_t m_presents = 0;
    uint32_t m_alphaReadAt = 0;
    bool m_alphaRead = false;
    uint32_t m_alphaGivenUp = 0;
    uint32_t m_alphaGivenUpAt = UINT32_MAX;
};

}  // namespace glgpu
