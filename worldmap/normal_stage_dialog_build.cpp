// The stage sheet's object tree. The card hangs from an anchor at the closed card's top
// edge: closed, only its stage panel shows above the screen's bottom; open, it rises by the
// list's height and the list shows under the panel.

#include <string>

#include "engine/render/sprite.h"
#include "engine/ui/event_system.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "foundation/dialog_kit.h"
#include "foundation/escape_manager.h"
#include "foundation/scene_building.h"
#include "worldmap/normal_stage_dialog.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using SceneBuilding::Ui;
using SceneBuilding::UiButton;
using SceneBuilding::UiImage;
using SceneBuilding::UiText;

constexpr Color kInk = Color::FromRGB(0x6b3e26);
constexpr float kRowHeight = 92;
constexpr int kVisibleRows = 6;
constexpr float kListHeight = kRowHeight * kVisibleRows;
// The closed card shows this much above the screen's bottom.
constexpr float kPanelHeight = 450;

// The press-and-release route of a row: a press anywhere on the row goes to the sheet,
// which tells a tap from the start of a scroll.
class StageRowPress final : public engine::Behaviour, public engine::IPointerDownHandler {
 public:
  ENGINE_CLONEABLE(StageRowPress)
  StageRowPress() = default;
  StageRowPress(const StageRowPress& o) : engine::Behaviour(o), IPointerDownHandler(), item(o.item) {}
  engine::Ref<NormalStageItem> item;
  void OnPointerDown(engine::PointerEventData&) override {
    if (NormalStageItem* row = item.get()) row->Pressing();
  }
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(item); }
};

std::vector<engine::SpritePtr> Sprites(std::initializer_list<const char*> names) {
  std::vector<engine::SpritePtr> out;
  for (const char* n : names) out.push_back(engine::Sprite::Load(n));
  return out;
}

// The row template: hidden, copied once per reachable stage.
NormalStageItem* BuildRowTemplate(Transform* content, NormalStageDialog* sheet) {
  GameObject* rowObj = Ui("StageRow", content, {640, kRowHeight}, {0, 0});
  auto* rect = rowObj->GetComponent<engine::RectTransform>();
  // Rows hang from the content's top edge, each measured from its own bottom edge.
  rect->Set({0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {640, kRowHeight}, {0, -kRowHeight});
  auto* row = rowObj->AddComponent<NormalStageItem>();
  row->nsg = sheet;
  row->myRectTransform = rect;

  GameObject* body = Ui("Content", &rowObj->transform(), {640, kRowHeight}, {0, 0});
  row->activeObj = body;
  engine::Image* back = UiImage("Back", &body->transform(), "map/row_back_off", {620, 80}, {0, 0}, true);
  back->raycastTarget(true);
  row->backImage = back;
  row->backSprite = Sprites({"map/row_back_on", "map/row_back_off"});
  UiImage("Paw", &body->transform(), "ui/paw", {46, 46}, {-262, 0})->color(Color::FromRGB(0xF0B27A));
  UiText("Label", &body->transform(), "关卡", {90, 50}, {-190, 0}, 28, kInk);
  row->numText = UiText("Number", &body->transform(), "", {110, 56}, {-118, 0}, 38, kInk);
  engine::Image* stars = UiImage("Stars", &body->transform(), "map/row_stars_0", {150, 50}, {190, 0});
  row->starImage = stars;
  row->starSprite = Sprites({"map/row_stars_0", "map/row_stars_1", "map/row_stars_2", "map/row_stars_3"});
  engine::Image* frame = UiImage("SelectFrame", &body->transform(), "map/row_frame", {634, 90}, {0, 0}, true);
  row->selectFrameObj = &frame->gameObject();
  frame->gameObject().SetActive(false);

  rowObj->AddComponent<StageRowPress>()->item = row;
  rowObj->SetActive(false);
  return row;
}

GameObject* BuildLifeShortageDialog(Transform* canvas) {
  SceneBuilding::Dialog d = SceneBuilding::BuildDialog(
      canvas, {.name = "LifeNotHaveDialog",
               .size = {560, 460},
               .title = {.text = "生命不足", .key = "life_shortage_title"},
               .buttons = {{.name = "CloseButton",
                            .sprite = "ui/dialog_button_orange",
                            .label = {.text = "关闭", .key = "life_shortage_close"},
                            .pos = {0, -150},
                            .outline = {Color::FromRGB(0xB0561A), 2},
                            .closes = true}},
               .backKey = EscapeManager::instance.get()});
  UiImage("Heart", d.content, "map/heart", {120, 120}, {0, 60});
  UiText("Cross", d.content, "×", {60, 60}, {70, 20}, 54, Color::FromRGB(0xB8405F), {Color::white(), 3});
  engine::Text* message =
      UiText("Message", d.content, "生命已经用完了喵~\n请稍等一会儿再来吧", {480, 110}, {0, -50}, 30, kInk);
  SceneBuilding::Localize(message, "life_shortage_message");
  return d.root;
}

}  // namespace

NormalStageDialog* BuildNormalStageDialog(engine::Transform& canvas) {
  GameObject* anchor = Ui("NormalStageSheet", &canvas, {720, 1}, {0, -640 + kPanelHeight});
  GameObject* root = Ui("NormalStageDialog", &anchor->transform(), {720, 1}, {0, 0});
  root->SetActive(false);
  auto* sheet = root->AddComponent<NormalStageDialog>();
  sheet->openDialogTargetY = kListHeight + 30;
  Transform* r = &root->transform();

  // The pull-up tab above the card's top edge.
  engine::Image* tab = UiImage("BottomBarButton", r, "map/sheet_tab", {180, 70}, {0, 26});
  tab->raycastTarget(true);
  auto* tabButton = tab->gameObject().AddComponent<engine::Button>();
  tabButton->targetGraphic(tab);
  engine::Ref<NormalStageDialog> ref(sheet);
  tabButton->onClick.push_back([ref] {
    if (NormalStageDialog* s = ref.get()) s->Open();
  });
  sheet->bottomBarButton = &tab->gameObject();
  engine::Image* arrow = UiImage("BottomBarIcon", r, "map/sheet_arrow", {54, 36}, {0, 30});
  sheet->bottomBarIcon = &arrow->transform();

  // The card takes the presses that land on it, so the map under it does not pan.
  const float cardHeight = kPanelHeight + kListHeight + 60;
  engine::Image* card = UiImage("Card", r, "map/sheet_panel", {720, cardHeight}, {0, -cardHeight / 2}, true);
  card->raycastTarget(true);

  // The stage panel.
  UiImage("TitleRibbon", r, "ui/dialog_ribbon", {400, 96}, {0, -44}, true);
  sheet->titleText = UiText("Title", r, "", {320, 64}, {0, -36}, 40, Color::white(), {Color::FromRGB(0xB8405F), 2});
  for (int i = 0; i < 3; ++i) {
    const float x = (static_cast<float>(i) - 1) * 104;
    const float lift = i == 1 ? 14.0f : 0.0f;
    sheet->starImage.emplace_back(UiImage("Star" + std::to_string(i + 1), r, "game/star_off", {92, 92}, {x, -132 + lift}));
  }
  sheet->starImageSprite = Sprites({"game/star_off", "game/star_on"});

  UiImage("MissionPanel", r, "game/pill", {600, 84}, {0, -228}, true);
  engine::Image* missionIcon = UiImage("MissionIcon", r, "game/target_colour_red", {70, 70}, {-250, -228});
  missionIcon->preserveAspect(true);
  sheet->missionIcon = missionIcon;
  sheet->missionIconSprite =
      Sprites({"game/target_colour_red", "game/rotate_hub", "game/target_drop_1", "game/target_growth_green"});
  sheet->missionText = UiText("MissionText", r, "", {480, 60}, {30, -228}, 32, kInk);

  engine::Text* bestLabel = UiText("BestScoreLabel", r, "最高分", {160, 44}, {-90, -298}, 28, kInk);
  SceneBuilding::Localize(bestLabel, "stage_sheet_best");
  sheet->bestScoreText = UiText("BestScore", r, "0", {220, 44}, {70, -298}, 32, Color::FromRGB(0xff8a3d),
                                {Color::FromRGB(0x6b3e26), 2});

  engine::Button* play = UiButton("PlayButton", r, "ui/dialog_button_green", "", {340, 96}, {0, -376},
                                  {Color::FromRGB(0x1D7D33), 2}, 40, [ref] {
                                    if (NormalStageDialog* s = ref.get()) s->Play();
                                  });
  Transform* p = &play->transform();
  engine::Text* playLabel = UiText("PlayLabel", p, "开始", {170, 64}, {40, 4}, 42, Color::white(),
                                   {Color::FromRGB(0x1D7D33), 3});
  SceneBuilding::Localize(playLabel, "stage_sheet_play");
  UiImage("LifeCost", p, "map/heart", {62, 62}, {-100, 4});
  UiText("LifeCostNum", p, "-1", {60, 40}, {-58, -18}, 28, Color::white(), {Color::FromRGB(0x8f1f3d), 3});

  // The list under the panel: the mask the slide switches, and inside it the scrolling
  // viewport that always clips its rows.
  GameObject* listArea = Ui("StageListMask", r, {680, kListHeight}, {0, -kPanelHeight - kListHeight / 2});
  sheet->stageListMask = listArea->AddComponent<engine::Mask>();
  engine::Image* viewport = UiImage("Viewport", &listArea->transform(), "", {680, kListHeight}, {0, 0});
  viewport->color(Color(1, 1, 1, 0));
  viewport->raycastTarget(true);
  viewport->gameObject().AddComponent<engine::Mask>()->showMaskGraphic(false);
  GameObject* content = Ui("ListContent", &viewport->transform(), {680, 0}, {0, 0});
  auto* contentRect = content->GetComponent<engine::RectTransform>();
  contentRect->Set({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {680, 0}, {0, 0});
  auto* scroll = viewport->gameObject().AddComponent<engine::ScrollRect>();
  scroll->content(contentRect);
  sheet->normalStageItemParent = &content->transform();
  sheet->normalStageItemParentRect = contentRect;
  sheet->normalStageItemOrigin = BuildRowTemplate(&content->transform(), sheet);

  sheet->lifeNotHaveDialog = BuildLifeShortageDialog(&canvas);
  return sheet;
}
