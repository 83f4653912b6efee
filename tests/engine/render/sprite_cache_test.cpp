#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/runner.h"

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

// A drawable's slot finds last frame's raster without a search; it must give exactly what
// the search would, and nothing once the cache has let go of an entry or for another cache.
TEST(SpriteCacheSlot, ASlotServesOnlyItsOwnArtSizeAndCacheWhileTheEntryLives) {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen({32, 32});
  ASSERT_TRUE(renderer);
  auto red = Sprite::FromSvg("red", Box("#ff0000", 20, 20));
  auto blue = Sprite::FromSvg("blue", Box("#0000ff", 20, 20));
  SpriteCache cache;
  SpriteCache::Slot slot;
  bool exact = false;
  auto first = cache.GetForSize(*renderer, *red, 30, 30, exact, &slot);
  ASSERT_TRUE(first && exact);
  EXPECT_EQ(cache.GetForSize(*renderer, *red, 30.2f, 29.8f, exact, &slot), first) << "the same rounded size";
  EXPECT_EQ(cache.rasterizations(), 1u);

  auto other_art = cache.GetForSize(*renderer, *blue, 30, 30, exact, &slot);
  EXPECT_NE(other_art, first);
  EXPECT_EQ(other_art->id(), cache.Get(*renderer, *blue, 30, 30)->id());
  // Sizes apart in one side only, each its own entry.
  auto other_size = cache.GetForSize(*renderer, *blue, 40, 30, exact, &slot);
  EXPECT_EQ(other_size, cache.Get(*renderer, *blue, 40, 30));
  auto taller = cache.GetForSize(*renderer, *blue, 40, 40, exact, &slot);
  EXPECT_EQ(taller, cache.Get(*renderer, *blue, 40, 40));
  EXPECT_NE(taller, other_size);
  EXPECT_EQ(cache.GetForSize(*renderer, *blue, 30, 40, exact, &slot), cache.Get(*renderer, *blue, 30, 40));
  EXPECT_EQ(cache.GetForSize(*renderer, *blue, 40, 30, exact, &slot), other_size);

  // Over its bytes the cache lets go of what this frame did not draw: the slot's entry.
  cache.maxBytes = 0;
  cache.EndFrame();
  cache.EndFrame();
  ASSERT_EQ(cache.size(), 0u);
  const auto made = cache.rasterizations();
  auto again = cache.GetForSize(*renderer, *blue, 40, 30, exact, &slot);
  ASSERT_TRUE(again);
  EXPECT_NE(again, other_size) << "made again, not the raster that went";
  EXPECT_EQ(cache.rasterizations(), made + 1);

  // Two caches that have let go of nothing yet.
  SpriteCache one, two;
  SpriteCache::Slot shared;
  auto mine = one.GetForSize(*renderer, *red, 30, 30, exact, &shared);
  auto theirs = two.GetForSize(*renderer, *red, 30, 30, exact, &shared);
  EXPECT_NE(mine, theirs) << "another cache makes its own";
  EXPECT_EQ(two.rasterizations(), 1u);
}

// After a scene change the new scene's first frame decides what stays: what it draws (art
// shared with the scene left behind included) is kept, the rest goes, once.
TEST(SpriteCacheSceneChange, TheNextFrameKeepsWhatItDrawsAndLetsTheRestGo) {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen({32, 32});
  ASSERT_TRUE(renderer);
  auto old_art = Sprite::FromSvg("old", Box("#804020", 40, 40));
  auto shared = Sprite::FromSvg("shared", Box("#2080c0", 20, 20));
  auto new_art = Sprite::FromSvg("new", Box("#40c040", 30, 30));
  SpriteCache cache;
  for (int frame = 0; frame < 2; ++frame) {
    cache.Get(*renderer, *old_art, 40, 40);
    cache.Get(*renderer, *shared, 20, 20);
    cache.EndFrame();
  }
  cache.ReleaseUndrawnAfterNextFrame();
  const auto made = cache.rasterizations();
  cache.Get(*renderer, *shared, 20, 20);
  cache.Get(*renderer, *new_art, 30, 30);
  cache.EndFrame();
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.bytes(), static_cast<std::size_t>(20 * 20 + 30 * 30) * 4);
  EXPECT_EQ(cache.rasterizations(), made + 1) << "the shared art was not made again";
  // Only that one frame: a raster left undrawn later is kept as before.
  cache.Get(*renderer, *new_art, 30, 30);
  cache.EndFrame();
  EXPECT_EQ(cache.size(), 2u);
  cache.Get(*renderer, *old_art, 40, 40);
  EXPECT_EQ(cache.rasterizations(), made + 2) << "the old scene's art is made again when drawn";
}

// The render system asks for it at every scene load.
TEST(SpriteCacheSceneChange, ASceneLoadLetsGoOfTheArtOnlyTheSceneLeftBehindDrew) {
  engine::testing::Runner run;
  run.app().AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(PixelSize{720, 1280})));
  auto scene = [](const char* art, const char* fill) {
    return [art, fill] {
      GameObject* c = GameObject::Create("Camera");
      c->transform().position({0, 0, -10});
      c->AddComponent<Camera>()->orthographicSize(6.4f);
      GameObject::Create(art)->AddComponent<SpriteRenderer>()->sprite(Sprite::FromSvg(art, Box(fill, 64, 64)));
    };
  };
  run.SetScenes({{"First", scene("first", "#ff0000")}, {"Second", scene("second", "#00ff00")}});
  run.LoadScene("First");
  GameObject* kept = GameObject::Create("Kept");
  kept->AddComponent<SpriteRenderer>()->sprite(Sprite::FromSvg("kept", Box("#0000ff", 32, 32)));
  DontDestroyOnLoad(kept);
  run.Step(3);
  SpriteCache& cache = run.app().GetSystem<RenderSystem>()->sprites();
  EXPECT_EQ(cache.size(), 2u);
  run.LoadScene("Second");
  run.Step(2);
  EXPECT_EQ(cache.size(), 2u) << "the second scene's art and the object that lives on";
  run.LoadScene("First");
  run.Step(1);
  EXPECT_EQ(cache.size(), 2u);
}

}  // namespace
}  // namespace engine
