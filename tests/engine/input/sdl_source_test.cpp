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
