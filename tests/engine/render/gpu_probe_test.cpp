#include "engine/render/gpu_probe.h"

#include <gtest/gtest.h>

namespace {

struct RendererCase {
  const char* gl_renderer;
  bool software;
};

class SoftwareGlRenderer : public ::testing::TestWithParam<RendererCase> {};

TEST_P(SoftwareGlRenderer, IsRecognisedByItsRendererString) {
  EXPECT_EQ(engine::IsSoftwareGlRenderer(GetParam().gl_renderer), GetParam().software)
      << GetParam().gl_renderer;
}

INSTANTIATE_TEST_SUITE_P(
    Strings, SoftwareGlRenderer,
    ::testing::Values(RendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                      RendererCase{"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
                      RendererCase{"softpipe", true},
                      RendererCase{"Mesa X11 swrast", true},
                      RendererCase{"Software Rasterizer", true},
                      RendererCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                      RendererCase{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                      RendererCase{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
                      RendererCase{"virgl (Mesa)", false}, RendererCase{"", false}));

}  // namespace
