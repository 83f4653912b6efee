// Social posting: signing a picture upload (the body's Base64 text is encoded twice for the
// base string) and encoding a full screen as the JPEG file the picture post sends.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>

#include "social/jpeg_encoder.h"
#include "social/signature.h"

namespace {

void BM_SignPictureUpload(benchmark::State& state) {
  const std::string media(static_cast<std::size_t>(state.range(0)), 'A');
  for (auto _ : state) {
    Ovrix::Twitter::Signature signer;
    Ovrix::Twitter::ParameterMap params{{"media_data", media}};
    benchmark::DoNotOptimize(signer.GetHeaderWithAccessToken(
        "POST", "http://127.0.0.1:47310/1.1/media/upload.json", "consumer-key", "consumer-secret", "token",
        "token-secret", params));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SignPictureUpload)->Arg(32 * 1024)->Arg(300 * 1024);

void BM_ScreenAsJpeg(benchmark::State& state) {
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* pixels = static_cast<Uint32*>(screen->pixels);
  for (int i = 0; i < 720 * 1280; ++i) pixels[i] = 0xFF000000u | static_cast<Uint32>(i * 2654435761u >> 8);
  for (auto _ : state) benchmark::DoNotOptimize(Ovrix::Twitter::JpegEncoder::Encode(screen));
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_ScreenAsJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
