#include "foundation/dialog_kit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "foundation/escape_manager.h"
#include "foundation/exit_dialog_view.h"
#include "foundation/localization.h"
#include "sound_test_support.h"

namespace {

using engine::GameObject;
using SceneBuilding::Dialog;

class DialogKit : public ::testing::Test {
 protected:
  void SetUp() override {
    sound.run().LoadScene("Title");
    sound.run().Step();
    GameObject* c = GameObject::Create("Canvas");
    engine::RectTransform::Of(*c);
    c->AddComponent<engine::Canvas>();
    canvas = &c->transform();
    escape = GameObject::Create("EscapeManager")->AddComponent<EscapeManager>();
  }
  void TearDown() override { Localization::Use(nullptr); }

  // The dialog a feature would add: a title, one line of content, an OK button that closes.
  Dialog MakeHelpDialog(bool animated = true) {
    Dialog d = SceneBuilding::BuildDialog(canvas, {.name = "Help Dialog",
                                                   .size = {560, 400},
                                                   .title = {.text = "帮助"},
                                                   .buttons = {{.name = "OkButton",
                                                                .label = {.text = "好的"},
                                                                .pos = {0, -130},
                                                                .onClick = [this] { ++okPresses; },
                                                                .closes = true}},
                                                   .animated = animated,
                                                   .backKey = escape});
    SceneBuilding::UiText("Text", d.content, "拖动瞄准, 松开发射!", {480, 60}, {0, 20}, 32, engine::Color::black());
    return d;
  }

  float FrameScale(const Dialog& d) const { return d.frame->transform().localScale().x; }

  SoundRun sound;
  engine::Transform* canvas = nullptr;
  EscapeManager* escape = nullptr;
  int okPresses = 0;
};

TEST_F(DialogKit, BuildsTheHiddenDialogWithTheChildrenItsAnimationDrives) {
  const Dialog d = MakeHelpDialog();
  ASSERT_NE(d.root, nullptr);
  EXPECT_FALSE(d.root->activeSelf());
  EXPECT_EQ(d.root->transform().parent(), canvas);
  // DialogOpenClose finds its two children by these names, directly under the dialog.
  ASSERT_NE(d.root->transform().Find("Back Filter"), nullptr);
  ASSERT_NE(d.root->transform().Find("Frame"), nullptr);
  EXPECT_EQ(&d.root->transform().Find("Frame")->gameObject(), d.frame);
  EXPECT_EQ(d.content, &d.frame->transform());
  EXPECT_EQ(SceneBuilding::DialogContent(*d.root), d.content);
  EXPECT_NE(d.frame->GetComponent<engine::CanvasGroup>(), nullptr) << "the open animation fades the frame's group";
  EXPECT_TRUE(d.backFilter->GetComponent<engine::Image>()->raycastTarget()) << "the filter swallows presses";
  ASSERT_NE(d.title, nullptr);
  EXPECT_EQ(d.title->text(), "帮助");
  EXPECT_NE(d.content->Find("Title Ribbon/Title"), nullptr);
  EXPECT_NE(d.content->Find("Text"), nullptr);
  ASSERT_EQ(d.buttons.size(), 1u);
  EXPECT_EQ(d.button("OkButton"), d.buttons[0]);
  EXPECT_EQ(d.button("Missing"), nullptr);
  ASSERT_NE(d.openClose, nullptr);
  EXPECT_EQ(d.root->GetComponent<DialogOpenClose>(), d.openClose);
}

TEST_F(DialogKit, OpensWithItsAnimationAndTheBackKeyClosesItWithTheClosingOne) {
  const Dialog d = MakeHelpDialog();
  d.Open();
  EXPECT_TRUE(d.root->activeSelf());
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogOpen"), 1);
  sound.run().Step(3);
  const float opening = FrameScale(d);
  EXPECT_GT(opening, 0.6f);
  EXPECT_LT(opening, 1.0f) << "a few frames in, the frame is still growing";
  sound.run().StepSeconds(0.5f);
  EXPECT_NEAR(FrameScale(d), 1.0f, 1e-4f);

  sound.run().input().BackKey();
  sound.run().Step(2);
  EXPECT_TRUE(d.openClose->closeFlg);
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogClose"), 1);
  sound.run().Step(6);
  EXPECT_TRUE(d.root->activeSelf()) << "the dialog stays up while its closing animation plays";
  EXPECT_LT(FrameScale(d), 1.0f);
  sound.run().StepSeconds(0.5f);
  EXPECT_FALSE(d.root->activeSelf());

  // A back key with the dialog closed leaves it closed and silent.
  sound.run().input().BackKey();
  sound.run().Step(2);
  EXPECT_FALSE(d.root->activeSelf());
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogClose"), 1);
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogOpen"), 1);
}

TEST_F(DialogKit, AClosingButtonRunsItsHandlerThenClosesOncePerOpening) {
  const Dialog d = MakeHelpDialog();
  d.Open();
  sound.run().Step();
  d.button("OkButton")->Press();
  EXPECT_EQ(okPresses, 1);
  EXPECT_TRUE(d.openClose->tapedFlg);
  sound.run().StepSeconds(0.6f);
  EXPECT_FALSE(d.root->activeSelf());
  d.Open();
  EXPECT_FALSE(d.openClose->tapedFlg) << "each opening can be closed again";
  d.Close();
  sound.run().StepSeconds(0.6f);
  EXPECT_FALSE(d.root->activeSelf());
}

TEST_F(DialogKit, AStillDialogOpensAndClosesAtOnce) {
  const Dialog d = MakeHelpDialog(false);
  EXPECT_EQ(d.openClose, nullptr);
  EXPECT_EQ(d.root->GetComponent<DialogOpenClose>(), nullptr);
  d.Open();
  EXPECT_TRUE(d.root->activeSelf());
  sound.run().input().BackKey();
  sound.run().Step(2);
  EXPECT_FALSE(d.root->activeSelf());
  d.Open();
  d.button("OkButton")->Press();
  EXPECT_FALSE(d.root->activeSelf());
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogOpen"), 0);
}

TEST_F(DialogKit, TextsGivenByKeyComeFromTheTextsTable) {
  std::string error;
  auto table = Localization::Parse("key\tJapanese\tEnglish\nhelp_title\t帮助\tHelp\nok\t好的\tOK\n", &error);
  ASSERT_TRUE(table.has_value()) << error;
  Localization::Use(std::make_unique<Localization>(std::move(*table)));
  Localization::Initialize("Japanese");
  const Dialog d = SceneBuilding::BuildDialog(
      canvas, {.name = "Keyed", .title = {.key = "help_title"}, .buttons = {{.name = "Ok", .label = {.key = "ok"}}}});
  d.Open();
  EXPECT_EQ(d.title->text(), "帮助");
  EXPECT_EQ(d.button("Ok")->transform().Find("Label")->gameObject().GetComponent<engine::Text>()->text(), "好的");
  Localization::Initialize("English");
  EXPECT_EQ(d.title->text(), "Help");
}

TEST_F(DialogKit, WithoutATitleThereIsNoRibbonAndWithoutADispatcherNoBackKey) {
  const Dialog d = SceneBuilding::BuildDialog(canvas, {.name = "Plain"});
  EXPECT_EQ(d.title, nullptr);
  EXPECT_EQ(d.content->Find("Title Ribbon"), nullptr);
  d.Open();
  sound.run().input().BackKey();
  sound.run().StepSeconds(0.6f);
  EXPECT_TRUE(d.root->activeSelf()) << "the scene closes it itself";
}

TEST_F(DialogKit, CloseDialogLeavesAHiddenOrMissingDialogAlone) {
  const Dialog d = MakeHelpDialog();
  SceneBuilding::CloseDialog(d.root);
  SceneBuilding::CloseDialog(nullptr);
  EXPECT_FALSE(d.root->activeSelf());
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogClose"), 0);
}

TEST_F(DialogKit, TheExitDialogsCancelButtonPlaysTheClosingAnimation) {
  GameObject* exit = ExitDialogView::Create(canvas);
  ASSERT_NE(exit->transform().Find("Frame/Cancel Button"), nullptr);
  ASSERT_NE(exit->transform().Find("Frame/Title Ribbon/Title"), nullptr);
  exit->SetActive(true);
  sound.run().StepSeconds(0.5f);
  exit->transform().Find("Frame/Cancel Button")->gameObject().GetComponent<engine::Button>()->Press();
  sound.run().Step(3);
  EXPECT_TRUE(exit->activeSelf());
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogClose"), 1);
  sound.run().StepSeconds(0.6f);
  EXPECT_FALSE(exit->activeSelf());
}

}  // namespace
