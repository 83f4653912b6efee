#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_cache.h"

namespace engine {
namespace {

std::string Box(const char* fill, int w = 10, int h = 10) {
  const std::string sw = std::to_string(w), sh = std::to_string(h);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + sw + "\" height=\"" + sh + "\"><rect width=\"" +
         sw + "\" height=\"" + sh + "\" fill=\"" + fill + "\"/></svg>";
}

TEST(SpriteIdentity, TheSamePictureLoadedTwiceSharesItsRastersAndAnotherDoesNot) {
  // Every scene loads its art anew; keyed by the picture, a reloaded sprite finds its
  // rasters already made.
  auto a = Sprite::FromSvg("a", Box("#ff0000"));
  auto again = Sprite::FromSvg("a-again", Box("#ff0000"));
  auto other = Sprite::FromSvg("a", Box("#00ff00"));
  ASSERT_TRUE(a && again && other);
  EXPECT_EQ(a->id(), again->id());
  EXPECT_NE(a->id(), other->id());

  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen({32, 32});
  ASSERT_TRUE(renderer);
  SpriteCache cache;
  auto first = cache.Get(*renderer, *a, 20, 20);
  auto second = cache.Get(*renderer, *again, 20, 20);
  EXPECT_EQ(first, second);
  EXPECT_EQ(cache.rasterizations(), 1u);
  EXPECT_NE(cache.Get(*renderer, *other, 20, 20), first);
}

TEST(SpritePrefetch, TheFrameThatDrawsAPrefetchedSizeTakesTheWorkersPixels) {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen({32, 32});
  ASSERT_TRUE(renderer);
  auto blue = Sprite::FromSvg("blue", Box("#0000ff", 30, 20));
  SpriteCache cache;
  cache.Prefetch(*renderer, *blue, 300, 200);
  cache.Prefetch(*renderer, *blue, 300, 200);  // the same size again starts nothing new
  EXPECT_EQ(cache.prefetching(), 1u);
  bool exact = false;
  cache.exactBudget = 0;  // a prefetched size counts as cached: drawn exactly all the same
  auto tex = cache.GetForSize(*renderer, *blue, 300, 200, exact);
  ASSERT_TRUE(tex);
  EXPECT_TRUE(exact);
  EXPECT_EQ(tex->width(), 300);
  EXPECT_EQ(tex->height(), 200);
  EXPECT_EQ(cache.rasterizations(), 1u);
  EXPECT_EQ(cache.prefetching(), 0u);  // taken, not made again
  EXPECT_EQ(cache.Get(*renderer, *blue, 300, 200), tex);
  EXPECT_EQ(cache.rasterizations(), 1u);
}

TEST(SpritePrefetch, BadSizesStartNothing) {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen({32, 32});
  ASSERT_TRUE(renderer);
  auto green = Sprite::FromSvg("green", Box("#00ff00"));
  SpriteCache cache;
  cache.Prefetch(*renderer, *green, 0, 10);
  cache.Prefetch(*renderer, *green, 10, 100000);
  EXPECT_EQ(cache.prefetching(), 0u);
  bool exact = true;
  cache.exactBudget = 0;  // nothing counts as cached: the size comes from the ladder
  auto tex = cache.GetForSize(*renderer, *green, 10, 10, exact);
  ASSERT_TRUE(tex);
  EXPECT_FALSE(exact);
  EXPECT_EQ(cache.rasterizations(), 1u);
}

TEST(SpriteCacheBudget, OverItsBytesTheLeastRecentlyDrawnGoFirstAndThisFramesStay) {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen({32, 32});
  ASSERT_TRUE(renderer);
  auto tile = Sprite::FromSvg("tile", Box("#c08040"));
  SpriteCache cache;
  cache.maxBytes = (101 * 101 + 102 * 102 + 103 * 103) * 4;  // the last three zoom steps
  // Four zoom steps of one tile, one a frame: the oldest goes once the fourth is kept.
  for (int size : {100, 101, 102, 103}) {
    cache.Get(*renderer, *tile, size, size);
    cache.EndFrame();
  }
  EXPECT_LE(cache.bytes(), cache.maxBytes);
  EXPECT_EQ(cache.size(), 3u);
  const auto before = cache.rasterizations();
  cache.Get(*renderer, *tile, 103, 103);  // still kept
  cache.Get(*renderer, *tile, 101, 101);
  EXPECT_EQ(cache.rasterizations(), before);
  cache.Get(*renderer, *tile, 100, 100);  // the one that went is made again
  EXPECT_EQ(cache.rasterizations(), before + 1);
  cache.EndFrame();
  EXPECT_EQ(cache.size(), 3u) << "102, the one not drawn, went";
  // Everything drawn in the frame that ends stays, even over the budget.
  for (int size : {100, 101, 102, 103}) cache.Get(*renderer, *tile, size, size);
  cache.EndFrame();
  EXPECT_EQ(cache.size(), 4u);
  EXPECT_GT(cache.bytes(), cache.maxBytes);
}

}  // namespace
}  // namespace engine
