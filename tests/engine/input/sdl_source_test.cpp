// SDL's queue read once a frame: whatever arrived since the last poll comes out in one go,
// in order, and nothing is left for the next frame to find.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/input_source.h"

namespace {

using engine::InputEvent;

class SdlSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    started_ = true;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  static void PushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void PushUser() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  bool started_ = false;
};

TEST_F(SdlSourceTest, OnePollTakesEveryQueuedEventInOrderAndLeavesNone) {
  engine::SdlInputSource source;
  source.SetTextInput(true);  // SDL drops text events while text entry is off
  PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
  PushUser();  // not ours: skipped, and the events behind it still come
  PushText("mi");
  PushKey(SDL_KEYDOWN, SDLK_ESCAPE, 1);  // a held key's repeat is not a new press
  PushKey(SDL_KEYUP, SDLK_ESCAPE);
  PushText("ao");

  std::vector<InputEvent> got;
  source.Poll(got);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].type, InputEvent::Type::KeyDown);
  EXPECT_EQ(got[0].key, engine::KeyCode::Escape);
  EXPECT_EQ(got[1].type, InputEvent::Type::Text);
  EXPECT_EQ(got[1].text, "mi");
  EXPECT_EQ(got[2].type, InputEvent::Type::KeyUp);
  EXPECT_EQ(got[3].text, "ao");

  std::vector<InputEvent> next;
  source.Poll(next);
  EXPECT_TRUE(next.empty()) << "the first poll left " << next.size() << " events behind";

  PushText("later");
  source.Poll(next);
  ASSERT_EQ(next.size(), 1u) << "an event that comes after a poll waits for the next one";
  EXPECT_EQ(next[0].text, "later");
}

}  // namespace

// Whether a frame pumps the window system: only when something may have come since the
// last pump, and never fewer than one frame in kFramesPerForcedPump.
struct PumpCase {
  const char* name;
  engine::PumpCheck check;
  bool pump;
};

class PumpNeededTest : public ::testing::TestWithParam<PumpCase> {};

TEST_P(PumpNeededTest, PumpsWhenAnythingMayHaveCome) {
  EXPECT_EQ(engine::PumpNeeded(GetParam().check), GetParam().pump);
}

constexpr int kForced = engine::kFramesPerForcedPump;

INSTANTIATE_TEST_SUITE_P(
    Cases, PumpNeededTest,
    ::testing::Values(PumpCase{"QuietSleepNothingQueued", {true, false, false, 1}, false},
                      PumpCase{"QuietJustBeforeTheForcedPump", {true, false, false, kForced - 1}, false},
                      PumpCase{"QuietButForcedPumpDue", {true, false, false, kForced}, true},
                      PumpCase{"ConnectionReadable", {true, true, false, 1}, true},
                      PumpCase{"EventsQueued", {true, false, true, 1}, true},
                      PumpCase{"NoConnectionToWatch", {false, false, false, 1}, true}),
    [](const ::testing::TestParamInfo<PumpCase>& info) { return std::string(info.param.name); });

TEST_F(SdlSourceTest, AQuietFrameSkipsThePumpButStillDrainsWhatSdlHolds) {
  engine::SdlInputSource source;
  engine::PumpCheck seen;
  source.SetPumpProbe([&seen] { return seen; });
  std::vector<InputEvent> got;

  seen = {true, false, false, 0};
  for (int frame = 1; frame < engine::kFramesPerForcedPump; ++frame) {
    source.Poll(got);
    EXPECT_EQ(source.pumps(), 0u) << "frame " << frame << " pumped with nothing to read";
  }
  // An event pushed by another thread needs no pump: it is taken on the frame it is there.
  PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
  source.Poll(got);
  EXPECT_EQ(source.pumps(), 1u) << "the forced pump did not come on its frame";
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, InputEvent::Type::KeyDown);

  PushKey(SDL_KEYUP, SDLK_ESCAPE);
  source.Poll(got);
  EXPECT_EQ(source.pumps(), 1u) << "the count starts again after a pump";
  ASSERT_EQ(got.size(), 2u) << "a frame that skipped its pump left SDL's events behind";

  seen.readable = true;  // something came during the sleep
  source.Poll(got);
  EXPECT_EQ(source.pumps(), 2u);
  seen = {true, false, true, 0};  // read into a queue before the sleep looked
  source.Poll(got);
  EXPECT_EQ(source.pumps(), 3u);
}

TEST_F(SdlSourceTest, WithoutAConnectionToWatchEveryFramePumps) {
  engine::SdlInputSource unprobed;
  engine::SdlInputSource unwatched;
  unwatched.SetPumpProbe([] { return engine::PumpCheck{false, false, false, 0}; });
  std::vector<InputEvent> got;
  for (int frame = 0; frame < 3; ++frame) {
    unprobed.Poll(got);
    unwatched.Poll(got);
  }
  EXPECT_EQ(unprobed.pumps(), 3u);
  EXPECT_EQ(unwatched.pumps(), 3u);
}
