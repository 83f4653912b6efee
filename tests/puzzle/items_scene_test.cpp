// The items, the continue, the plus ball and the boost retry on the play scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/random.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "foundation/save_data.h"
#include "puzzle/boost_retry.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/item_button_anim.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/stage_data.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"
#include "tests/server/test_server.h"

using BT = Bubble::BubbleType;
using engine::Vector3;

namespace {

// Reds on the left, yellows in the middle, blues on the right, nothing touching.
const std::string kThreeGroups = "3.3.0.2.2.0.0.0.0.5.5;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0";

// Fixture for the item tests. Tests open a stage, set the save data by hand, and call the
// controller's button handlers directly, so a press is tried even where a guard or a hidden icon
// would block it on screen.
class ItemScene : public PlaySceneTest {
 public:
  void TearDown() override {
    // The random script is global and may still point at a Draw local to a finished test body, so
    // it is dropped before anything else runs.
    engine::Random::ScriptInts(nullptr, nullptr);
    PlaySceneTest::TearDown();
    // Both flags are static and outlive the scene. Without this reset, a boost retry or a scene
    // change started in one test would leak into the next.
    GameController::SceneChangeFlg = false;
    GameController::BoostRetryUseFlg = false;
  }

  // The map is put in place before the scene opens, and the wait for aiming comes last, so callers
  // can load or fire a shot at once. An empty map skips UseMap and leaves the stage's map alone.
  void Open(int stage, const std::string& map = kThreeGroups) {
    if (!map.empty()) UseMap(stage, map);
    game_fixture::OpenGameScene(run, stage, {}, {}, true);
    WaitUntilAimable();
  }
  // Looks at the whole parent chain: an object that is switched on inside a closed dialog is not
  // shown. A null reference counts as not shown.
  bool Shown(const engine::Ref<engine::GameObject>& g) const { return g && g->activeInHierarchy(); }
  // Stage 16's failure dialog with a boost retry offered: two left, sure to be drawn.
  void OfferBoostRetry(int lives) {
    Open(16);
    SaveData::Life(lives);
    SaveData::BoostRetryRest(2);
    // An offer needs a draw below this percentage, so 100 takes chance out of the tests that only
    // need the button.
    SaveData::BoostRetryPercent(100);
    gc->gameOverDialog->SetActive(true);
    // The arguments are a failed game and no stars missing. The dialog was opened by hand because
    // no game has really been lost.
    gc->BoostRetryResultJudge(true, false);
  }
  // Follows the controller's pointer at each call, so after a shot is fired it gives the newly
  // loaded one. Don't keep the reference across a shot.
  ShootBubble& Loaded() const { return *gc->shootBubbleTemp; }
  // Gives the loaded shot a plain colour.
  void LoadColour(int colour) { Loaded().Initilize(gc->bubbleSpriteList[static_cast<size_t>(colour)], colour); }
  // Item, button and continue sounds in the order played. Other clips are dropped so that board
  // sounds can't break a comparison; without a recording backend the list is empty.
  std::vector<std::string> Sounds() const {
    std::vector<std::string> out;
    if (auto* rec = engine::AudioSystem::Recording()) {
      for (const std::string& c : rec->PlayedClips()) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (c.rfind("SE_Item", 0) == 0 || c.rfind("SE_Button", 0) == 0 || c == "SE_Continue") out.push_back(c);
      }
    }
    return out;
  }
  // Keeps only the posts to the diamond history path. Fields become a map, so reading a missing
  // one with at() throws and fails the test.
  std::vector<std::map<std::string, std::string>> DiamondRecords(const client_test::RecordingServer& server) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : server.Requests()) {
      if (r.path == "/DiamondUseHistory/InsertDiamondUse") out.emplace_back(r.fields.begin(), r.fields.end());
    }
    return out;
  }
};

// ---- unlocks and buttons ----

TEST_F(ItemScene, LocksFollowTheBestStageAndTheStagePlayedAndTheButtonsShowCountsOrPrices) {
  // The bools say whether each lock shows. The cases fit one rule: an item stated to open at stage
  // N stays locked while the stage played is below N and the best stage is below N - 1. For N =
  // 12, stage 11 with best 9 is locked, stage 11 with best 11 is open, and stage 12 with best 0 is
  // open.
  struct Case {
    int stage, best;
    bool penetration, almighty, colourChange;
  } cases[] = {{11, 9, true, false, true}, {11, 11, false, false, true}, {12, 0, false, false, true},
               {7, 6, true, true, true},   {7, 7, true, false, true},   {16, 0, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " best " + std::to_string(c.best));
    game_fixture::OpenGameScene(run, c.stage, {}, {}, true);
    SaveData::BestStageNum(c.best);
    // Three of one item and none of the other let the checks after the loop see both button forms,
    // count and price.
    SaveData::ItemAlmightyHave(3);
    SaveData::ItemPenetrationHave(0);
    // Each case opens a new scene, so the controller is fetched again. The save data changed after
    // opening, which is why the lock check is called by hand.
    gc = GameSceneController();
    gc->ItemReleaseCheck();
    run->Step();
    EXPECT_EQ(Shown(gc->penetarationLockObject), c.penetration);
    EXPECT_EQ(Shown(gc->almightyLockObject), c.almighty);
    EXPECT_EQ(Shown(gc->colorChangeLockObject), c.colourChange);
  }
  // From here on the checks read the scene of the last case, stage 16. Its locks are hidden, but
  // their texts are still filled in.
  EXPECT_EQ(gc->itemTexts[0].lockText->text(), "关卡12");
  EXPECT_EQ(gc->itemTexts[1].lockText->text(), "关卡8");
  EXPECT_EQ(gc->itemTexts[2].lockText->text(), "关卡15");
  // None owned shows the price; owned shows the count without it.
  EXPECT_EQ(gc->itemTexts[0].priceText->text(), "x15");
  EXPECT_TRUE(gc->itemTexts[0].priceText->gameObject().activeInHierarchy());
  EXPECT_EQ(gc->itemTexts[1].haveText->text(), "3");
  EXPECT_FALSE(gc->itemTexts[1].priceText->gameObject().activeInHierarchy());
  EXPECT_EQ(gc->itemTexts[2].dialogPriceText->text(), "x25");
  EXPECT_EQ(gc->plusBallPriceText->text(), "x9");
}

// ---- buy, mark, cancel ----

struct ShotItemCase {
  const char* name;
  bool penetration;
  // The shot's intShootType while the item is marked; it replaces the colour number until the mark
  // is cancelled.
  int markedType;
  const char* cancelSound;
  const char* recordName;
  // Expected as text in the record's type_id field, next to recordName in type_name.
  int recordType;
};

class ShotItems : public ItemScene, public ::testing::WithParamInterface<ShotItemCase> {};

// Runs one item through its whole cycle: press with none owned, buy, cancel, then a purchase that
// can't be paid. The server must end up with a single record, from the one purchase that went
// through.
TEST_P(ShotItems, BuyMarksTheShotAndASecondPressCancelsWithItsSoundAndTheRecordIsSent) {
  const ShotItemCase& c = GetParam();
  client_test::RecordingServer server;
  Open(16);  // with the game's own assets, before the address table points elsewhere
  client_test::UrlTable table(server.Base());
  // Twenty diamonds pay for one item at 15 and leave 5, too few for the second purchase tried
  // further down.
  SaveData::Diamond(20);
  SaveData::ItemPenetrationHave(0);
  SaveData::ItemAlmightyHave(0);
  // A known colour, so the cancel below can be seen to bring back 3 and not just some plain
  // colour.
  LoadColour(3);
  auto use = [&] { c.penetration ? gc->ItemUsePenetrateButton() : gc->ItemUseAlmightyButton(); };
  auto buy = [&] { c.penetration ? gc->ItemBuyPenetrate() : gc->ItemBuyAlmighty(); };
  const engine::Ref<engine::GameObject>& dialog = c.penetration ? gc->itemPenetrationDialog : gc->itemAlmightyDialog;
  auto have = [&] { return c.penetration ? SaveData::ItemPenetrationHave() : SaveData::ItemAlmightyHave(); };

  use();
  EXPECT_TRUE(Shown(dialog)) << "none owned: the buy dialog opens";
  EXPECT_EQ(Loaded().intShootType, 3);
  buy();
  // Buying adds the item and marks the shot in one go. The count stays at 1 because a mark costs
  // nothing until the shot is fired.
  EXPECT_EQ(have(), 1);
  EXPECT_EQ(SaveData::Diamond(), 5);
  EXPECT_EQ(Loaded().intShootType, c.markedType);
  EXPECT_TRUE(c.penetration ? Loaded().penetrateFlg : Loaded().almightyFlg);
  const engine::Ref<ItemButtonAnim>& beat = c.penetration ? gc->itemPenetrationBtAnim : gc->itemAlmightyNumBtAnim;
  EXPECT_TRUE(beat->playing) << "the marked item's button beats";
  // Gives the dialog time to finish closing before it is checked.
  run->Step(40);
  EXPECT_FALSE(Shown(dialog)) << "the buy dialog closes";
  use();
  EXPECT_EQ(Loaded().intShootType, 3) << "the colour from before the mark comes back";
  EXPECT_FALSE(Loaded().penetrateFlg || Loaded().almightyFlg);
  EXPECT_EQ(have(), 1) << "marking and cancelling cost nothing";
  EXPECT_FALSE(beat->playing);
  // The beat works on the button's scale, so stopping it midway must also put the size back to
  // one.
  EXPECT_EQ(beat->transform().localScale(), engine::Vector3::one());
  const std::vector<std::string> sounds = Sounds();
  const std::vector<std::string> expected = {"SE_ItemSelect", "SE_ItemBuy", c.cancelSound};
  // Looks for the three sounds as an unbroken run. Other item or button sounds may come before or
  // after them, but not in between.
  EXPECT_TRUE(std::search(sounds.begin(), sounds.end(), expected.begin(), expected.end()) != sounds.end())
      << ::testing::PrintToString(sounds);

  // Short of diamonds: the shop opens and nothing changes.
  buy();
  EXPECT_TRUE(Shown(gc->shopDialog));
  EXPECT_EQ(have(), 1);
  EXPECT_EQ(SaveData::Diamond(), 5);

  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return !DiamondRecords(server).empty(); }));
  // A few more steps after the first record arrives, so that a second one sent by mistake has a
  // chance to show up in the count.
  run->Step(5);
  const auto records = DiamondRecords(server);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("type_name"), c.recordName);
  EXPECT_EQ(records[0].at("type_id"), std::to_string(c.recordType));
  EXPECT_EQ(records[0].at("use_num"), "15");
  // The balance after paying: 20 - 15 = 5.
  EXPECT_EQ(records[0].at("rest_num"), "5");
}

INSTANTIATE_TEST_SUITE_P(Items, ShotItems,
                         ::testing::Values(ShotItemCase{"Penetration", true, 10, "SE_ItemCancel", "アイテム：貫通", 3},
                                           ShotItemCase{"Almighty", false, 11, "SE_ButtonCancel",
                                                        "アイテム：オールマイティ", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemScene, SwitchingMarksKeepsTheFirstColourAndNothingActsWhileAShotFlies) {
  Open(16);
  SaveData::ItemPenetrationHave(1);
  SaveData::ItemAlmightyHave(1);
  // Colour 2 has to survive two marks in a row. If the second mark stored the shot's type at that
  // moment, the cancel would bring back the first item's 10 instead of 2.
  LoadColour(2);
  gc->ItemUsePenetrateButton();
  gc->ItemUseAlmightyButton();
  EXPECT_TRUE(Loaded().almightyFlg);
  EXPECT_FALSE(Loaded().penetrateFlg);
  gc->ItemUseAlmightyButton();
  EXPECT_EQ(Loaded().intShootType, 2);
  // Set by hand to stand for a shot in flight. Nothing was fired, so nothing would clear it
  // either, and the test does so at the end.
  gc->shootFlg = true;
  gc->ItemUseAlmightyButton();
  gc->ItemUseColorChangeButton();
  EXPECT_FALSE(Loaded().almightyFlg);
  EXPECT_FALSE(Shown(gc->itemAlmightyDialog));
  gc->shootFlg = false;
}

// ---- the colour change ----

TEST_F(ItemScene, ColourChangePicksBottomUpAndRecoloursTheKindAcrossTheWholeBoard) {
  // Two separate red groups, a yellow pair and blues; the bottom row's red is picked first.
  Open(16, "3.3.0.2.2.0.0.0.0.3.3;0.0.0.0.0.0.0.0.5.5;0.3.0.0.0.0.0.0.0.0.0");
  SaveData::ItemColorChangeHave(1);
  SaveData::BeginnerQuestItemUse(0);
  // The loaded shot's colour is what the picked kind turns into, so 5 here makes the reds blue.
  LoadColour(5);
  gc->ItemUseColorChangeButton();
  ASSERT_TRUE(Shown(gc->itemColorChangeSelectBack));
  // The scan starts at the lowest row, so the lone red at column 1 of row 2 comes before the reds
  // in row 0.
  EXPECT_EQ(gc->itemColorChangeX, 1);
  EXPECT_EQ(gc->itemColorChangeY, 2);
  EXPECT_FALSE(Shown(gc->itemIconColorYesButtonGuard));
  EXPECT_EQ(gc->itemEffectRippleList.size(), 5u) << "every red, connected or not";
  // A tap on a yellow picks yellow instead; a blue (the shot's colour) is refused.
  gc->ItemColorChangeSetButton(8, 1);
  // The refused tap leaves the earlier pick in place: x is still 1, not 8.
  EXPECT_EQ(gc->itemColorChangeX, 1);
  gc->ItemColorChangeSetButton(3, 0);
  EXPECT_EQ(gc->itemColorChangeX, 3);
  // The ripples are rebuilt for the new kind: five for the reds become two for the yellows at
  // columns 3 and 4.
  EXPECT_EQ(gc->itemEffectRippleList.size(), 2u);
  gc->ItemColorChangeSetButton(1, 2);  // back to red
  gc->ItemColorChangeYesButton();
  // These are the five reds of the map, including those that don't touch the picked cell.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {9, 0}, {10, 0}, {1, 2}}) {
    EXPECT_EQ(gc->CellAt(x, y)->bubbleType, BT::Blue) << x << "," << y;
  }
  EXPECT_EQ(gc->CellAt(3, 0)->bubbleType, BT::Yellow);
  EXPECT_EQ(SaveData::ItemColorChangeHave(), 0);
  EXPECT_EQ(gc->sendColorChange, 1);
  EXPECT_EQ(SaveData::BeginnerQuestItemUse(), 1);
  EXPECT_FALSE(Shown(gc->itemColorChangeSelectBack));
  EXPECT_TRUE(gc->itemEffectRippleList.empty());
  // Checked on a yellow because it kept its kind; its colour can only be white again if the grey
  // was taken off.
  EXPECT_EQ(gc->CellAt(3, 0)->spriteRenderer->color(), engine::Color::white()) << "the grey is gone";
  const std::vector<std::string> sounds = Sounds();
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back(), "SE_ItemColorChange");
}

TEST_F(ItemScene, ColourChangeGreysGimmickLooksAndGivesThemTheirColoursBack) {
  Open(16, "3.3.d2.2.2;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  SaveData::ItemColorChangeHave(1);
  LoadColour(3);
  // Pairs each renderer with its colour from before the pick opens. The greying is tested by
  // difference and the cancel by an exact match, so no particular grey is assumed.
  std::vector<std::pair<engine::SpriteRenderer*, engine::Color>> looks;
  for (const engine::Ref<engine::GameObject>* look : {&gc->CellAt(2, 0)->normalEffect1, &gc->CellAt(2, 0)->normalEffect2}) {
    if (!*look) continue;
    for (auto* sr : (*look)->GetComponentsInChildren<engine::SpriteRenderer>(true)) looks.emplace_back(sr, sr->color());
  }
  // With an empty list both loops below would pass without comparing anything.
  ASSERT_FALSE(looks.empty()) << "the hard cell's look is drawn by its effect";
  gc->ItemUseColorChangeButton();
  for (auto [sr, before] : looks) EXPECT_NE(sr->color(), before) << "greyed while the pick is open";
  gc->ItemColorChangeNoButton();
  for (auto [sr, before] : looks) EXPECT_EQ(sr->color(), before);
}

TEST_F(ItemScene, ColourChangeCancelChangesNothingAndABoardWithoutPicksStaysGuarded) {
  // Reds are the only bubbles on the board and the shot is red too, so no kind is left that could
  // be changed.
  Open(16, "3.3.0.3;0.0.0.0.0.0.0.0.0.0;0.0.0.0.0.0.0.0.0.0.0");
  SaveData::ItemColorChangeHave(2);
  LoadColour(3);
  gc->ItemUseColorChangeButton();
  ASSERT_TRUE(Shown(gc->itemColorChangeSelectBack));
  EXPECT_TRUE(Shown(gc->itemColorChangeText1)) << "no pick possible: the pick prompt stays";
  EXPECT_TRUE(Shown(gc->itemIconColorYesButtonGuard));
  // Calls the handler straight past the guard. It must refuse by itself: the count stays at 2 and
  // the reds stay red.
  gc->ItemColorChangeYesButton();
  EXPECT_EQ(SaveData::ItemColorChangeHave(), 2);
  gc->ItemColorChangeNoButton();
  EXPECT_FALSE(Shown(gc->itemColorChangeSelectBack));
  EXPECT_EQ(SaveData::ItemColorChangeHave(), 2);
  EXPECT_EQ(gc->CellAt(0, 0)->bubbleType, BT::Red);
  EXPECT_EQ(gc->sendColorChange, 0);
}

// ---- the bomb ----

TEST_F(ItemScene, ABombShotBlastsTwoRingsAndUsesOneItem) {
  // No two touching cells share a colour: rows 0 and 2 use 2 and 3, row 1 uses 4 and 5. No colour
  // group can form, so what disappears is the work of the blast.
  Open(16, "3.2.3.2.3.2.3.2.3.2.3;4.5.4.5.4.5.4.5.4.5;3.2.3.2.3.2.3.2.3.2.3;0.0.0.0.0.0.0.0.0.0");
  SaveData::ItemPenetrationHave(1);
  gc->ItemUsePenetrateButton();
  ASSERT_TRUE(ShootAt(SlotWorld(5, 3)));
  EXPECT_EQ(SaveData::ItemPenetrationHave(), 0);
  EXPECT_EQ(gc->sendPenetrate, 1);
  // Whatever lies within two steps of the landing is gone, the landed bomb too; the rest
  // still hangs from the full top row.
  std::set<std::pair<int, int>> near{{gc->xKeep, gc->yKeep}};
  for (const BoardSlot& a : BoardGrid::Neighbours(gc->xKeep, gc->yKeep, 11, 4)) {
    near.insert({a.x, a.y});
    for (const BoardSlot& b : BoardGrid::Neighbours(a.x, a.y, 11, 4)) near.insert({b.x, b.y});
  }
  int taken = 0;
  // Only the three rows filled by the map are compared. Cells in the landing row were empty from
  // the start and would read as gone even outside the blast.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < BoardGrid::RowWidth(11, y); ++x) {
      const bool gone = gc->CellAt(x, y)->noneFlg;
      EXPECT_EQ(gone, near.count({x, y}) > 0) << x << "," << y;
      taken += gone ? 1 : 0;
    }
  }
  // Keeps the comparison from passing on a blast that took almost nothing. From a landing at
  // column 5 of row 3, two steps reach four cells in row 2 and three in row 1, which makes 7.
  EXPECT_GE(taken, 7);
}

// ---- continue and plus ball ----

TEST_F(ItemScene, ContinuesCostTheirPricesAddFiveMovesAndAFreeBallAndShortDiamondsOpenTheShop) {
  struct Step {
    int diamonds;
    bool paid;
    int diamondsAfter;
  } steps[] = {{25, true, 15}, {15, true, 5}, {9, false, 9}};
  client_test::RecordingServer server;
  // The steps share one scene and build on each other: 25 - 10 = 15, 15 - 10 = 5, and 9 falls one
  // short of the price.
  Open(16);  // with the game's own assets, before the address table points elsewhere
  client_test::UrlTable table(server.Base());
  SaveData::ItemAlmightyHave(0);
  int expectedMoves = 0;
  int paidCount = 0;
  for (const Step& s : steps) {
    SaveData::Diamond(s.diamonds);
    // Stands for a player who has run out of moves, so a paid continue gives exactly 5 and a
    // refused one leaves 0.
    gc->moves = 0;
    expectedMoves = s.paid ? 5 : 0;
    gc->Continue();
    ASSERT_TRUE(Shown(gc->continueDialog));
    EXPECT_EQ(gc->continuePriceText->text(), "x10");
    gc->ContinueYesButton();
    EXPECT_EQ(SaveData::Diamond(), s.diamondsAfter);
    EXPECT_EQ(gc->moves, expectedMoves);
    EXPECT_EQ(Shown(gc->shopDialog), !s.paid);
    EXPECT_EQ(Shown(gc->continueDialog), !s.paid) << "an unpaid offer stays open";
    if (s.paid) {
      ++paidCount;
      // In the second paid round the shot still carries the first free ball, as nothing is fired
      // in between. The new grant must leave it marked.
      EXPECT_TRUE(Loaded().almightyFlg);
      EXPECT_TRUE(gc->plusOrContinueBallUsing);
      EXPECT_TRUE(gc->itemIncentiveFlg);
    }
    EXPECT_EQ(gc->continueCount, paidCount);
    // The free ball is put on the shot directly and never passes through the owned count.
    EXPECT_EQ(SaveData::ItemAlmightyHave(), 0);
    run->Step(40);
  }
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return DiamondRecords(server).size() >= 2; }));
  // Each paid continue posts its own record; two posts in flight may reach the server in
  // either order, so the records are told apart by what they say.
  const auto records = DiamondRecords(server);
  ASSERT_EQ(records.size(), 2u);
  std::vector<std::string> rests;
  for (const auto& r : records) {
    EXPECT_EQ(r.at("type_name"), "コンテニュー 通常");
    EXPECT_EQ(r.at("type_id"), "1");
    rests.push_back(r.at("rest_num"));
  }
  // The values are sorted as text, where "15" comes before "5"; hence the order in the expected
  // list.
  std::sort(rests.begin(), rests.end());
  EXPECT_EQ(rests, (std::vector<std::string>{"15", "5"}));
}

TEST_F(ItemScene, TheFreeBallKeepsAnOwnedMarkAndIsNeverChargedButALaterOwnedOneIs) {
  Open(16);
  SaveData::ItemAlmightyHave(2);
  // Enough for the one continue at 10, so the offer is paid and the shop stays out of the way.
  SaveData::Diamond(30);
  LoadColour(3);
  gc->ItemUseAlmightyButton();  // the player marked an owned almighty already
  gc->moves = 0;
  gc->Continue();
  gc->ContinueYesButton();
  EXPECT_TRUE(Loaded().almightyFlg) << "granting the free ball must not cancel the mark";
  EXPECT_EQ(Loaded().intShootType, 11);
  // On an owned mark a second press would cancel it. While the free ball is in use the press must
  // be ignored, or the player would lose what was paid for.
  gc->ItemUseAlmightyButton();
  EXPECT_TRUE(Loaded().almightyFlg) << "the item buttons wait for the shot";
  run->Step(40);
  ASSERT_TRUE(ShootAt(SlotWorld(1, 1)));
  // The shot was marked from the owned stock first and then covered by the free ball. The free
  // ball wins, so the count stays at 2.
  EXPECT_EQ(SaveData::ItemAlmightyHave(), 2) << "the free ball costs no item";
  EXPECT_FALSE(gc->itemIncentiveFlg);
  EXPECT_FALSE(gc->itemAlmightyNumBtAnim->playing) << "the fired shot took the mark along";
  // Time for the next shot to be loaded, since Loaded() is about to mean that one.
  run->Step(30);
  gc->ItemUseAlmightyButton();
  ASSERT_TRUE(Loaded().almightyFlg);
  ASSERT_TRUE(ShootAt(SlotWorld(9, 1)));
  EXPECT_EQ(SaveData::ItemAlmightyHave(), 1) << "an owned almighty is charged";
}

TEST_F(ItemScene, PlusBallCostsNineAddsFiveMovesOnceAndIsRefusedWhileAShotFlies) {
  client_test::RecordingServer server;
  Open(16);  // with the game's own assets, before the address table points elsewhere
  client_test::UrlTable table(server.Base());
  // 12 - 9 = 3, so the first purchase goes through and the second can't be paid.
  SaveData::Diamond(12);
  SaveData::ItemAlmightyHave(0);
  gc->moves = 5;
  gc->PlusBallDialogOpenButton();
  EXPECT_TRUE(Shown(gc->plusBallDialog));
  gc->shootFlg = true;
  gc->PlusBallYesButton();
  EXPECT_EQ(SaveData::Diamond(), 12) << "refused while a shot flies";
  EXPECT_EQ(gc->moves, 5);
  gc->shootFlg = false;
  gc->PlusBallYesButton();
  EXPECT_EQ(SaveData::Diamond(), 3);
  // Five moves on top of the five left. The refused second purchase must leave this at 10.
  EXPECT_EQ(gc->moves, 10);
  EXPECT_EQ(gc->plusBallCount, 1);
  EXPECT_TRUE(Loaded().almightyFlg);
  EXPECT_FALSE(Shown(gc->plusBallIcon));
  EXPECT_EQ(SaveData::ItemAlmightyHave(), 0);
  run->Step(40);
  // The icon is gone after the first purchase, so the handler is called directly to reach the
  // payment check again.
  gc->PlusBallDialogOpenButton();
  gc->PlusBallYesButton();
  EXPECT_TRUE(Shown(gc->shopDialog)) << "3 diamonds do not pay 9";
  EXPECT_EQ(SaveData::Diamond(), 3);
  EXPECT_EQ(gc->moves, 10);
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return !DiamondRecords(server).empty(); }));
  EXPECT_EQ(DiamondRecords(server)[0].at("use_num"), "9");
}

// ---- boost retry ----

struct Draw {
  // Scripted source for random ints. It ignores the two int arguments and returns value, which a
  // test can change between draws without setting the script again.
  int value;
  static int Next(void* self, int, int) { return static_cast<Draw*>(self)->value; }
};

// An offer needs a draw strictly below the percentage, at least one offer left, no cycle mode, and
// either a failure or a clear with stars missing. A draw of 49 against 50 shows it; 50 against 50
// does not.
TEST_F(ItemScene, BoostOfferFollowsTheDrawTheRestAndTheResult) {
  struct Case {
    const char* name;
    int draw, percent, rest;
    bool gameOver, starRest, cycle;
    bool shown;
  } cases[] = {{"FailureDrawBelowPercent", 49, 50, 5, true, false, false, true},
               {"FailureDrawAtPercent", 50, 50, 5, true, false, false, false},
               {"ClearWithStarsMissing", 0, 50, 1, false, true, false, true},
               {"ClearWithThreeStars", 0, 100, 5, false, false, false, false},
               {"NoOffersLeft", 0, 100, 0, true, false, false, false},
               {"PercentZero", 0, 0, 5, true, false, false, false},
               {"CycleMode", 0, 100, 5, true, false, true, false}};
  Open(16);
  Draw draw{0};
  engine::Random::ScriptInts(&Draw::Next, &draw);
  for (const Case& c : cases) {
    draw.value = c.draw;
    SaveData::BoostRetryPercent(c.percent);
    SaveData::BoostRetryRest(c.rest);
    GameController::CycleMode = c.cycle;
    gc->BoostRetryResultJudge(c.gameOver, c.starRest);
    // CycleMode is static, so it is put back right after the call instead of staying on for later
    // cases or tests.
    GameController::CycleMode = false;
    // activeSelf reads the button's own switch, so the result doesn't depend on whether the dialog
    // around it is open. Both buttons must follow the same decision.
    EXPECT_EQ(gc->boostRetryGameOver->gameObject().activeSelf(), c.shown) << c.name;
    EXPECT_EQ(gc->boostRetryClear->gameObject().activeSelf(), c.shown) << c.name;
    EXPECT_EQ(gc->boostGameOver, c.gameOver) << c.name;
  }
}

TEST_F(ItemScene, BoostRetryGivesTheRetriedPlayOneMoveMoreAndSpendsOneOffer) {
  OfferBoostRetry(3);
  gc->BoostRetryButton();
  EXPECT_TRUE(gc->boostRetryGameOver->videoShown);
  // The press only shows the video; the reward is acted on in the next frame, which spends one
  // offer and one life.
  run->Step();
  EXPECT_TRUE(GameController::BoostRetryUseFlg);
  EXPECT_EQ(SaveData::BoostRetryRest(), 1);
  EXPECT_EQ(SaveData::Life(), 2);
  gc->BoostRetryButton();  // a second press while the reload is pending
  run->Step();
  EXPECT_EQ(SaveData::BoostRetryRest(), 1);
  EXPECT_EQ(SaveData::Life(), 2);
  // This reference turns null once the old controller is destroyed. Waiting for that as well as
  // for a controller in the scene makes sure the new one is read, not the one being replaced.
  engine::Ref<GameController> before(gc);
  ASSERT_TRUE(run->StepUntil(600, [&] { return !before && GameSceneController() != nullptr; }));
  run->Step();
  gc = GameSceneController();
  // The extra move is added to the stage's own number of moves. The flag has done its work by then
  // and must be off, or a later retry would get the bonus too.
  EXPECT_EQ(gc->moves, StageData::DeathMoves + 1);
  EXPECT_FALSE(GameController::BoostRetryUseFlg);
}

TEST_F(ItemScene, BoostRetryDoesNothingOnceAnotherWayOutHasStarted) {
  OfferBoostRetry(3);
  // The reward arrives, but the stage list was chosen before the next frame handled it.
  gc->BoostRetryButton();
  // Pressed in the same frame as the reward, before any step, so the two ways out compete and the
  // one chosen by the player must win.
  gc->StageButton();
  ASSERT_TRUE(gc->boostRetryGameOver->videoShown);
  // And a press after the stage list was chosen does nothing either.
  gc->BoostRetryButton();
  run->Step();  // the pending reward is handled; the stage list takes over
  // The step may take the scene away, so the pointer is dropped and the checks below use only
  // static and saved values.
  gc = nullptr;
  EXPECT_FALSE(GameController::BoostRetryUseFlg);
  EXPECT_EQ(SaveData::BoostRetryRest(), 2);
  EXPECT_EQ(SaveData::Life(), 3);
}

TEST_F(ItemScene, BoostRetryWithoutALifeOpensTheShortageAndKeepsTheOffer) {
  // No lives left: the reward can't be turned into a retry, so neither the offer count nor the
  // button may be used up.
  OfferBoostRetry(0);
  gc->BoostRetryButton();
  run->Step();
  EXPECT_TRUE(Shown(gc->noLifeDialog));
  EXPECT_FALSE(GameController::BoostRetryUseFlg);
  EXPECT_EQ(SaveData::BoostRetryRest(), 2);
  EXPECT_TRUE(gc->boostRetryGameOver->gameObject().activeSelf());
}

}  // namespace
