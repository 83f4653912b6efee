// Self-changing cells on the play scene, frame by frame: the rules give the cell its new
// colour at once, while its look blends from the old colour to the new one and settles on
// the resting ring only when the change has played out. And a cell a needle took pops
// with the needle's burst, the others with their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/scene_list.h"
#include "puzzle/change_color_myself_effect.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "tests/puzzle/play_scene_test.h"

using BT = Bubble::BubbleType;
using CE = ChangeColorMyselfEffect;

namespace {


engine::Color TintOf(int colour) {
  const CE defaults;
  return defaults.Tint(static_cast<CE::ColorType>(colour - 1));
}

void ExpectColour(engine::Color got, engine::Color want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-3f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-3f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-3f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-3f) << what;
}

class ColourChangeScene : public PlaySceneTest {
 public:
  // Frames of 1/50 s, so the effects' times fall on whole frames.
  void Open(const std::string& map) { OpenAtFiftyFrames(8, map); }


  Bubble& Cell(int x, int y) { return *gc->CellAt(x, y); }
  static CE* Effect(const engine::Ref<engine::GameObject>& go) {
    return go.get() != nullptr ? go->GetComponent<CE>() : nullptr;
  }
  // Running changes anywhere in the scene.
  static int Running() {
    int n = 0;
    for (CE* e : engine::FindObjectsOfType<CE>()) n += e->effectType == CE::EffectType::Change ? 1 : 0;
    return n;
  }
};

// The self-changing cell starts green; the board's only other colour is yellow, so the
// turn's change has one colour to take.
constexpr const char* kGreenToYellow = "i1.2.0.0.0.0.0.0.0.0.c3;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0";

TEST_F(ColourChangeScene, TheCellCountsItsNewColourAtOnceAndShowsTheRestingRingOnlyAfterTheChange) {
  Open(kGreenToYellow);
  Bubble& cell = Cell(0, 0);
  ASSERT_EQ(cell.bubbleType, BT::ChangeColorMyself);
  CE* rest = Effect(cell.changeColorMyselfEffectNormal);
  ASSERT_NE(rest, nullptr);
  ExpectColour(rest->myImage->color(), TintOf(1), "the resting ring shows green before the turn");

  Land(5, 0, BT::Yellow);
  EXPECT_EQ(cell.colorSubType, 2) << "the rules read the new colour at once";
  EXPECT_EQ(cell.spriteRenderer->sprite(), gc->bubbleSpriteList[2]);
  CE* change = Effect(cell.changeColorMyselfEffectChange);
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(&change->transform().parent()->gameObject(), &cell.gameObject());
  EXPECT_EQ(change->ballImage->sprite(), gc->bubbleSpriteList[1]) << "the overlay is the old green ball";
  EXPECT_FALSE(rest->gameObject().activeSelf());

  // The tint blends over 0.4 s while the old ball fades; then both hold.
  struct Moment {
    int frame;
    float blended;
  };
  const Moment moments[] = {{0, 0}, {5, 0.25f}, {10, 0.5f}, {15, 0.75f}, {20, 1}, {40, 1}};
  int at = 0;
  for (const Moment& m : moments) {
    run->Step(m.frame - at);
    at = m.frame;
    const std::string when = "after " + std::to_string(m.frame) + " frames";
    ASSERT_NE(Effect(cell.changeColorMyselfEffectChange), nullptr) << when;
    ExpectColour(change->myImage->color(), engine::Color::Lerp(TintOf(1), TintOf(2), m.blended), when);
    EXPECT_NEAR(change->ballImage->color().a, 1 - m.blended, 1e-3f) << when;
    EXPECT_FALSE(rest->gameObject().activeSelf()) << "the resting ring waits for the end, " << when;
  }
  // 0.9 s in all: the last frames before it still play the change.
  run->Step(44 - at);
  ASSERT_NE(Effect(cell.changeColorMyselfEffectChange), nullptr) << "not over before 0.9 s";
  EXPECT_FALSE(rest->gameObject().activeSelf());
  run->Step(3);
  EXPECT_EQ(cell.changeColorMyselfEffectChange.get(), nullptr) << "gone once played";
  EXPECT_EQ(Running(), 0);
  EXPECT_TRUE(rest->gameObject().activeSelf()) << "the end action shows the resting ring again";
  ExpectColour(rest->myImage->color(), TintOf(2), "the resting ring now shows yellow");
  EXPECT_EQ(cell.spriteRenderer->sprite(), gc->bubbleSpriteList[2]);
}

TEST_F(ColourChangeScene, ASecondChangeMidwayReplacesTheFirstWhichNeverEnds) {
  Open(kGreenToYellow);
  Bubble& cell = Cell(0, 0);
  CE* rest = Effect(cell.changeColorMyselfEffectNormal);
  Land(5, 0, BT::Yellow);
  run->StepSeconds(0.3f);
  engine::Ref<engine::GameObject> first = cell.changeColorMyselfEffectChange;
  ASSERT_NE(first.get(), nullptr);
  // Purple joins the board: the yellow cell drops its own colour and has purple to take.
  Land(8, 0, BT::Purple);
  EXPECT_EQ(cell.colorSubType, 4);
  CE* second = Effect(cell.changeColorMyselfEffectChange);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(&second->gameObject(), first.get());
  EXPECT_EQ(second->colorTypeNow, CE::ColorType::Yellow) << "it starts from the colour the cell had";
  EXPECT_EQ(second->ballImage->sprite(), gc->bubbleSpriteList[2]);
  run->Step();
  EXPECT_EQ(first.get(), nullptr) << "the first change is destroyed";
  EXPECT_EQ(Running(), 1);
  // The first change's own 0.9 s pass: its end action must not show the ring early.
  run->StepSeconds(0.7f);
  EXPECT_FALSE(rest->gameObject().activeSelf());
  run->StepSeconds(0.3f);
  EXPECT_EQ(Running(), 0);
  EXPECT_TRUE(rest->gameObject().activeSelf());
  ExpectColour(rest->myImage->color(), TintOf(4), "the resting ring shows purple");
}

TEST_F(ColourChangeScene, ASceneChangeMidwayLeavesNoChangeBehind) {
  Open(kGreenToYellow);
  Land(5, 0, BT::Yellow);
  run->StepSeconds(0.2f);
  ASSERT_EQ(Running(), 1);
  run->LoadScene(ToString(SceneName::Game));
  run->StepSeconds(1.5f);
  EXPECT_EQ(Running(), 0);
  gc = GameSceneController();
  ASSERT_NE(gc, nullptr);
  CE* rest = Effect(Cell(0, 0).changeColorMyselfEffectNormal);
  ASSERT_NE(rest, nullptr);
  EXPECT_TRUE(rest->gameObject().activeInHierarchy());
  ExpectColour(rest->myImage->color(), TintOf(1), "the new play starts green again");
}

TEST_F(ColourChangeScene, TheNewColourMatchesWhileTheChangeStillPlays) {
  // Green self-changing cell beside a yellow one; once it turns yellow a third yellow
  // completes the group.
  Open("i1.2.0.0.0.0.0.0.0.0.c3;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  Land(5, 0, BT::Yellow);
  ASSERT_EQ(Cell(0, 0).colorSubType, 2);
  run->StepSeconds(0.1f);
  ASSERT_EQ(Running(), 1);
  Land(2, 0, BT::Yellow);
  EXPECT_TRUE(Cell(0, 0).noneFlg) << "the self-changing cell went with its new colour's group";
  EXPECT_TRUE(Cell(1, 0).noneFlg);
  EXPECT_TRUE(Cell(2, 0).noneFlg);
}

TEST_F(ColourChangeScene, ALightBlueDrawBlendsToTheLightBlueTint) {
  Open("i1.6.0.0.0.0.0.0.0.0.c3;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  Bubble& cell = Cell(0, 0);
  Land(5, 0, BT::LightBlue);
  ASSERT_EQ(cell.colorSubType, 6);
  CE* change = Effect(cell.changeColorMyselfEffectChange);
  ASSERT_NE(change, nullptr);
  run->StepSeconds(0.5f);
  ExpectColour(change->myImage->color(), engine::Color(55 / 255.0f, 207 / 255.0f, 224 / 255.0f, 1), "light blue");
  run->StepSeconds(0.5f);
  ExpectColour(Effect(cell.changeColorMyselfEffectNormal)->myImage->color(), TintOf(6), "resting");
}

// How many pops of each look are on screen.
int ShownNamed(const std::string& name) {
  int n = 0;
  for (engine::SpriteRenderer* sr : engine::FindObjectsOfType<engine::SpriteRenderer>()) {
    n += sr->gameObject().name() == name ? 1 : 0;
  }
  return n;
}

TEST_F(ColourChangeScene, APiercedCellPopsWithTheNeedlesBurstAndItsGroupWithTheirOwn) {
  // The landed green completes a group of three and sits beside a needle: the needle takes
  // it, the other two go with the group.
  Open("1.1.0.}.0.0.0.0.0.0.c3;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  engine::GameObject* own0 = Cell(0, 0).releifEffectTemp.get();
  engine::GameObject* own1 = Cell(1, 0).releifEffectTemp.get();
  ASSERT_NE(own0, nullptr);
  ASSERT_NE(own1, nullptr);
  Land(2, 0, BT::Green);
  ASSERT_TRUE(Cell(2, 0).needleEraseFlg);
  run->Step();
  EXPECT_EQ(ShownNamed("NeedleEraseEffect(Clone)"), 1) << "the pierced cell pops first, with the needle's burst";
  EXPECT_EQ(ShownNamed("Erase0(Clone)"), 0) << "and not with green's";
  // The needle also queued the landed cell: that second record takes a tick and shows nothing.
  run->StepSeconds(0.15f);
  EXPECT_EQ(ShownNamed("NeedleEraseEffect(Clone)"), 1) << "one needle burst, once";
  run->StepSeconds(0.25f);
  EXPECT_TRUE(own0->activeSelf()) << "the group's cells keep their own bursts";
  EXPECT_TRUE(own1->activeSelf());
  EXPECT_TRUE(gc->eraseBubbleList.empty());
  EXPECT_EQ(Cell(3, 0).bubbleType, BT::Needle) << "the needle stays";
}

}  // namespace
