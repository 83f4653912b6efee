#include "worldmap/normal_stage_dialog.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "foundation/language.h"
#include "foundation/save_data.h"
#include "foundation/scene_change.h"
#include "foundation/scene_loader.h"
#include "foundation/scene_name.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"
#include "stagedata/stage_select_data.h"
#include "worldmap/life_manager.h"
#include "worldmap/stage_select_manager.h"

namespace {

void SetLocalY(engine::Transform& t, float y) {
  engine::Vector3 p = t.localPosition();
  p.y = y;
  t.localPosition(p);
}

float ScreenDistance(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

int NormalStageDialog::WorldStageCount(int world) {
  StageSelectData data;
  const std::vector<int>& counts = data.OrderIdMaxArrey();
  if (world < 0 || static_cast<size_t>(world) >= counts.size()) return 0;
  return counts[static_cast<size_t>(world)];
}

void NormalStageDialog::OnEnable() {
  if (SaveData::OutProgress() <= 3) SaveData::OutProgress(4);

  SetLocalY(transform(), startDialogTargetY);
  for (auto& obj : downObj) {
    if (engine::GameObject* o = obj.get()) SetLocalY(o->transform(), startTargetY);
  }
  openVec = -1;
  IsOpen = false;
  nowTime = 0;
  if (engine::Transform* icon = bottomBarIcon.get()) {
    engine::Vector3 s = icon->localScale();
    s.y = 1;
    icon->localScale(s);
  }
  if (engine::Mask* mask = stageListMask.get()) mask->enabled(true);
  buttonDownFlg = false;
  playStarted = false;

  const int world = SaveData::SelectWorld();
  int sub = SaveData::NowStageLoad(world);
  if (StageSelectManager::NextFlg) {
    StageSelectManager::NextFlg = false;
    sub = StageSelectManager::SubNumber();
  }
  const int shown = ReachableRows(sub, WorldStageCount(world));
  // A world without stages (broken layout) still shows a stage that exists.
  PrintDialog(shown < 1 ? 1 : shown);
  StartCoroutine(GenerateItem());
}

void NormalStageDialog::Update() {
  MoveDialog();
  ButtonUpChack();
  // The list reports its scrolling by its content's position.
  if (engine::RectTransform* content = normalStageItemParentRect.get()) {
    const float a = content->anchoredPosition().y;
    if (a != lastScroll) {
      lastScroll = a;
      ItemActiveCheck();
    }
  }
}

void NormalStageDialog::PrintDialog(int stageNum) {
  const int g = stageNum + StageSelectData().TotleOrderIdMax(SaveData::SelectWorld());
  selectStageNum = g;
  // The title carries no language form: the number reads the same in both slots.
  if (engine::Text* t = titleText.get()) t->text("关卡" + std::to_string(g));

  missionType = 0;
  const std::string map =
      g >= 0 && static_cast<size_t>(g) < StageData::MapResource.size() ? StageData::MapResource[static_cast<size_t>(g)] : "";
  if (map.empty()) engine::LogError("NormalStageDialog: stage " + std::to_string(g) + " has no map");
  const int stageType = StageData::RecordStageType(g).value_or(0);
  for (const auto& row : MapString::ReadBoard(map, MapString::Width(stageType))) {
    for (std::string_view cell : row) BubbleTypeSet(std::string(cell));
  }
  if (engine::Image* icon = missionIcon.get(); icon != nullptr && static_cast<size_t>(missionType) < missionIconSprite.size()) {
    icon->sprite(missionIconSprite[static_cast<size_t>(missionType)]);
  }
  if (engine::Text* t = missionText.get()) {
    const auto& texts = Language::NowLanguage != Language::LANGUAGE::Japanese ? missionTextDataEn : missionTextData;
    t->text(texts[static_cast<size_t>(missionType)]);
  }

  const int stars = SaveData::StarLoad(g);
  for (size_t i = 0; i < starImage.size(); ++i) {
    engine::Image* img = starImage[i].get();
    if (img == nullptr || starImageSprite.size() < 2) continue;
    img->sprite(starImageSprite[static_cast<int>(i) < stars ? 1 : 0]);
  }
  if (engine::Text* best = bestScoreText.get()) best->text(GameController::ScoreText(SaveData::NormalBestScoreLoad(g)));
}

void NormalStageDialog::BubbleTypeSet(const std::string& t) {
  if (!t.empty()) {
    // The token table names the target kinds in the stage table's order; the sheet lists
    // them in its own.
    switch (MapString::Decode(t).targetKind) {
      case MapString::TargetColor: missionType = 0; break;
      case MapString::TargetRotate: missionType = 1; break;
      case MapString::TargetDrop: missionType = 2; break;
      case MapString::TargetGrowth: missionType = 3; break;
      default: break;
    }
  }
  if (engine::Image* icon = missionIcon.get(); icon != nullptr && static_cast<size_t>(missionType) < missionIconSprite.size()) {
    icon->sprite(missionIconSprite[static_cast<size_t>(missionType)]);
  }
}

engine::Routine NormalStageDialog::GenerateItem() {
  for (auto& row : itemList) {
    if (NormalStageItem* r = row.get()) engine::Destroy(&r->gameObject());
  }
  itemList.clear();
  NormalStageItem* origin = normalStageItemOrigin.get();
  if (origin != nullptr) origin->gameObject().SetActive(false);

  const int world = SaveData::SelectWorld();
  const int now = SaveData::NowStageLoad(world);
  const bool any = now != 0;
  if (engine::Transform* icon = bottomBarIcon.get()) icon->gameObject().SetActive(any);
  if (engine::GameObject* button = bottomBarButton.get()) button->SetActive(any);
  if (!any) co_return;

  const int max = WorldStageCount(world);
  const int count = ReachableRows(now, max);
  engine::Transform* parent = normalStageItemParent.get();
  if (origin == nullptr || parent == nullptr) co_return;
  const float rowHeight = origin->MyRectTransform() != nullptr ? origin->MyRectTransform()->sizeDelta().y : 0;
  for (int i = 1; i <= count; ++i) {
    origin = normalStageItemOrigin.get();
    parent = normalStageItemParent.get();
    if (origin == nullptr || parent == nullptr) co_return;
    NormalStageItem* row = engine::Instantiate(origin, parent);
    if (row == nullptr) co_return;
    row->transform().localScale(origin->transform().localScale());
    row->gameObject().SetActive(true);
    // The rows stack down from the content's top, and the content grows with them so the
    // list scrolls over all of them.
    if (engine::RectTransform* rect = row->MyRectTransform()) {
      rect->anchoredPosition({0, -rowHeight * static_cast<float>(i)});
    }
    if (engine::RectTransform* content = normalStageItemParentRect.get()) {
      engine::Vector2 size = content->sizeDelta();
      size.y = rowHeight * static_cast<float>(i);
      content->sizeDelta(size);
    }
    row->SetInfo(i);
    row->SelectActive(false);
    itemList.emplace_back(row);
    ItemActiveCheck();
    co_await engine::NextFrame();
  }
  const int selected = now + 1 <= max ? now : now - 1;
  if (selected >= 0 && static_cast<size_t>(selected) < itemList.size()) {
    if (NormalStageItem* row = itemList[static_cast<size_t>(selected)].get()) row->SelectActive(true);
  }
}

void NormalStageDialog::Open() {
  if (IsOpen) return;
  IsOpen = true;
  nowTime = 0;
  openVec = -openVec;
  if (engine::Transform* icon = bottomBarIcon.get()) {
    engine::Vector3 s = icon->localScale();
    s.y = -s.y;
    icon->localScale(s);
  }
}

void NormalStageDialog::MoveDialog() {
  if (!IsOpen) return;
  nowTime += engine::Time::deltaTime();
  if (nowTime > openTime) nowTime = openTime;
  const float t = openTime > 0 ? nowTime / openTime : 1.0f;
  const bool opening = openVec >= 1;
  const float sheetY = opening ? startDialogTargetY + (openDialogTargetY - startDialogTargetY) * t
                               : openDialogTargetY - (openDialogTargetY - startDialogTargetY) * t;
  const float objY = opening ? startTargetY + (openTargetY - startTargetY) * t
                             : openTargetY - (openTargetY - startTargetY) * t;
  SetLocalY(transform(), sheetY);
  for (auto& obj : downObj) {
    if (engine::GameObject* o = obj.get()) SetLocalY(o->transform(), objY);
  }
  if (t > 0.5f) {
    if (engine::Mask* mask = stageListMask.get()) mask->enabled(!opening);
  }
  if (nowTime >= openTime) IsOpen = false;
}

void NormalStageDialog::ButtonDown(int num) {
  buttonDownFlg = true;
  pressedNum = num;
  downPos = engine::Input::mousePosition();
  ResetSelectActive();
  if (num >= 1 && static_cast<size_t>(num) <= itemList.size()) {
    if (NormalStageItem* row = itemList[static_cast<size_t>(num - 1)].get()) row->SelectActive(true);
  }
}

void NormalStageDialog::ButtonUpChack() {
  if (!buttonDownFlg) return;
  const engine::Vector3 pos = engine::Input::mousePosition();
  if (ScreenDistance(pos, downPos) > 30) buttonDownFlg = false;
  if (!engine::Input::GetMouseButtonUp(0)) return;
  const bool recorded = downPos.x != 0 || downPos.y != 0 || downPos.z != 0;
  if (buttonDownFlg && recorded && ScreenDistance(pos, downPos) <= 30) {
    buttonDownFlg = false;
    ResetSelectActive();
    if (pressedNum >= 1 && static_cast<size_t>(pressedNum) <= itemList.size()) {
      if (NormalStageItem* row = itemList[static_cast<size_t>(pressedNum - 1)].get()) row->SelectActive(true);
    }
    PrintDialog(pressedNum);
  } else {
    downPos = {0, 0, 0};
    buttonDownFlg = false;
  }
}

void NormalStageDialog::ResetSelectActive() {
  for (auto& row : itemList) {
    if (NormalStageItem* r = row.get()) r->SelectActive(false);
  }
}

void NormalStageDialog::ItemActiveCheck() {
  engine::RectTransform* content = normalStageItemParentRect.get();
  if (content == nullptr) return;
  const float a = content->anchoredPosition().y;
  for (auto& row : itemList) {
    NormalStageItem* r = row.get();
    if (r == nullptr) continue;
    engine::RectTransform* rect = r->MyRectTransform();
    r->SetActiveObj(false);
    if (rect == nullptr) continue;
    const float h = rect->sizeDelta().y;
    const float c = rect->anchoredPosition().y + h / 2;
    if (-6 * h - a <= c && c <= h - a) r->SetActiveObj(true);
  }
}

void NormalStageDialog::Play() {
  // A life pays for the scene change it starts: a press while a change runs (the first
  // press's fade) pays nothing more.
  if (playStarted || SceneLoader::IsActive()) return;
  if (!LifeManager::IsLifeHave() || !LifeManager::LifeUse()) {
    if (engine::GameObject* dialog = lifeNotHaveDialog.get()) dialog->SetActive(true);
    return;
  }
  playStarted = true;
  SoundManager::PlaySe(SoundName::Se::SE_LifeUse);
  GameController::StageNumber = selectStageNum;
  GameController::CycleMode = false;
  engine::LogInfo("Stage Number : " + std::to_string(selectStageNum));
  SceneChange::FadeInOut(ToString(SceneName::Game));
}

void NormalStageDialog::RemapReferences(const engine::CloneMap& map) {
  map.Remap(titleText);
  map.Remap(missionIcon);
  map.Remap(missionText);
  for (auto& s : starImage) map.Remap(s);
  map.Remap(normalStageItemOrigin);
  map.Remap(normalStageItemParent);
  map.Remap(normalStageItemParentRect);
  map.Remap(bottomBarIcon);
  map.Remap(bottomBarButton);
  for (auto& o : downObj) map.Remap(o);
  for (auto& r : itemList) map.Remap(r);
  map.Remap(stageListMask);
  map.Remap(lifeNotHaveDialog);
  map.Remap(bestScoreText);
}
