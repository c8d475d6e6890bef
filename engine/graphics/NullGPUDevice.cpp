// The null GPU device: CPU copies of every resource, reference-counted objects
// and the bound state, with failures only where a test asks for them.
#include "engine/graphics/NullGPUDevice.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/platform/MemoryManager.h"

namespace {

std::atomic<int32_t> g_liveObjects{0};
NullGPUDevice* g_lastDevice = nullptr;
NullGPUFactoryRules g_rules;
int32_t g_factoryCalls = 0;
uint32_t g_lastFactoryDriver = 0;

char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(MM_ALLOC(length + 1, false));
    if (!copy) return nullptr;
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Every object of the device: one reference for its creator, released objects
// destroyed at zero.
template <class Interface>
class NullObject : public Interface {
public:
    NullObject() { g_liveObjects.fetch_add(1, std::memory_order_relaxed); }
    void Release() override {
        if (--refs == 0) delete this;
    }
    void AddRef() { ++refs; }
    static void* operator new(size_t size) {
        void* block = MM_ALLOC(size, true);
        if (!block) throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block) { MM_FREE(block); }

    int32_t refs = 1;

protected:
    ~NullObject() override { g_liveObjects.fetch_sub(1, std::memory_order_relaxed); }
};

template <class T>
void AddRefObject(T* object);
template <class T>
void ReleaseObject(T* object) {
    if (object) object->Release();
}

bool IsBlockCompressed(uint32_t format) {
    return format == kFormat_BC1_UNORM || format == kFormat_BC2_UNORM || format == kFormat_BC3_UNORM;
}
// Bytes of one texel, or of one 4x4 block for the block-compressed formats.
uint32_t UnitBytes(uint32_t format) {
    if (format == kFormat_BC1_UNORM) return 8;
    if (format == kFormat_BC2_UNORM || format == kFormat_BC3_UNORM) return 16;
    return GPUFormat_BytesPerTexel(format);
}
uint32_t UnitSide(uint32_t format) { return IsBlockCompressed(format) ? 4 : 1; }

struct Level {
    uint8_t* texels = nullptr;
    uint32_t width = 0;   // in texels
    uint32_t height = 0;
    uint32_t rowPitch = 0;  // bytes per row of units
    uint32_t rows = 0;      // rows of units
    // A clear not yet written out: every unit holds `fill`. Surfaces are
    // cleared every frame and seldom read, so the texels are only written
    // when something reads or changes part of them.
    uint8_t fill[16] = {};
    uint32_t fillBytes = 0;
};

class NullTexture final : public NullObject<DevTexture2D> {
public:
    ~NullTexture() override {
        for (uint32_t i = 0; i < levelCount; ++i) MM_FREE(levels[i].texels);
        MM_FREE(levels);
    }
    Level* At(uint32_t mip) { return mip < desc.mipLevels ? &levels[mip] : nullptr; }

    GPUTextureDesc desc;
    Level* levels = nullptr;  // mipLevels x arraySize, slice-major
    uint32_t levelCount = 0;
};

class NullShaderView final : public NullObject<DevShaderView> {
public:
    ~NullShaderView() override { ReleaseObject(texture); }
    NullTexture* texture = nullptr;
};
class NullTargetView final : public NullObject<DevTargetView> {
public:
    ~NullTargetView() override { ReleaseObject(texture); }
    NullTexture* texture = nullptr;
};
class NullDepthView final : public NullObject<DevDepthView> {
public:
    ~NullDepthView() override { ReleaseObject(texture); }
    NullTexture* texture = nullptr;
};

class NullBuffer final : public NullObject<DevBuffer> {
public:
    ~NullBuffer() override { MM_FREE(bytes); }
    GPUBufferDesc desc;
    uint8_t* bytes = nullptr;
};

class NullBlend final : public NullObject<DevBlendState> {
public:
    GPUBlendDesc desc;
};
class NullDepthStencil final : public NullObject<DevDepthStencilState> {
public:
    GPUDepthStencilDesc desc;
};
class NullRasterizer final : public NullObject<DevRasterizerState> {
public:
    GPURasterizerDesc desc;
};
class NullSampler final : public NullObject<DevSamplerState> {
public:
    GPUSamplerDesc desc;
};

// Names of the vertex inputs (in_<SEMANTIC><index>) as semantic and index.
struct NullShaderInput {
    char semantic[32];
    uint32_t index;
};
constexpr int32_t kMaxShaderInputs = 16;

class NullVertexShader final : public NullObject<DevVertexShader> {
public:
    ~NullVertexShader() override { MM_FREE(text); }
    char* text = nullptr;
    NullShaderInput inputs[kMaxShaderInputs] = {};
    int32_t inputCount = 0;
};
class NullPixelShader final : public NullObject<DevPixelShader> {
public:
    ~NullPixelShader() override { MM_FREE(text); }
    char* text = nullptr;
};

class NullInputLayout final : public NullObject<DevInputLayout> {
public:
    ~NullInputLayout() override {
        for (int32_t i = 0; i < count; ++i) MM_FREE(const_cast<char*>(elements[i].semanticName));
        MM_FREE(elements);
    }
    GPUInputElement* elements = nullptr;
    int32_t count = 0;
};

template <class T>
void AddRefObject(T* object) {
    if (object) static_cast<NullObject<T>*>(object)->AddRef();
}

// Replaces a binding: the new object gains a reference before the old one loses its own.
template <class T>
void Rebind(T*& slot, T* object) {
    AddRefObject(object);
    T* old = slot;
    slot = object;
    ReleaseObject(old);
}

NullTexture* AsTexture(DevTexture2D* texture) { return static_cast<NullTexture*>(texture); }
const NullTexture* AsTexture(const DevTexture2D* texture) { return static_cast<const NullTexture*>(texture); }

uint32_t MaxTextureSide(uint32_t level) {
    if (level >= kFeatureLevel_11_0) return 16384;
    if (level >= kFeatureLevel_10_0) return 8192;
    if (level >= kFeatureLevel_9_3) return 4096;
    return 2048;
}

uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t count = 1;
    uint32_t side = std::max(width, height);
    while (side > 1) {
        side >>= 1;
        ++count;
    }
    return count;
}

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Collects the "in" declarations at file scope that name in_<SEMANTIC><index>.
void ReadShaderInputs(NullVertexShader* shader, const char* text, size_t length) {
    int32_t depth = 0;
    bool sawIn = false;  // the statement so far has the "in" qualifier
    size_t i = 0;
    while (i < length) {
        const char c = text[i];
        if (c == '/' && i + 1 < length && text[i + 1] == '/') {
            while (i < length && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < length && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < length && !(text[i] == '*' && text[i + 1] == '/')) ++i;
            i += 2;
            continue;
        }
        if (c == '#') {  // preprocessor line
            while (i < length && text[i] != '\n') ++i;
            continue;
        }
        if (c == '{' || c == '(') {
            ++depth;
            ++i;
            continue;
        }
        if (c == '}' || c == ')') {
            if (depth > 0) --depth;
            if (depth == 0) sawIn = false;
            ++i;
            continue;
        }
        if (c == ';') {
            if (depth == 0) sawIn = false;
            ++i;
            continue;
        }
        if (!IsIdentChar(c)) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < length && IsIdentChar(text[i])) ++i;
        const size_t wordLength = i - start;
        if (depth != 0) continue;
        if (wordLength == 2 && std::strncmp(text + start, "in", 2) == 0) {
            sawIn = true;
            continue;
        }
        if (!sawIn || wordLength <= 3 || std::strncmp(text + start, "in_", 3) != 0) continue;
        if (shader->inputCount >= kMaxShaderInputs) continue;
        // Trailing digits are the semantic index (0 when there are none).
        size_t end = i;
        while (end > start + 3 && std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
        NullShaderInput& input = shader->inputs[shader->inputCount];
        const size_t nameLength = std::min<size_t>(end - (start + 3), sizeof input.semantic - 1);
        std::memcpy(input.semantic, text + start + 3, nameLength);
        input.semantic[nameLength] = '\0';
        input.index = 0;
        for (size_t k = end; k < i; ++k) input.index = input.index * 10 + static_cast<uint32_t>(text[k] - '0');
        if (nameLength > 0) ++shader->inputCount;
    }
}

bool SameSemantic(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

uint16_t HalfFromFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent <= 0) return static_cast<uint16_t>(sign);
    if (exponent >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13));
}

uint8_t UnitByte(float value) {
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// The bytes of one texel of a colour clear in the texture's format.
uint32_t EncodeClear(uint32_t format, const float rgba[4], uint8_t out[16]) {
    std::memset(out, 0, 16);
    switch (format) {
    case kFormat_R8G8B8A8_UNORM:
        for (int i = 0; i < 4; ++i) out[i] = UnitByte(rgba[i]);
        return 4;
    case kFormat_R8G8B8A8_UINT:
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::clamp(rgba[i], 0.0f, 255.0f));
        return 4;
    case kFormat_B8G8R8A8_UNORM:
        out[0] = UnitByte(rgba[2]);
        out[1] = UnitByte(rgba[1]);
        out[2] = UnitByte(rgba[0]);
        out[3] = UnitByte(rgba[3]);
        return 4;
    case kFormat_R32G32B32A32_FLOAT:
        std::memcpy(out, rgba, 16);
        return 16;
    case kFormat_R32G32B32_FLOAT:
        std::memcpy(out, rgba, 12);
        return 12;
    case kFormat_R32G32_FLOAT:
        std::memcpy(out, rgba, 8);
        return 8;
    case kFormat_R32_FLOAT:
        std::memcpy(out, rgba, 4);
        return 4;
    case kFormat_R16_FLOAT: {
        const uint16_t half = HalfFromFloat(rgba[0]);
        std::memcpy(out, &half, 2);
        return 2;
    }
    case kFormat_B5G6R5_UNORM: {
        const uint16_t r = static_cast<uint16_t>(std::lround(std::clamp(rgba[0], 0.0f, 1.0f) * 31.0f));
        const uint16_t g = static_cast<uint16_t>(std::lround(std::clamp(rgba[1], 0.0f, 1.0f) * 63.0f));
        const uint16_t b = static_cast<uint16_t>(std::lround(std::clamp(rgba[2], 0.0f, 1.0f) * 31.0f));
        const uint16_t packed = static_cast<uint16_t>((r << 11) | (g << 5) | b);
        std::memcpy(out, &packed, 2);
        return 2;
    }
    default:
        return 0;
    }
}

// Clears run every frame on full-size targets: the first row of a block is
// filled by doubling what is already written, the others are copies of it.
void FillBlock(uint8_t* first, size_t rowPitch, size_t rows, size_t rowBytes, const uint8_t* unit,
               uint32_t unitBytes) {
    if (rows == 0 || rowBytes == 0) return;
    std::memcpy(first, unit, std::min<size_t>(unitBytes, rowBytes));
    for (size_t filled = unitBytes; filled < rowBytes;) {
        const size_t n = std::min(filled, rowBytes - filled);
        std::memcpy(first + filled, first, n);
        filled += n;
    }
    for (size_t y = 1; y < rows; ++y) std::memcpy(first + y * rowPitch, first, rowBytes);
}

void FillLevel(Level& level, const uint8_t* unit, uint32_t unitBytes) {
    if (!level.texels || unitBytes == 0) return;
    const size_t used = static_cast<size_t>(level.rowPitch / unitBytes) * unitBytes;
    FillBlock(level.texels, level.rowPitch, level.rows, used, unit, unitBytes);
}

void DeferFill(Level& level, const uint8_t* unit, uint32_t unitBytes) {
    if (!level.texels || unitBytes == 0 || unitBytes > sizeof level.fill || level.rows == 0) return;
    std::memcpy(level.fill, unit, unitBytes);
    level.fillBytes = unitBytes;
}

// The texels as the clears so far left them, before they are read or changed.
Level& Written(Level& level) {
    if (level.fillBytes) {
        const uint32_t bytes = level.fillBytes;
        level.fillBytes = 0;
        FillLevel(level, level.fill, bytes);
    }
    return level;
}

}  // namespace

// ---------------------------------------------------------------------------
// Factory rules

NullGPUFactoryRules& NullGPUDevice_FactoryRules() { return g_rules; }

void NullGPUDevice_ResetFactoryRules() {
    g_rules = NullGPUFactoryRules{};
    g_factoryCalls = 0;
    g_lastFactoryDriver = 0;
}

int32_t NullGPUDevice_FactoryCalls() { return g_factoryCalls; }
uint32_t NullGPUDevice_LastFactoryDriver() { return g_lastFactoryDriver; }
int32_t NullGPUDevice_LiveObjects() { return g_liveObjects.load(std::memory_order_relaxed); }
NullGPUDevice* NullGPUDevice_Last() { return g_lastDevice; }

namespace {

// The level the rules give, or a failure.
GPUResult ChooseLevel(uint32_t driverType, const uint32_t* levels, int32_t levelCount, uint32_t* levelOut) {
    ++g_factoryCalls;
    g_lastFactoryDriver = driverType;
    if (!levels || levelCount <= 0) {
        levels = kGPUDefaultLevels;
        levelCount = kGPUDefaultLevelCount;
    }
    for (int32_t i = 0; i < levelCount; ++i) {
        if (!GPUFeatureLevel_Known(levels[i])) return kGPU_E_INVALIDARG;
        if (levels[i] == kFeatureLevel_11_1 && g_rules.refuseLevel11_1) return kGPU_E_INVALIDARG;
    }
    if (driverType != kDriver_Hardware && driverType != kDriver_Warp) return kGPU_E_INVALIDARG;
    if (driverType == kDriver_Hardware && g_rules.hardwareUnavailable) return kGPU_E_FAIL;
    if (driverType == kDriver_Warp && g_rules.warpUnavailable) return kGPU_E_FAIL;
    for (int32_t i = 0; i < levelCount; ++i) {
        if (levels[i] <= g_rules.highestLevel) {
            if (levelOut) *levelOut = levels[i];
            return kGPU_OK;
        }
    }
    return kGPU_E_FAIL;
}

}  // namespace

GPUResult NullGPUDevice_Make(NullGPUDeviceMaker make, uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                             IGPUDevice** device, uint32_t* levelOut) {
    if (device) *device = nullptr;
    uint32_t level = 0;
    const GPUResult result = ChooseLevel(driverType, levels, levelCount, &level);
    if (GPU_Failed(result)) return result;
    NullGPUDevice* made = make(driverType, level);
    if (levelOut) *levelOut = level;
    if (device) {
        *device = made;
    } else {
        delete made;
    }
    return kGPU_OK;
}

GPUResult NullGPUDevice_Factory(uint32_t driverType, const uint32_t* levels, int32_t levelCount, IGPUDevice** device,
                                uint32_t* levelOut) {
    return NullGPUDevice_Make([](uint32_t type, uint32_t level) { return new NullGPUDevice(type, level); },
                              driverType, levels, levelCount, device, levelOut);
}

GPUResult NullGPUDevice_HeadlessFactory(uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                                        IGPUDevice** device, uint32_t* levelOut) {
    return NullGPUDevice_Make(
        [](uint32_t type, uint32_t level) {
            auto* made = new NullGPUDevice(type, level);
            made->SetShowsPixels(false);
            return made;
        },
        driverType, levels, levelCount, device, levelOut);
}

// ---------------------------------------------------------------------------
// The device

void* NullGPUDevice::operator new(size_t size) {
    void* block = MM_ALLOC(size, true);
    if (!block) throw std::bad_alloc();
    return block;
}

void NullGPUDevice::operator delete(void* block) { MM_FREE(block); }

NullGPUDevice::NullGPUDevice(uint32_t driverType, uint32_t featureLevel)
    : driverType_(driverType), featureLevel_(featureLevel) {
    displayMode_ = g_rules.displayMode;
    displayModeReadable_ = g_rules.displayModeReadable;
    g_lastDevice = this;
}

NullGPUDevice::~NullGPUDevice() {
    UnbindAll();
    ReleaseObject(backBuffer_);
    backBuffer_ = nullptr;
    if (g_lastDevice == this) g_lastDevice = nullptr;
}

void NullGPUDevice::UnbindAll() {
    for (auto& target : targets_) Rebind<DevTargetView>(target, nullptr);
    targetCount_ = 0;
    Rebind<DevDepthView>(depthView_, nullptr);
    Rebind<DevBlendState>(blend_, nullptr);
    Rebind<DevDepthStencilState>(depthStencil_, nullptr);
    Rebind<DevRasterizerState>(rasterizer_, nullptr);
    Rebind<DevBuffer>(vertexBuffer_, nullptr);
    Rebind<DevInputLayout>(inputLayout_, nullptr);
    Rebind<DevVertexShader>(vertexShader_, nullptr);
    Rebind<DevPixelShader>(pixelShader_, nullptr);
    for (auto& buffer : vsConstants_) Rebind<DevBuffer>(buffer, nullptr);
    for (auto& buffer : psConstants_) Rebind<DevBuffer>(buffer, nullptr);
    for (auto& view : views_) Rebind<DevShaderView>(view, nullptr);
    for (auto& sampler : samplers_) Rebind<DevSamplerState>(sampler, nullptr);
}

void NullGPUDevice::SetCreateResult(NullGPUCall call, GPUResult result) {
    if (call >= 0 && call < kNullCallCount) createResults_[call] = result;
}

void NullGPUDevice::SetSampleCounts(uint32_t format, uint32_t countBits) {
    if (format == kFormat_D24_UNORM_S8_UINT) {
        depthSampleBits_ = countBits;
    } else {
        colourSampleBits_ = countBits;
    }
}

GPUResult NullGPUDevice::CreateTexture2D(const GPUTextureDesc& descIn, const GPUSubresourceData* initial,
                                         DevTexture2D** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_Texture2D])) return createResults_[kNullCall_Texture2D];
    GPUTextureDesc desc = descIn;
    const uint32_t unitBytes = UnitBytes(desc.format);
    const uint32_t maxSide = MaxTextureSide(featureLevel_);
    if (desc.width == 0 || desc.height == 0 || desc.width > maxSide || desc.height > maxSide || unitBytes == 0 ||
        desc.arraySize == 0 || desc.sampleCount == 0)
        return kGPU_E_INVALIDARG;
    if (desc.usage == kUsage_Immutable && !initial) return kGPU_E_INVALIDARG;
    if (desc.usage == kUsage_Staging && desc.bindFlags != 0) return kGPU_E_INVALIDARG;
    if (desc.sampleCount > 1 && !(colourSampleBits_ & desc.sampleCount)) return kGPU_E_INVALIDARG;
    const uint32_t fullCount = FullMipCount(desc.width, desc.height);
    if (desc.mipLevels == 0) desc.mipLevels = fullCount;
    if (desc.mipLevels > fullCount) return kGPU_E_INVALIDARG;

    NullTexture* texture = new NullTexture();
    texture->desc = desc;
    texture->levelCount = desc.mipLevels * desc.arraySize;
    texture->levels = static_cast<Level*>(MM_ALLOC(sizeof(Level) * texture->levelCount, true));
    const uint32_t side = UnitSide(desc.format);
    bool ok = texture->levels != nullptr;
    for (uint32_t slice = 0; ok && slice < desc.arraySize; ++slice) {
        for (uint32_t mip = 0; mip < desc.mipLevels; ++mip) {
            Level& level = texture->levels[slice * desc.mipLevels + mip];
            level.width = std::max(1u, desc.width >> mip);
            level.height = std::max(1u, desc.height >> mip);
            level.rowPitch = ((level.width + side - 1) / side) * unitBytes;
            level.rows = (level.height + side - 1) / side;
            level.texels = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(level.rowPitch) * level.rows, true));
            if (!level.texels) {
                ok = false;
                break;
            }
            if (initial) {
                const GPUSubresourceData& data = initial[slice * desc.mipLevels + mip];
                if (!data.data) continue;
                const uint32_t pitch = data.rowPitch ? data.rowPitch : level.rowPitch;
                for (uint32_t y = 0; y < level.rows; ++y)
                    std::memcpy(level.texels + static_cast<size_t>(y) * level.rowPitch,
                                static_cast<const uint8_t*>(data.data) + static_cast<size_t>(y) * pitch,
                                std::min(pitch, level.rowPitch));
            }
        }
    }
    if (!ok) {
        texture->Release();
        return kGPU_E_OUTOFMEMORY;
    }
    *out = texture;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateShaderResourceView(DevTexture2D* texture, DevShaderView** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_ShaderView])) return createResults_[kNullCall_ShaderView];
    if (!texture || !(AsTexture(texture)->desc.bindFlags & kBind_ShaderResource)) return kGPU_E_INVALIDARG;
    NullShaderView* view = new NullShaderView();
    view->texture = AsTexture(texture);
    view->texture->AddRef();
    *out = view;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateRenderTargetView(DevTexture2D* texture, DevTargetView** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_TargetView])) return createResults_[kNullCall_TargetView];
    if (!texture || !(AsTexture(texture)->desc.bindFlags & kBind_RenderTarget)) return kGPU_E_INVALIDARG;
    NullTargetView* view = new NullTargetView();
    view->texture = AsTexture(texture);
    view->texture->AddRef();
    *out = view;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateDepthStencilView(DevTexture2D* texture, DevDepthView** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_DepthView])) return createResults_[kNullCall_DepthView];
    if (!texture || !(AsTexture(texture)->desc.bindFlags & kBind_DepthStencil)) return kGPU_E_INVALIDARG;
    NullDepthView* view = new NullDepthView();
    view->texture = AsTexture(texture);
    view->texture->AddRef();
    *out = view;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateBuffer(const GPUBufferDesc& desc, const void* initial, DevBuffer** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_Buffer])) return createResults_[kNullCall_Buffer];
    if (desc.byteWidth == 0) return kGPU_E_INVALIDARG;
    if ((desc.bindFlags & kBind_ConstantBuffer) && desc.byteWidth % 16 != 0) return kGPU_E_INVALIDARG;
    if (desc.usage == kUsage_Immutable && !initial) return kGPU_E_INVALIDARG;
    NullBuffer* buffer = new NullBuffer();
    buffer->desc = desc;
    buffer->bytes = static_cast<uint8_t*>(MM_ALLOC(desc.byteWidth, true));
    if (!buffer->bytes) {
        buffer->Release();
        return kGPU_E_OUTOFMEMORY;
    }
    if (initial) std::memcpy(buffer->bytes, initial, desc.byteWidth);
    *out = buffer;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateBlendState(const GPUBlendDesc& desc, DevBlendState** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_BlendState])) return createResults_[kNullCall_BlendState];
    NullBlend* state = new NullBlend();
    state->desc = desc;
    *out = state;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateDepthStencilState(const GPUDepthStencilDesc& desc, DevDepthStencilState** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_DepthStencilState])) return createResults_[kNullCall_DepthStencilState];
    NullDepthStencil* state = new NullDepthStencil();
    state->desc = desc;
    *out = state;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateRasterizerState(const GPURasterizerDesc& desc, DevRasterizerState** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_RasterizerState])) return createResults_[kNullCall_RasterizerState];
    NullRasterizer* state = new NullRasterizer();
    state->desc = desc;
    *out = state;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateSamplerState(const GPUSamplerDesc& desc, DevSamplerState** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_SamplerState])) return createResults_[kNullCall_SamplerState];
    if (desc.maxAnisotropy > 16) return kGPU_E_INVALIDARG;
    NullSampler* state = new NullSampler();
    state->desc = desc;
    *out = state;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateVertexShader(const GPUShaderSource& source, DevVertexShader** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_VertexShader])) return createResults_[kNullCall_VertexShader];
    if (!source.text) return kGPU_E_INVALIDARG;
    const size_t length = source.length ? source.length : std::strlen(source.text);
    NullVertexShader* shader = new NullVertexShader();
    shader->text = CopyText(source.text, length);
    if (!shader->text) {
        shader->Release();
        return kGPU_E_OUTOFMEMORY;
    }
    ReadShaderInputs(shader, shader->text, length);
    *out = shader;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreatePixelShader(const GPUShaderSource& source, DevPixelShader** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_PixelShader])) return createResults_[kNullCall_PixelShader];
    if (!source.text) return kGPU_E_INVALIDARG;
    const size_t length = source.length ? source.length : std::strlen(source.text);
    NullPixelShader* shader = new NullPixelShader();
    shader->text = CopyText(source.text, length);
    if (!shader->text) {
        shader->Release();
        return kGPU_E_OUTOFMEMORY;
    }
    *out = shader;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CreateInputLayout(const GPUInputElement* elements, int32_t count, DevVertexShader* shader,
                                           DevInputLayout** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_InputLayout])) return createResults_[kNullCall_InputLayout];
    if (!elements || count <= 0 || !shader) return kGPU_E_INVALIDARG;
    for (int32_t i = 0; i < count; ++i) {
        if (!elements[i].semanticName) return kGPU_E_INVALIDARG;
    }
    const NullVertexShader* vs = static_cast<const NullVertexShader*>(shader);
    for (int32_t k = 0; k < vs->inputCount; ++k) {
        bool fed = false;
        for (int32_t i = 0; i < count && !fed; ++i)
            fed = elements[i].semanticIndex == vs->inputs[k].index &&
                  SameSemantic(elements[i].semanticName, vs->inputs[k].semantic);
        if (!fed) return kGPU_E_INVALIDARG;
    }
    NullInputLayout* layout = new NullInputLayout();
    layout->elements = static_cast<GPUInputElement*>(MM_ALLOC(sizeof(GPUInputElement) * count, true));
    if (!layout->elements) {
        layout->Release();
        return kGPU_E_OUTOFMEMORY;
    }
    for (int32_t i = 0; i < count; ++i) {
        layout->elements[i] = elements[i];
        layout->elements[i].semanticName = CopyText(elements[i].semanticName, std::strlen(elements[i].semanticName));
        layout->count = i + 1;
        if (!layout->elements[i].semanticName) {
            layout->Release();
            return kGPU_E_OUTOFMEMORY;
        }
    }
    *out = layout;
    return kGPU_OK;
}

GPUResult NullGPUDevice::CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) {
    if (!levels) return kGPU_E_INVALIDARG;
    *levels = 0;
    if (sampleCount == 0 || (sampleCount & (sampleCount - 1)) != 0 || sampleCount > 32) return kGPU_OK;
    const uint32_t bits = format == kFormat_D24_UNORM_S8_UINT ? depthSampleBits_ : colourSampleBits_;
    *levels = (bits & sampleCount) ? 1 : 0;
    return kGPU_OK;
}

// ---------------------------------------------------------------------------
// Contents

void NullGPUDevice::UpdateSubresource(DevTexture2D* textureIn, uint32_t mipLevel, const GPUBox* box, const void* data,
                                      uint32_t rowPitch) {
    if (!textureIn || !data) return;
    NullTexture* texture = AsTexture(textureIn);
    Level* level = texture->At(mipLevel);
    if (!level) return;
    Written(*level);
    const uint32_t side = UnitSide(texture->desc.format);
    const uint32_t unitBytes = UnitBytes(texture->desc.format);
    uint32_t left = 0, top = 0, right = level->width, bottom = level->height;
    if (box) {
        left = box->left;
        top = box->top;
        right = std::min(box->right, level->width);
        bottom = std::min(box->bottom, level->height);
    }
    if (left >= right || top >= bottom) return;
    const uint32_t unitLeft = left / side;
    const uint32_t unitTop = top / side;
    const uint32_t unitsWide = (right - left + side - 1) / side;
    const uint32_t unitRows = (bottom - top + side - 1) / side;
    const uint32_t rowBytes = unitsWide * unitBytes;
    const uint32_t pitch = rowPitch ? rowPitch : rowBytes;
    for (uint32_t y = 0; y < unitRows && unitTop + y < level->rows; ++y) {
        std::memcpy(level->texels + static_cast<size_t>(unitTop + y) * level->rowPitch + unitLeft * unitBytes,
                    static_cast<const uint8_t*>(data) + static_cast<size_t>(y) * pitch,
                    std::min(rowBytes, level->rowPitch - unitLeft * unitBytes));
    }
}

void NullGPUDevice::UpdateBuffer(DevBuffer* bufferIn, const void* data) {
    if (!bufferIn || !data) return;
    NullBuffer* buffer = static_cast<NullBuffer*>(bufferIn);
    std::memcpy(buffer->bytes, data, buffer->desc.byteWidth);
}

GPUResult NullGPUDevice::MapBuffer(DevBuffer* bufferIn, uint32_t mapType, GPUMapped* out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = GPUMapped{};
    if (!bufferIn) return kGPU_E_INVALIDARG;
    NullBuffer* buffer = static_cast<NullBuffer*>(bufferIn);
    if (buffer->desc.usage != kUsage_Dynamic && buffer->desc.usage != kUsage_Staging) return kGPU_E_INVALIDARG;
    if (mapType < kMap_Read || mapType > kMap_WriteNoOverwrite) return kGPU_E_INVALIDARG;
    out->data = buffer->bytes;
    out->rowPitch = buffer->desc.byteWidth;
    out->depthPitch = buffer->desc.byteWidth;
    return kGPU_OK;
}

void NullGPUDevice::UnmapBuffer(DevBuffer* buffer) {}

GPUResult NullGPUDevice::MapTexture(DevTexture2D* textureIn, uint32_t mapType, GPUMapped* out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = GPUMapped{};
    if (!textureIn) return kGPU_E_INVALIDARG;
    NullTexture* texture = AsTexture(textureIn);
    if (texture->desc.usage != kUsage_Staging && texture->desc.usage != kUsage_Dynamic) return kGPU_E_INVALIDARG;
    Level& level = Written(texture->levels[0]);
    out->data = level.texels;
    out->rowPitch = level.rowPitch;
    out->depthPitch = level.rowPitch * level.rows;
    return kGPU_OK;
}

void NullGPUDevice::UnmapTexture(DevTexture2D* texture) {}

void NullGPUDevice::CopySubresourceRegion(DevTexture2D* destIn, uint32_t dstX, uint32_t dstY, DevTexture2D* sourceIn,
                                          const GPUBox* box) {
    if (!destIn || !sourceIn || destIn == sourceIn) return;
    NullTexture* dest = AsTexture(destIn);
    NullTexture* source = AsTexture(sourceIn);
    const uint32_t unitBytes = UnitBytes(source->desc.format);
    if (unitBytes != UnitBytes(dest->desc.format) || UnitSide(source->desc.format) != 1 ||
        UnitSide(dest->desc.format) != 1)
        return;
    const Level& from = Written(source->levels[0]);
    Level& to = Written(dest->levels[0]);
    uint32_t left = 0, top = 0, right = from.width, bottom = from.height;
    if (box) {
        left = box->left;
        top = box->top;
        right = std::min(box->right, from.width);
        bottom = std::min(box->bottom, from.height);
    }
    if (left >= right || top >= bottom || dstX >= to.width || dstY >= to.height) return;
    const uint32_t width = std::min(right - left, to.width - dstX);
    const uint32_t height = std::min(bottom - top, to.height - dstY);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(to.texels + static_cast<size_t>(dstY + y) * to.rowPitch + dstX * unitBytes,
                    from.texels + static_cast<size_t>(top + y) * from.rowPitch + left * unitBytes,
                    static_cast<size_t>(width) * unitBytes);
}

void NullGPUDevice::ResolveSubresource(DevTexture2D* dest, DevTexture2D* source, uint32_t format) {
    CopySubresourceRegion(dest, 0, 0, source, nullptr);
}

// ---------------------------------------------------------------------------
// Output merger and rasterizer

void NullGPUDevice::OMSetRenderTargets(int32_t count, DevTargetView* const* views, DevDepthView* depth) {
    count = std::clamp(count, 0, kTargets);
    for (int32_t i = 0; i < kTargets; ++i) Rebind<DevTargetView>(targets_[i], i < count && views ? views[i] : nullptr);
    targetCount_ = count;
    Rebind<DevDepthView>(depthView_, depth);
}

void NullGPUDevice::ClearRenderTargetView(DevTargetView* view, const float rgba[4]) {
    if (!view || !rgba) return;
    NullTexture* texture = static_cast<NullTargetView*>(view)->texture;
    uint8_t unit[16];
    const uint32_t bytes = EncodeClear(texture->desc.format, rgba, unit);
    DeferFill(texture->levels[0], unit, bytes);
}

void NullGPUDevice::ClearRenderTargetRects(DevTargetView* view, const float rgba[4], const GPURect* rects,
                                           int32_t count) {
    if (!view || !rgba || !rects) return;
    NullTexture* texture = static_cast<NullTargetView*>(view)->texture;
    if (UnitSide(texture->desc.format) != 1) return;
    uint8_t unit[16];
    const uint32_t bytes = EncodeClear(texture->desc.format, rgba, unit);
    Level& level = Written(texture->levels[0]);
    if (!level.texels || bytes == 0) return;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t left = std::max<int64_t>(rects[i].left, 0), top = std::max<int64_t>(rects[i].top, 0);
        const int64_t right = std::min<int64_t>(rects[i].right, level.width);
        const int64_t bottom = std::min<int64_t>(rects[i].bottom, level.height);
        if (left >= right || top >= bottom) continue;
        FillBlock(level.texels + static_cast<size_t>(top) * level.rowPitch + static_cast<size_t>(left) * bytes,
                  level.rowPitch, static_cast<size_t>(bottom - top), static_cast<size_t>(right - left) * bytes, unit,
                  bytes);
    }
}

void NullGPUDevice::ClearDepthStencilView(DevDepthView* view, uint32_t flags, float depth, uint8_t stencil) {
    if (!view) return;
    NullTexture* texture = static_cast<NullDepthView*>(view)->texture;
    if (texture->desc.format != kFormat_D24_UNORM_S8_UINT) return;
    Level& level = texture->levels[0];
    const uint32_t depthBits = static_cast<uint32_t>(std::lround(std::clamp(depth, 0.0f, 1.0f) * 16777215.0));
    if ((flags & kClear_Depth) && (flags & kClear_Stencil)) {
        // Both parts replaced: every texel takes one value.
        const uint32_t texel = depthBits | (static_cast<uint32_t>(stencil) << 24);
        uint8_t unit[4];
        std::memcpy(unit, &texel, 4);
        DeferFill(level, unit, 4);
        return;
    }
    Written(level);
    for (uint32_t y = 0; y < level.rows; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(level.texels + static_cast<size_t>(y) * level.rowPitch);
        for (uint32_t x = 0; x < level.width; ++x) {
            uint32_t texel = row[x];
            if (flags & kClear_Depth) texel = (texel & 0xFF000000u) | depthBits;
            if (flags & kClear_Stencil) texel = (texel & 0x00FFFFFFu) | (static_cast<uint32_t>(stencil) << 24);
            row[x] = texel;
        }
    }
}

void NullGPUDevice::OMSetBlendState(DevBlendState* state, const float blendFactor[4], uint32_t sampleMask) {
    Rebind<DevBlendState>(blend_, state);
    for (int i = 0; i < 4; ++i) blendFactor_[i] = blendFactor ? blendFactor[i] : 1.0f;
    sampleMask_ = sampleMask;
}

void NullGPUDevice::OMSetDepthStencilState(DevDepthStencilState* state, uint32_t stencilRef) {
    Rebind<DevDepthStencilState>(depthStencil_, state);
    stencilRef_ = stencilRef;
}

void NullGPUDevice::RSSetState(DevRasterizerState* state) { Rebind<DevRasterizerState>(rasterizer_, state); }
void NullGPUDevice::RSSetViewport(const GPUViewport& viewport) { viewport_ = viewport; }
void NullGPUDevice::RSSetScissorRect(const GPURect& rect) { scissor_ = rect; }

// ---------------------------------------------------------------------------
// Input assembler, shaders, draws

void NullGPUDevice::IASetVertexBuffer(DevBuffer* buffer, uint32_t stride, uint32_t offset) {
    Rebind<DevBuffer>(vertexBuffer_, buffer);
    vertexStride_ = stride;
    vertexOffset_ = offset;
}

void NullGPUDevice::IASetPrimitiveTopology(uint32_t topology) { topology_ = topology; }
void NullGPUDevice::IASetInputLayout(DevInputLayout* layout) { Rebind<DevInputLayout>(inputLayout_, layout); }
void NullGPUDevice::VSSetShader(DevVertexShader* shader) { Rebind<DevVertexShader>(vertexShader_, shader); }
void NullGPUDevice::PSSetShader(DevPixelShader* shader) { Rebind<DevPixelShader>(pixelShader_, shader); }

void NullGPUDevice::VSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) {
    if (slot < kConstantSlots) Rebind<DevBuffer>(vsConstants_[slot], buffer);
}

void NullGPUDevice::PSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) {
    if (slot < kConstantSlots) Rebind<DevBuffer>(psConstants_[slot], buffer);
}

void NullGPUDevice::PSSetShaderResource(uint32_t stage, DevShaderView* view) {
    if (stage < kStages) Rebind<DevShaderView>(views_[stage], view);
}

void NullGPUDevice::PSSetSampler(uint32_t stage, DevSamplerState* sampler) {
    if (stage < kStages) Rebind<DevSamplerState>(samplers_[stage], sampler);
}

void NullGPUDevice::Draw(uint32_t vertexCount, uint32_t startVertex) { ++drawCalls_; }
void NullGPUDevice::Flush() {}

DevTargetView* NullGPUDevice::BoundTarget(int32_t index) const {
    return index >= 0 && index < kTargets ? targets_[index] : nullptr;
}
DevShaderView* NullGPUDevice::BoundView(uint32_t stage) const { return stage < kStages ? views_[stage] : nullptr; }
DevSamplerState* NullGPUDevice::BoundSampler(uint32_t stage) const {
    return stage < kStages ? samplers_[stage] : nullptr;
}
DevBuffer* NullGPUDevice::BoundVSConstants(uint32_t slot) const {
    return slot < kConstantSlots ? vsConstants_[slot] : nullptr;
}
DevBuffer* NullGPUDevice::BoundPSConstants(uint32_t slot) const {
    return slot < kConstantSlots ? psConstants_[slot] : nullptr;
}

// ---------------------------------------------------------------------------
// Swap chain

GPUResult NullGPUDevice::CreateSwapChain(int32_t width, int32_t height, bool fullscreen) {
    if (GPU_Failed(createResults_[kNullCall_SwapChain])) return createResults_[kNullCall_SwapChain];
    if (width <= 0 || height <= 0) return kDXGI_ERROR_INVALID_CALL;
    DevTexture2D* buffer = nullptr;
    const GPUResult result =
        NullGPUDevice::CreateTexture2D(GPUTextureDesc_BackBuffer(width, height), nullptr, &buffer);
    if (GPU_Failed(result)) return result;
    ReleaseObject(backBuffer_);
    backBuffer_ = buffer;
    swapWidth_ = width;
    swapHeight_ = height;
    fullscreen_ = fullscreen;
    return kGPU_OK;
}

GPUResult NullGPUDevice::ResizeBuffers(int32_t width, int32_t height) {
    if (!backBuffer_) return kDXGI_ERROR_INVALID_CALL;
    if (GPU_Failed(createResults_[kNullCall_ResizeBuffers])) return createResults_[kNullCall_ResizeBuffers];
    // As on a real swap chain, the buffers cannot be replaced while anything
    // else still holds them (a view, a binding, an unreleased GetBackBuffer).
    if (static_cast<NullTexture*>(backBuffer_)->refs != 1) return kDXGI_ERROR_INVALID_CALL;
    const bool fullscreen = fullscreen_;
    return NullGPUDevice::CreateSwapChain(width, height, fullscreen);
}

GPUResult NullGPUDevice::SetFullscreenState(bool fullscreen) {
    if (fullscreen && GPU_Failed(fullscreenResult_)) return fullscreenResult_;
    fullscreen_ = fullscreen;
    return kGPU_OK;
}

void NullGPUDevice::ReleaseSwapChain() {
    ReleaseObject(backBuffer_);
    backBuffer_ = nullptr;
    swapWidth_ = swapHeight_ = 0;
    fullscreen_ = false;
}

GPUResult NullGPUDevice::GetBackBuffer(DevTexture2D** out) {
    if (!out) return kGPU_E_INVALIDARG;
    *out = nullptr;
    if (GPU_Failed(createResults_[kNullCall_BackBuffer])) return createResults_[kNullCall_BackBuffer];
    if (!backBuffer_) return kDXGI_ERROR_INVALID_CALL;
    AsTexture(backBuffer_)->AddRef();
    *out = backBuffer_;
    return kGPU_OK;
}

GPUResult NullGPUDevice::Present(uint32_t syncInterval, uint32_t flags) {
    if (!backBuffer_) return kDXGI_ERROR_INVALID_CALL;
    ++presentCount_;
    return presentResult_;
}

bool NullGPUDevice::GetDisplayMode(GPUDisplayMode* out) {
    if (!out || !displayModeReadable_) return false;
    *out = displayMode_;
    return true;
}

// ---------------------------------------------------------------------------
// Inspectors

const GPUTextureDesc& NullGPUDevice::TextureDesc(const DevTexture2D* texture) { return AsTexture(texture)->desc; }

uint8_t* NullGPUDevice::TextureTexels(DevTexture2D* texture, uint32_t mipLevel, uint32_t* rowPitch) {
    Level* level = texture ? AsTexture(texture)->At(mipLevel) : nullptr;
    if (rowPitch) *rowPitch = level ? level->rowPitch : 0;
    return level ? Written(*level).texels : nullptr;
}

uint32_t NullGPUDevice::TexelAt(DevTexture2D* texture, uint32_t x, uint32_t y) {
    if (!texture) return 0;
    NullTexture* t = AsTexture(texture);
    const Level& level = Written(t->levels[0]);
    if (UnitBytes(t->desc.format) != 4 || UnitSide(t->desc.format) != 1 || x >= level.width || y >= level.height)
        return 0;
    uint32_t texel;
    std::memcpy(&texel, level.texels + static_cast<size_t>(y) * level.rowPitch + x * 4u, 4);
    return texel;
}

DevTexture2D* NullGPUDevice::ViewTexture(const DevShaderView* view) {
    return view ? static_cast<const NullShaderView*>(view)->texture : nullptr;
}
DevTexture2D* NullGPUDevice::TargetTexture(const DevTargetView* view) {
    return view ? static_cast<const NullTargetView*>(view)->texture : nullptr;
}
DevTexture2D* NullGPUDevice::DepthTexture(const DevDepthView* view) {
    return view ? static_cast<const NullDepthView*>(view)->texture : nullptr;
}
const GPUBufferDesc& NullGPUDevice::BufferDesc(const DevBuffer* buffer) {
    return static_cast<const NullBuffer*>(buffer)->desc;
}
const uint8_t* NullGPUDevice::BufferBytes(const DevBuffer* buffer) {
    return buffer ? static_cast<const NullBuffer*>(buffer)->bytes : nullptr;
}
const GPUBlendDesc& NullGPUDevice::BlendDesc(const DevBlendState* state) {
    return static_cast<const NullBlend*>(state)->desc;
}
const GPUDepthStencilDesc& NullGPUDevice::DepthStencilDesc(const DevDepthStencilState* state) {
    return static_cast<const NullDepthStencil*>(state)->desc;
}
const GPURasterizerDesc& NullGPUDevice::RasterizerDesc(const DevRasterizerState* state) {
    return static_cast<const NullRasterizer*>(state)->desc;
}
const GPUSamplerDesc& NullGPUDevice::SamplerDesc(const DevSamplerState* state) {
    return static_cast<const NullSampler*>(state)->desc;
}
const char* NullGPUDevice::VertexShaderText(const DevVertexShader* shader) {
    return shader ? static_cast<const NullVertexShader*>(shader)->text : nullptr;
}
const char* NullGPUDevice::PixelShaderText(const DevPixelShader* shader) {
    return shader ? static_cast<const NullPixelShader*>(shader)->text : nullptr;
}
int32_t NullGPUDevice::LayoutElementCount(const DevInputLayout* layout) {
    return layout ? static_cast<const NullInputLayout*>(layout)->count : 0;
}
const GPUInputElement& NullGPUDevice::LayoutElement(const DevInputLayout* layout, int32_t index) {
    return static_cast<const NullInputLayout*>(layout)->elements[index];
}

int32_t NullGPUDevice::References(const GPUObject* object) {
    if (!object) return 0;
    if (auto* t = dynamic_cast<const NullTexture*>(object)) return t->refs;
    if (auto* v = dynamic_cast<const NullShaderView*>(object)) return v->refs;
    if (auto* v = dynamic_cast<const NullTargetView*>(object)) return v->refs;
    if (auto* v = dynamic_cast<const NullDepthView*>(object)) return v->refs;
    if (auto* b = dynamic_cast<const NullBuffer*>(object)) return b->refs;
    if (auto* s = dynamic_cast<const NullBlend*>(object)) return s->refs;
    if (auto* s = dynamic_cast<const NullDepthStencil*>(object)) return s->refs;
    if (auto* s = dynamic_cast<const NullRasterizer*>(object)) return s->refs;
    if (auto* s = dynamic_cast<const NullSampler*>(object)) return s->refs;
    if (auto* s = dynamic_cast<const NullVertexShader*>(object)) return s->refs;
    if (auto* s = dynamic_cast<const NullPixelShader*>(object)) return s->refs;
    if (auto* l = dynamic_cast<const NullInputLayout*>(object)) return l->refs;
    return 0;
}
