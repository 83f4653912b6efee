#include "puzzle/game_scene_tutorial.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "foundation/localization.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene_ui.h"
#include "puzzle/tutorial_spotlight.h"

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using GameSceneUi::kInk;
using GameSceneUi::Ui;
using GameSceneUi::UiImage;
using GameSceneUi::UiText;

namespace {

// Canvas places of what the pages explain (the canvas is 720 x 1280 about its centre; one
// board unit is 100 canvas units).
constexpr Vector2 kShooter{0, -390};
constexpr Vector2 kSwap{105, -470};
constexpr Vector2 kLeftWall{-290, 60};
constexpr Vector2 kBoard{0, 250};
constexpr Vector2 kTarget{0, 585};
// The item buttons under the board (game_scene_items.cpp), the free items' pages point at.
constexpr Vector2 kPenetrationButton{-170, -588};
constexpr Vector2 kAlmightyButton{0, -588};
constexpr Vector2 kColourChangeButton{190, -588};

struct PageSpec {
  const char* picture;
  bool spot;
  Vector2 at;
  float scale;
};

// Before play, by page index (19 is the cycle mode's). A stage's page shows the element its
// map is the first to hold, so the picture matches what the player meets on the board.
const PageSpec kFirst[] = {
    {"bubble_red", true, kShooter, 1.0f},          {"swap_icon", true, kSwap, 0.8f},
    {"aim_marker", true, kLeftWall, 1.3f},         {"rotate_hub", true, kBoard, 2.0f},
    {"target_drop_1", true, kTarget, 0.9f},        {"gimmick_ice_2", true, kBoard, 2.0f},
    {"item_almighty", true, kAlmightyButton, 0.9f}, {"target_drop_1", true, kTarget, 0.9f},
    {"item_penetration", true, kPenetrationButton, 0.9f}, {"item_color_change", true, kColourChangeButton, 0.9f},
    {"target_growth_green", true, kTarget, 0.9f},  {"gimmick_invisible", true, kBoard, 2.0f},
    {"gimmick_break_round", true, kBoard, 2.0f},   {"gimmick_ice_2", true, kBoard, 2.0f},
    {"gimmick_rotate_right", true, kBoard, 2.0f},  {"gimmick_change_round", true, kBoard, 2.0f},
    {"gimmick_unrivaled", true, kBoard, 2.0f},     {"gimmick_crate_2", true, kBoard, 2.0f},
    {"cage_1_green", true, kBoard, 2.0f},          {"bubble_blue", true, kBoard, 2.0f},
};
// After the result, by page index (6 is the cycle mode's, shown over its result).
const PageSpec kSecond[] = {
    {"star_on", false, {}, 1}, {"bubble_yellow", false, {}, 1}, {"puff", false, {}, 1}, {"paw_icon", false, {}, 1},
    {"sparkle", false, {}, 1}, {"star_on", false, {}, 1},       {"star_on", false, {}, 1},
};

void Localized(engine::Text* text, const std::string& key) {
  auto* l = text->gameObject().AddComponent<LocalizationUGUI>();
  l->key = key;
}

engine::Text* KeyText(const std::string& name, Transform* parent, const std::string& key, Vector2 size, Vector2 pos,
                      int fontSize) {
  engine::Text* t = UiText(name, parent, Localization::GetText(key), size, pos, fontSize, kInk);
  Localized(t, key);
  return t;
}

SceneBuilding::DialogArt Art(bool dimmed) {
  SceneBuilding::DialogArt art;
  art.frame = GameSceneUi::ArtPath("dialog_frame");
  art.ribbon = GameSceneUi::ArtPath("title_ribbon");
  // The tutorial frame leaves the dimming to its spotlight, so the hole stays clear.
  art.filter = dimmed ? Color(0.08f, 0.05f, 0.15f, 0.6f) : Color(0, 0, 0, 0);
  art.ribbonSize = {420, 96};
  art.titleSize = {360, 70};
  art.titleOffset = {0, 6};
  art.titleOutline = GameSceneUi::kOutline;
  return art;
}

GameObject* Page(const std::string& name, Transform* parent, const PageSpec& spec, const std::string& key,
                 GameObject* spot) {
  GameObject* page = Ui(name, parent, {560, 400}, {0, 20});
  UiImage("Picture", &page->transform(), spec.picture, {150, 150}, {0, 95});
  KeyText("Text", &page->transform(), key, {540, 120}, {0, -50}, 30);
  if (spec.spot) {
    auto* s = page->AddComponent<TutorialSpotlight>();
    s->spot = spot;
    s->at = spec.at;
    s->scale = spec.scale;
  }
  page->SetActive(false);
  return page;
}

// Twice the canvas, so the dim covers the screen wherever the hole goes.
SpotlightDim* Spotlight(const std::string& name, Transform* parent, Vector2 pos) {
  auto* s = Ui(name, parent, {1440, 2560}, pos)->AddComponent<SpotlightDim>();
  s->hole = GameSceneUi::Art("spotlight_hole");
  s->raycastTarget(false);
  return s;
}

}  // namespace

void BuildStartDialogAndTutorials(GameController& gc, Transform* canvas) {
  const engine::Ref<GameController> c(&gc);
  // The start dialog: the stage's own target panel (or the cycle mode's).
  {
    GameObject* start = SceneBuilding::BuildDialog(canvas, {.name = "StartDialog", .size = {560, 420},
                                                            .title = {.text = "目标"}, .animated = false,
                                                            .art = Art(true)})
                            .root;
    Transform* t = SceneBuilding::DialogContent(*start);
    struct Panel {
      engine::Ref<GameObject>* field;
      const char* name;
      const char* picture;
      const char* key;
    };
    const Panel panels[] = {{&gc.clearConditionColor, "ClearConditionColor", "target_colour_red", "start_target_colour"},
                            {&gc.clearConditionDrop, "ClearConditionDrop", "target_drop_1", "start_target_drop"},
                            {&gc.clearConditionRotate, "ClearConditionRotate", "rotate_hub", "start_target_rotate"},
                            {&gc.clearConditionGrowth, "ClearConditionGrowth", "target_growth_green", "start_target_growth"},
                            {&gc.clearConditionCycle, "ClearConditionCycle", "bubble_blue", "start_target_cycle"}};
    for (const Panel& p : panels) {
      GameObject* panel = Ui(p.name, t, {500, 260}, {0, -10});
      UiImage("TargetIcon", &panel->transform(), p.picture, {120, 120}, {0, 50});
      KeyText("Text", &panel->transform(), p.key, {480, 60}, {0, -70}, 32);
      panel->SetActive(false);
      *p.field = panel;
    }
    UiImage("Cat", t, "guide_cat", {130, 130}, {200, -170});
    gc.startDialog = start;
    // The failure result's icon copies the target icon when the dialog opens.
    engine::Image* failIcon = UiImage("GameOverConditionImage", t, "", {1, 1}, {0, 0});
    failIcon->gameObject().SetActive(false);
    gc.gameOverConditionImage = &failIcon->gameObject();
  }

  // The spotlight sits under the tutorial frame and over everything else.
  SpotlightDim* spot = Spotlight("TutorialSpotlight", canvas, {0, 0});
  spot->gameObject().SetActive(false);

  {
    const SceneBuilding::Dialog d = SceneBuilding::BuildDialog(
        canvas, {.name = "TutorialDialog", .size = {600, 560}, .title = {.key = "tutorial_title"}, .animated = false,
                 .art = Art(false)});
    Transform* t = d.content;
    for (size_t i = 0; i < std::size(kFirst); ++i) {
      gc.tutorialFirstList.emplace_back(Page("First" + std::to_string(i), t, kFirst[i],
                                             "tutorial_first_" + std::to_string(i), &spot->gameObject()));
    }
    // Entries 20 and 21 are kept for stages that show no page.
    gc.tutorialFirstList.emplace_back(nullptr);
    gc.tutorialFirstList.emplace_back(nullptr);
    for (size_t i = 0; i < std::size(kSecond); ++i) {
      gc.tutorialSecondList.emplace_back(Page("Second" + std::to_string(i), i == 6 ? canvas : t, kSecond[i],
                                              "tutorial_second_" + std::to_string(i), &spot->gameObject()));
    }
    // The free items are pointed at by the item buttons' new-item pointers (built with them).
    engine::Button* ok = SceneBuilding::UiButton("OkButton", t, GameSceneUi::ArtPath("button_green"),
                                                 Localization::GetText("tutorial_ok"), {240, 90}, {0, -210},
                                                 GameSceneUi::kOutline);
    ok->onClick.push_back([c, root = engine::Ref<GameObject>(d.root)] {
      GameController* g = c.get();
      if (GameObject* r = root.get()) r->SetActive(false);
      if (g == nullptr) return;
      for (auto* list : {&g->tutorialFirstList, &g->tutorialSecondList}) {
        for (auto& page : *list) {
          if (GameObject* p = page.get()) p->SetActive(false);
        }
      }
      for (auto* r : {&g->releaseAlParent, &g->releasePeParent, &g->releaseCCParent}) {
        if (GameObject* p = r->get()) p->SetActive(false);
      }
      // The very first play goes on with the shot-by-shot guidance.
      if (GameController::StageNumber == 1 && SaveData::TutorialStageFirst() == 0) g->Stage1FirstChack();
    });
    gc.tutorialDialog = d.root;
  }

  // The first play's guidance: a spotlight on the launcher with its hint, and the word of
  // praise after the first shot.
  {
    GameObject* first = Ui("Stage1FirstDialog", canvas, {720, 1280}, {0, 0});
    SpotlightDim* hole = Spotlight("Stage1FirstHole", &first->transform(), {kShooter.x, kShooter.y + 60});
    gc.stage1FirstHole = &hole->gameObject();
    UiImage("Bubble", &first->transform(), "pill", {480, 150}, {0, -170}, true);
    KeyText("Text", &first->transform(), "tutorial_guide_1", {460, 110}, {0, -170}, 30);
    UiImage("Cat", &first->transform(), "guide_cat", {140, 140}, {-250, -250});
    first->SetActive(false);
    gc.stage1FirstDialog = first;

    GameObject* second = Ui("Stage1First2Dialog", canvas, {720, 1280}, {0, 0});
    UiImage("Bubble", &second->transform(), "pill", {480, 150}, {0, -170}, true);
    KeyText("Text", &second->transform(), "tutorial_guide_2", {460, 110}, {0, -170}, 30);
    UiImage("Cat", &second->transform(), "guide_cat", {140, 140}, {-250, -250});
    // It never takes a press: play goes on under it until it fades by itself.
    second->SetActive(false);
    gc.stage1First2Dialog = second;

    // Where the first shot may be aimed from: the launcher's surroundings.
    GameObject* box = GameObject::Create("Stage1FirstCollider");
    box->transform().position({0, -3.4f, 0});
    box->layer(GameController::IgnoreRaycast);
    auto* col = box->AddComponent<engine::BoxCollider>();
    col->size({3.0f, 2.4f, 1});
    col->isTrigger(true);
    box->SetActive(false);
    gc.stage1FirstCollider = col;
  }
}
