// The recording device: calls logged in order, draws with what they saw.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/DisplayDevice.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace test_recording_device {

// Laid out as the raw bytes a buffer takes: the tests upload an array of these and bind it with
// sizeof(Vertex) as the stride, then read draws back as the same type. A changed field moves both
// sides together, but the strides and byte counts must go on using sizeof(Vertex).
struct Vertex {
    float x, y;
    uint32_t colour;
};

// Each test gets a device of its own with an empty log. The fixture owns the device, while the
// buffers, views and states a test creates are the test's to release before its body ends, as
// TearDown deletes the device after that.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory rules outlive a single device, so they are reset before the factory runs and
        // again in TearDown; otherwise a rule set by one test would decide what the next one's
        // factory call does.
        NullGPUDevice_ResetFactoryRules();
        IGPUDevice* made = nullptr;
        ASSERT_EQ(RecordingGPUDevice_Factory(kDriver_Hardware, nullptr, 0, &made, nullptr), kGPU_OK);
        // The factory hands out only the interface. The log queries need the concrete type, which
        // comes from the last device made, and the next check proves that it is the same object.
        device = RecordingGPUDevice_Last();
        ASSERT_EQ(static_cast<IGPUDevice*>(device), made);
    }
    void TearDown() override {
        delete device;
        // Deleting the device must also clear the pointer to the last one made, or a later test
        // could be handed a dead device.
        EXPECT_EQ(RecordingGPUDevice_Last(), nullptr);
        NullGPUDevice_ResetFactoryRules();
    }

    // Makes a buffer filled with the given vertices, which the caller releases. It is dynamic and
    // writable by the CPU so that a test can map it later. The creation is checked with EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    DevBuffer* VertexBuffer(const std::vector<Vertex>& vertices) {
        GPUBufferDesc desc;
        desc.byteWidth = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
        desc.usage = kUsage_Dynamic;
        desc.bindFlags = kBind_VertexBuffer;
        desc.cpuAccess = kCpuAccess_Write;
        DevBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateBuffer(desc, vertices.data(), &buffer), kGPU_OK);
        return buffer;
    }

    RecordingGPUDevice* device = nullptr;
};

TEST_F(RecordingDeviceTest, DrawsCarryTheirVerticesAndBindings) {
    std::vector<Vertex> vertices;
    // The index is readable from both x and the low bits of the colour, so a captured vertex tells
    // which one it was: vertex 6 has x 6 and colour 0xFF000006.
    for (int i = 0; i < 10; ++i) vertices.push_back({static_cast<float>(i), 2.0f * i, 0xFF000000u | i});
    DevBuffer* buffer = VertexBuffer(vertices);

    GPUTextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    desc.format = kFormat_R8G8B8A8_UNORM;
    desc.bindFlags = kBind_ShaderResource;
    DevTexture2D* texture = nullptr;
    ASSERT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_OK);
    DevShaderView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture, &view), kGPU_OK);

    // The last argument is an offset in bytes, here one whole vertex. It adds to the start given
    // to each draw: Draw(4, 2) begins at vertex 1 + 2 = 3 and ends at vertex 6.
    device->IASetVertexBuffer(buffer, sizeof(Vertex), sizeof(Vertex));  // skip vertex 0
    device->IASetPrimitiveTopology(kTopology_TriangleStrip);
    device->PSSetShaderResource(0, view);
    device->Draw(4, 2);  // vertices 3..6
    // Unbound between the draws, so the first draw must still report the view it was made with
    // while the second reports none.
    device->PSSetShaderResource(0, nullptr);
    device->IASetPrimitiveTopology(kTopology_LineList);
    device->Draw(2, 0);

    ASSERT_EQ(device->DrawCount(), 2);
    const std::vector<Vertex> first = device->DrawVertices<Vertex>(0);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].x, 3.0f);
    EXPECT_EQ(first[3].colour, 0xFF000006u);
    EXPECT_EQ(device->DrawAt(0).draw.topology, static_cast<uint32_t>(kTopology_TriangleStrip));
    EXPECT_EQ(device->DrawAt(0).count, 4u);
    EXPECT_EQ(device->DrawAt(0).start, 2u);
    EXPECT_EQ(device->DrawView(0, 0), view);
    EXPECT_EQ(device->DrawTexture(0, 0), texture);
    EXPECT_EQ(device->DrawView(1, 0), nullptr);
    EXPECT_EQ(device->DrawAt(1).draw.topology, static_cast<uint32_t>(kTopology_LineList));
    // The binding's offset still holds for the second draw, so its start of 0 means the buffer's
    // vertex 1.
    EXPECT_EQ(device->DrawVertices<Vertex>(1)[0].x, 1.0f);

    view->Release();
    texture->Release();
    buffer->Release();
}

TEST_F(RecordingDeviceTest, ADrawPastTheBufferEndIsClipped) {
    DevBuffer* buffer = VertexBuffer({{0, 0, 1}, {1, 1, 2}, {2, 2, 3}});
    device->IASetVertexBuffer(buffer, sizeof(Vertex), 0);
    device->Draw(5, 1);
    // Of three vertices, a start of 1 leaves two, so the capture holds those two and not the five
    // asked for.
    EXPECT_EQ(device->DrawVertexBytes(0).size(), 2 * sizeof(Vertex));
    buffer->Release();
}

TEST_F(RecordingDeviceTest, VerticesAreReadWhenTheDrawHappens) {
    DevBuffer* buffer = VertexBuffer({{0, 0, 1}, {1, 1, 2}});
    device->IASetVertexBuffer(buffer, sizeof(Vertex), 0);
    device->Draw(2, 0);
    GPUMapped mapped;
    // A discarding map promises nothing about the old contents, so only the field written
    // afterwards is checked in the second draw. The first draw's copy must keep colour 1 although
    // the same buffer now holds 77.
    ASSERT_EQ(device->MapBuffer(buffer, kMap_WriteDiscard, &mapped), kGPU_OK);
    static_cast<Vertex*>(mapped.data)[0].colour = 77;
    device->UnmapBuffer(buffer);
    device->Draw(2, 0);
    EXPECT_EQ(device->DrawVertices<Vertex>(0)[0].colour, 1u);
    EXPECT_EQ(device->DrawVertices<Vertex>(1)[0].colour, 77u);
    buffer->Release();
}

TEST_F(RecordingDeviceTest, StateDescriptionsAreLoggedAndSeenByDraws) {
    GPUBlendDesc blend;
    blend.target.blendEnable = true;
    blend.target.srcBlend = kBlend_SrcAlpha;
    blend.target.writeMask = 7;
    DevBlendState* blendState = nullptr;
    ASSERT_EQ(device->CreateBlendState(blend, &blendState), kGPU_OK);
    GPURasterizerDesc raster;
    raster.cullMode = kCull_None;
    raster.scissorEnable = true;
    DevRasterizerState* rasterState = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(raster, &rasterState), kGPU_OK);
    GPUSamplerDesc sampler;
    sampler.filter = kFilter_MinMagMipPoint;
    sampler.addressU = kAddress_Wrap;
    DevSamplerState* samplerState = nullptr;
    ASSERT_EQ(device->CreateSamplerState(sampler, &samplerState), kGPU_OK);

    ASSERT_NE(device->LastBlendDesc(), nullptr);
    EXPECT_EQ(device->LastBlendDesc()->target.writeMask, 7);
    // Creating a state does not bind it: the last description created is known already, but none
    // is bound until OMSetBlendState.
    EXPECT_EQ(device->BoundBlendDesc(), nullptr);
    const float factor[4] = {0, 0, 0, 0};
    device->OMSetBlendState(blendState, factor, 0xFFFFFFFFu);
    device->RSSetState(rasterState);
    device->PSSetSampler(2, samplerState);
    // A draw of no vertices, with no vertex buffer bound, is still logged, which is enough to
    // capture the state in force.
    device->Draw(0, 0);

    const GPUDrawCapture& draw = device->DrawAt(0).draw;
    ASSERT_TRUE(draw.hasBlend);
    EXPECT_EQ(draw.blend.target.srcBlend, static_cast<uint32_t>(kBlend_SrcAlpha));
    ASSERT_TRUE(draw.hasRasterizer);
    EXPECT_EQ(draw.rasterizer.cullMode, static_cast<uint32_t>(kCull_None));
    // No depth state was set, and the flag says so; it has to be looked at before the description
    // beside it is relied on.
    EXPECT_FALSE(draw.hasDepthStencil);
    EXPECT_EQ(draw.samplers[2], samplerState);
    EXPECT_EQ(draw.samplerDescs[2].addressU, static_cast<uint32_t>(kAddress_Wrap));
    EXPECT_EQ(device->BoundSamplerDesc(2)->filter, static_cast<uint32_t>(kFilter_MinMagMipPoint));
    // The record of this call carries the sample mask in its count field.
    EXPECT_EQ(device->Last(GPURecordKind::SetBlendState)->count, 0xFFFFFFFFu);

    blendState->Release();
    rasterState->Release();
    samplerState->Release();
}

TEST_F(RecordingDeviceTest, DrawsSnapshotTheBoundConstantBuffers) {
    GPUBufferDesc desc;
    desc.byteWidth = 16;
    desc.bindFlags = kBind_ConstantBuffer;
    DevBuffer* constants = nullptr;
    ASSERT_EQ(device->CreateBuffer(desc, nullptr, &constants), kGPU_OK);
    const float first[4] = {1, 2, 3, 4};
    const float second[4] = {5, 6, 7, 8};
    // The call takes no size, so the source array has to cover the whole buffer: four floats for
    // its 16 bytes.
    device->UpdateBuffer(constants, first);
    device->VSSetConstantBuffer(1, constants);
    device->PSSetConstantBuffer(0, constants);
    device->Draw(0, 0);
    // Updated without binding again. The first draw must keep 1 to 4 and the second see 5 to 8,
    // which holds only if each draw copies the contents and not just the buffer's pointer.
    device->UpdateBuffer(constants, second);
    device->Draw(0, 0);

    ASSERT_EQ(device->DrawVSConstants(0, 1).size(), 16u);
    EXPECT_EQ(std::memcmp(device->DrawVSConstants(0, 1).data(), first, 16), 0);
    EXPECT_EQ(std::memcmp(device->DrawVSConstants(1, 1).data(), second, 16), 0);
    EXPECT_EQ(std::memcmp(device->DrawPSConstants(1, 0).data(), second, 16), 0);
    // The buffer went to slot 1 of the vertex stage and slot 0 of the pixel stage, so slot 0 of
    // the vertex stage has nothing to give and reads back empty.
    EXPECT_TRUE(device->DrawVSConstants(0, 0).empty());
    const std::vector<const GPURecord*> updates = device->All(GPURecordKind::UpdateBuffer);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(std::memcmp(updates[1]->bytes.data(), second, 16), 0);
    constants->Release();
}

TEST_F(RecordingDeviceTest, TargetsClearsAndViewportsAreLogged) {
    ASSERT_EQ(device->CreateSwapChain(64, 32, false), kGPU_OK);
    DevTexture2D* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&back), kGPU_OK);
    DevTargetView* view = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(back, &view), kGPU_OK);
    device->OMSetRenderTargets(1, &view, nullptr);
    const float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device->ClearRenderTargetView(view, colour);
    GPUViewport viewport;
    viewport.width = 64;
    viewport.height = 32;
    device->RSSetViewport(viewport);
    device->Draw(3, 0);

    const GPURecord* targets = device->Last(GPURecordKind::SetRenderTargets);
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->views.size(), 1u);
    EXPECT_EQ(targets->views[0], view);
    const GPURecord* clear = device->Last(GPURecordKind::ClearTarget);
    ASSERT_NE(clear, nullptr);
    // The clear is asked for on a view, and its record also names the texture behind that view.
    EXPECT_EQ(clear->other, back);
    EXPECT_EQ(clear->values[3], 1.0f);
    // The clear is carried out as well as logged: the last texel of the 64 x 32 buffer, at (63,
    // 31), holds opaque black, with the alpha of 1.0 as the top byte 0xFF.
    EXPECT_EQ(NullGPUDevice::TexelAt(back, 63, 31), 0xFF000000u);
    EXPECT_EQ(device->DrawAt(0).draw.targets[0], view);
    EXPECT_EQ(device->DrawAt(0).draw.viewport.width, 64.0f);

    // The view is taken off the device before the test lets go of its references to the view and
    // the back buffer.
    device->OMSetRenderTargets(0, nullptr, nullptr);
    view->Release();
    back->Release();
}

TEST_F(RecordingDeviceTest, LogOrderFailuresAndClearing) {
    device->SetCreateResult(kNullCall_Texture2D, kGPU_E_OUTOFMEMORY);
    GPUTextureDesc desc;
    desc.width = 1;
    desc.height = 1;
    desc.format = kFormat_R8G8B8A8_UNORM;
    DevTexture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(desc, nullptr, &texture), kGPU_E_OUTOFMEMORY);
    device->Flush();
    // Two records: the creation that failed, kept with its result and no object, and the flush.
    // Setting the forced result is not a logged call.
    ASSERT_EQ(device->Records().size(), 2u);
    EXPECT_EQ(device->Records()[0].kind, GPURecordKind::CreateTexture2D);
    EXPECT_EQ(device->Records()[0].result, kGPU_E_OUTOFMEMORY);
    EXPECT_EQ(device->Records()[0].object, nullptr);
    EXPECT_EQ(device->Records()[1].kind, GPURecordKind::Flush);
    EXPECT_EQ(device->Count(GPURecordKind::Flush), 1);

    // With recording off a call leaves no record, and what was logged before stays, so the count
    // remains 1.
    device->SetRecording(false);
    device->Flush();
    EXPECT_EQ(device->Count(GPURecordKind::Flush), 1);
    device->SetRecording(true);
    device->ClearRecords();
    EXPECT_TRUE(device->Records().empty());
    EXPECT_EQ(device->Last(GPURecordKind::Flush), nullptr);
}

TEST_F(RecordingDeviceTest, InputLayoutRecordKeepsItsElementNames) {
    const char* text = "#version 330 core\nin vec2 in_POSITION0;\nvoid main() {}\n";
    GPUShaderSource source;
    source.text = text;
    DevVertexShader* shader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(source, &shader), kGPU_OK);
    std::string name = "POSITION";
    GPUInputElement element;
    element.semanticName = name.c_str();
    element.format = kFormat_R32G32_FLOAT;
    DevInputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(&element, 1, shader, &layout), kGPU_OK);
    // The new text is as long as the old, so it is written over the characters the element's
    // pointer was taken from. A record that had kept the caller's pointer would no longer read
    // POSITION.
    name = "CHANGED!";
    const GPURecord* record = device->Last(GPURecordKind::CreateInputLayout);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->elements.size(), 1u);
    EXPECT_STREQ(record->elements[0].semanticName, "POSITION");
    EXPECT_EQ(std::string(record->names[0].data()), "POSITION");
    // The shader's record holds exactly the characters of its source, with no terminator counted;
    // one more byte would make the strings differ.
    EXPECT_EQ(std::string(device->Last(GPURecordKind::CreateVertexShader)->bytes.begin(),
                          device->Last(GPURecordKind::CreateVertexShader)->bytes.end()),
              text);
    layout->Release();
    shader->Release();
}

// The device as the graphics layer installs it: through the factory seam.
TEST(RecordingDeviceFactory, InstallsAsTheGraphicsFactory) {
    NullGPUDevice_ResetFactoryRules();
    // The installed factory is shared by the whole process, so the previous one is kept here and
    // put back at the end for the tests that follow.
    GPUDeviceFactory previous = GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    IGPUDevice* device = nullptr;
    uint32_t level = 0;
    // Only one level is offered, so the level reported back can be checked exactly.
    const uint32_t levels[] = {kFeatureLevel_10_1};
    ASSERT_EQ(GPUDevice_Factory()(kDriver_Warp, levels, 1, &device, &level), kGPU_OK);
    EXPECT_EQ(level, static_cast<uint32_t>(kFeatureLevel_10_1));
    EXPECT_EQ(static_cast<IGPUDevice*>(RecordingGPUDevice_Last()), device);
    // A recording device is registered as the last null device too, so helpers that look up either
    // one reach the same object.
    EXPECT_EQ(static_cast<IGPUDevice*>(NullGPUDevice_Last()), device);
    EXPECT_EQ(NullGPUDevice_LastFactoryDriver(), static_cast<uint32_t>(kDriver_Warp));
    delete device;
    EXPECT_EQ(RecordingGPUDevice_Last(), nullptr);
    GPUDevice_SetFactory(previous);
}

}  // namespace test_recording_device
