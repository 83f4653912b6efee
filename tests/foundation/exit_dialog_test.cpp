#include "foundation/exit_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "foundation/escape_manager.h"
#include "foundation/exit_dialog_view.h"
#include "sound_test_support.h"

namespace {

using engine::Prefs;

void Store(int use, const std::string& titles, const std::string& titlesEN, const std::string& urls) {
  Prefs::SetInt("ServerUrlButtonUse2Save", use);
  Prefs::SetString("ServerButtonTitleString2Save", titles);
  Prefs::SetString("ServerButtonTitleStringEN2Save", titlesEN);
  Prefs::SetString("ServerButtonUrlString2Save", urls);
}

void ResetStatics() {
  ExitDialog::ServerUrlButtonUse = 0;
  ExitDialog::ServerButtonTitleString.clear();
  ExitDialog::ServerButtonTitleStringEN.clear();
  ExitDialog::ServerButtonUrlString.clear();
}

int slot_for_test = 0;
int TestSlot() { return slot_for_test; }

struct LinkCase {
  const char* name;
  int use;
  const char* titles;
  const char* titlesEN;
  const char* urls;
  int language;
  bool shown;
  // The links that may be picked, as (slot-0 title, English title, address); none: no pick.
  std::vector<std::vector<std::string>> picks;
};

class ExitLinkChoice : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    ResetStatics();
    slot_for_test = GetParam().language;
    ExitDialog::languageSlot = &TestSlot;
  }
  void TearDown() override { slot_for_test = 0; }
  SoundRun sound;
};

TEST_P(ExitLinkChoice, PicksAMatchingLinkAndShowsTheButtonOnlyWhenAllowed) {
  const LinkCase& c = GetParam();
  sound.run().LoadScene("Title");
  ExitDialog::ServerButtonTitleString = "previous";
  Store(c.use, c.titles, c.titlesEN, c.urls);
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::GameObject* dialog = ExitDialogView::Create(&canvas->transform());
  auto* exit = dialog->GetComponent<ExitDialog>();

  std::set<std::string> seen;
  for (int opening = 0; opening < 24; ++opening) {
    dialog->SetActive(true);
    EXPECT_EQ(exit->urlButton->activeSelf(), c.shown);
    const float x = c.shown ? ExitDialog::SideUsePosition : ExitDialog::SideNormalPosition;
    const float w = c.shown ? ExitDialog::SideUseSize : ExitDialog::SideNormalSize;
    EXPECT_FLOAT_EQ(exit->leftButton->transform().localPosition().x, -x);
    EXPECT_FLOAT_EQ(exit->rightButton->transform().localPosition().x, x);
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(exit->leftButton->gameObject())->sizeDelta().x, w);
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(exit->rightButton->gameObject())->sizeDelta().x, w);
    EXPECT_FLOAT_EQ(exit->leftButton->transform().localPosition().y, -130);
    if (c.picks.empty()) {
      EXPECT_EQ(ExitDialog::ServerButtonTitleString, "previous") << "no pick keeps the last values";
      EXPECT_EQ(ExitDialog::ServerButtonUrlString, c.urls);
    } else {
      const std::vector<std::string> got = {ExitDialog::ServerButtonTitleString, ExitDialog::ServerButtonTitleStringEN,
                                            ExitDialog::ServerButtonUrlString};
      EXPECT_NE(std::find(c.picks.begin(), c.picks.end(), got), c.picks.end()) << got[0] << " | " << got[2];
      EXPECT_EQ(exit->buttonText->text(), c.language != 0 ? got[1] : got[0]);
      seen.insert(got[2]);
    }
    dialog->SetActive(false);
  }
  if (!c.picks.empty()) {
    EXPECT_EQ(seen.size(), c.picks.size()) << "every link comes up over the openings";
  }
  EXPECT_EQ(ExitDialog::ServerUrlButtonUse, c.use);
}

INSTANTIATE_TEST_SUITE_P(
    StoredLinks, ExitLinkChoice,
    ::testing::Values(
        LinkCase{"TwoLinks", 1, "商店●官网", "Shop●Site", "https://a.example/●https://b.example/", 0, true,
                 {{"商店", "Shop", "https://a.example/"}, {"官网", "Site", "https://b.example/"}}},
        LinkCase{"TwoLinksInEnglish", 1, "商店●官网", "Shop●Site", "https://a.example/●https://b.example/", 1, true,
                 {{"商店", "Shop", "https://a.example/"}, {"官网", "Site", "https://b.example/"}}},
        LinkCase{"OneAddressForTwoTitles", 1, "商店●官网", "Shop●Site", "https://a.example/", 0, false, {}},
        LinkCase{"MoreEnglishTitles", 1, "商店", "Shop●Site", "https://a.example/", 0, false, {}},
        LinkCase{"NothingStored", 1, "", "", "", 0, false, {}},
        LinkCase{"EmptySlot0TitleHidesEvenInEnglish", 1, "●", "Shop●Site", "https://a.example/●https://b.example/", 1,
                 false, {{"", "Shop", "https://a.example/"}, {"", "Site", "https://b.example/"}}},
        LinkCase{"LineEndsStrippedFromTheAddress", 1, "新\\n活动", "New\\nEvent", "https://c.example/x\\r\\n", 0, true,
                 {{"新\n活动", "New\nEvent", "https://c.example/x"}}},
        LinkCase{"RealLineEndStripped", 1, "活动", "Event", "https://c.example/y\r\n", 0, true,
                 {{"活动", "Event", "https://c.example/y"}}},
        LinkCase{"SwitchOffHides", 0, "活动", "Event", "https://c.example/", 0, false,
                 {{"活动", "Event", "https://c.example/"}}},
        LinkCase{"SwitchTwoHides", 2, "活动", "Event", "https://c.example/", 0, false,
                 {{"活动", "Event", "https://c.example/"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExitDialogItems, SplitKeepsEmptyItemsAndAnEmptyTextHasNone) {
  EXPECT_TRUE(ExitDialog::SplitItems("").empty());
  EXPECT_EQ(ExitDialog::SplitItems("a"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(ExitDialog::SplitItems("a●●b●"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(ExitDialog::CleanUrl("https://x/\\r\\n\r\n"), "https://x/");
}

class ExitDialogButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Platform::Reset();
    ResetStatics();
    engine::Platform::SetUrlLauncher([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.back());
      return true;
    });
    engine::Platform::SetQuitHandler([this] { ++quits; });
  }
  void TearDown() override { engine::Platform::Reset(); }
  SoundRun sound;
  std::vector<std::string> opened;
  int quits = 0;
};

TEST_F(ExitDialogButtons, TheLinkOpensOnlyAWebAddressAndQuitGoesThroughThePlatform) {
  auto* exit = engine::GameObject::Create("Exit")->AddComponent<ExitDialog>();
  exit->UrlButtonOpen();
  EXPECT_TRUE(opened.empty()) << "an empty address does nothing";
  ExitDialog::ServerButtonUrlString = "https://purrvale.example/news";
  exit->UrlButtonOpen();
  ExitDialog::ServerButtonUrlString = "file:///etc/passwd";
  exit->UrlButtonOpen();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://purrvale.example/news"}));
  exit->GameEscape();
  EXPECT_EQ(quits, 1);
}

// A small title-like scene: a camera, a canvas with the exit dialog, and the back key
// toggling it as the title does.
class ExitDialogScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatics();
    ExitDialog::languageSlot = &TestSlot;
    slot_for_test = 0;
    auto input = std::make_unique<engine::ScriptedInput>();
    script = input.get();
    sound.run().app().AddSystem(std::make_unique<engine::InputSystem>(std::move(input)));
    sound.run().app().AddSystem(std::make_unique<engine::AnimationSystem>());
  }

  void Build() {
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag("MainCamera");
    cam->AddComponent<engine::Camera>()->backgroundColor(engine::Color::FromRGB(0x9ED8F0));
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    dialog = ExitDialogView::Create(&canvas->transform());
    auto* escape = engine::GameObject::Create("EscapeManager")->AddComponent<EscapeManager>();
    engine::Ref<engine::GameObject> d(dialog);
    escape->escapeAction.push_back([d] { ExitDialogView::Toggle(d.get()); });
  }

  SoundRun sound;
  engine::ScriptedInput* script = nullptr;
  engine::GameObject* dialog = nullptr;
};

TEST_F(ExitDialogScene, TwoBackKeysShowAndThenHideTheDialog) {
  sound.run().SetScenes(SceneList().Set(SceneName::Title, [this] { Build(); }).Entries());
  sound.run().LoadScene("Title");
  sound.run().Step();
  EXPECT_FALSE(dialog->activeSelf());
  script->BackKey();
  sound.run().Step(3);
  EXPECT_TRUE(dialog->activeSelf());
  script->BackKey();
  sound.run().Step(3);
  EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(ExitDialogScene, DrawnDialogScreenshot) {
  auto renderer = engine::SdlRenderer::CreateOffscreen({720, 1280});
  if (renderer == nullptr) GTEST_SKIP() << "SDL cannot make an offscreen surface here";
  sound.run().app().AddSystem(std::make_unique<engine::RenderSystem>(std::move(renderer)));
  Store(1, "活动●官网", "Event●Site", "https://a.example/●https://b.example/");
  sound.run().SetScenes(SceneList().Set(SceneName::Title, [this] { Build(); }).Entries());
  sound.run().LoadScene("Title");
  dialog->SetActive(true);
  sound.run().StepSeconds(0.6f);
  const std::string path = (std::filesystem::path(::testing::TempDir()) / "purrvale_exit_dialog.png").string();
  ASSERT_TRUE(engine::RenderSystem::Current()->SaveScreenshot(path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
  std::printf("exit dialog screenshot: %s\n", path.c_str());
}

}  // namespace
