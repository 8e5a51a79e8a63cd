// Which displays count as driven by a graphics card: the names OpenGL
// drivers give their renderers, software rasterisers and real cards alike
// (a card's driver may name the compiler it uses too).
#include "platform/ui/EmbeddedViews.h"

#include <gtest/gtest.h>

TEST(EmbeddedViews, SoftwareRasterisersAreToldFromGraphicsCardsByTheirRendererName)
{
    const struct {
        const char* Renderer;
        bool Software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"", true},
        {nullptr, true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"SVGA3D; build: RELEASE;  LLVM;", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSoftwareRenderer(c.Renderer), c.Software) << (c.Renderer ? c.Renderer : "(none)");
}
