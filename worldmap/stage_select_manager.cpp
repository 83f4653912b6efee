#include "worldmap/stage_select_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "foundation/debug_mode.h"
#include "foundation/dialog_open_close.h"
#include "foundation/save_data.h"
#include "foundation/scene_change.h"
#include "foundation/scene_name.h"
#include "foundation/sound_manager.h"
#include "foundation/sound_name.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_select_data.h"
#include "stagedata/world_layout.h"
#include "worldmap/normal_stage_dialog.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Stage counts of the worlds as their lines stand now.
std::vector<int> WorldCounts() {
  std::vector<int> counts;
  for (const auto& world : StageSelectData::stageData) counts.push_back(WorldLayout::StageCount(world));
  return counts;
}

// A block with no stage: placed, hidden, counted.
BlockData HiddenBlock() { return BlockData({0}, 1, 0, 0, 1); }

}  // namespace

// ---- numbering ----

int StageSelectManager::GetWorldNumber(int num) {
  int total = 0;
  const auto counts = WorldCounts();
  for (size_t w = 0; w < counts.size(); ++w) {
    total += counts[w];
    if (total >= num) return static_cast<int>(w) + 1;
  }
  return 0;
}

int StageSelectManager::GetSubNumber(int num) {
  int before = 0;
  for (const int count : WorldCounts()) {
    if (before + count >= num) return num - before;
    before += count;
  }
  return 0;
}

int StageSelectManager::WorldNumber() { return GetWorldNumber(GameController::StageNumber); }
int StageSelectManager::SubNumber() { return GetSubNumber(GameController::StageNumber); }

// ---- start ----

void StageSelectManager::Start() {
  if (SaveData::OutProgress() <= 1) SaveData::OutProgress(2);
  if (engine::GameObject* debug = debugObj.get()) debug->SetActive(DebugModeOn());
  engine::Input::multiTouchEnabled(true);

  StageSelectDataLode();
  CreateBlock();
  CreatePath();

  const int world = SaveData::SelectWorld();
  if (engine::Text* rate = releseRateText.get()) {
    rate->text(std::to_string(StageSelectData().StageClearRate(world)) + "%");
  }
  if (engine::Text* name = worldNameText.get()) name->text(worldName);

  EspandSizeMaxSet();
  if (engine::Camera* cam = mainCamera.get()) {
    cam->orthographicSize(espandSizeMax);
    cam->orthographicSize(std::max(cam->orthographicSize(), espandSizeMin));
    cameraStartPos = cam->transform().localPosition();
  }

  if (SaveData::TutorialStageSelect() == 0 && DebugFirstDialog) {
    isEscape = false;
    FirstVisit();
  } else {
    CreateCat();
    // The clear celebration comes first when one is due; without it, the checks at once.
    AfterReturnChecks();
  }

  if (SaveData::BestStageNum() >= 1 && SaveData::OutProgress() <= 7) SaveData::OutProgress(8);
  SoundManager::PlayBgm(SoundName::Bgm::BGM_StageSelect);
}

void StageSelectManager::FirstVisit() {
  // The guided first visit is not built yet: go straight to where it ends, with the back
  // key live again, the cat placed and the checks run.
  isEscape = true;
  CreateCat();
  AfterReturnChecks();
}

void StageSelectManager::AfterReturnChecks() {
  // The next-stage button of the play scene asks for the sheet of the stage after it.
  if (NextFlg) OpenNomalStageDialog();
}

void StageSelectManager::Update() {
  WheelZoom();
  EscapeCheck();
}

// ---- world lines ----

void StageSelectManager::StageSelectDataLode() {
  int w = SaveData::SelectWorld();
  if (w < 0 || w >= static_cast<int>(StageSelectData::stageData.size())) {
    engine::LogError("StageSelectManager: the saved world " + std::to_string(w) + " does not exist; showing world 1");
    w = 0;
    SaveData::SelectWorld(0);
  }
  totleMax = StageSelectData().TotleOrderIdMax(w);
  if (StageSelectData::stageData.empty()) {
    engine::LogError("StageSelectManager: no world lines at all; the map stays empty");
    return;
  }
  StringToStageData(StageSelectData::stageData[static_cast<size_t>(w)]);
  if (static_cast<size_t>(w) < StageSelectData::openStageData.size()) {
    StringToDecoOpenData(StageSelectData::openStageData[static_cast<size_t>(w)]);
  }
}

void StageSelectManager::StringToStageData(const std::vector<std::string>& lines) {
  if (lines.empty()) {
    engine::LogError("StageSelectManager: the world has no header line");
    return;
  }
  // The loaders check every world; lines set any other way are read as safely here.
  if (const auto header = WorldLayout::ParseHeader(lines[0]); header) {
    widthMax = header->width;
    heightMax = header->height;
    worldName = header->name;
  } else if (const auto shortHeader = WorldLayout::ParseHeader(lines[0] + ",")) {
    widthMax = shortHeader->width;
    heightMax = shortHeader->height;
    worldName = shortHeader->name;
  } else {
    engine::LogError("StageSelectManager: unreadable world header \"" + lines[0] + "\"; keeping a " +
                     std::to_string(widthMax) + " x " + std::to_string(heightMax) + " grid");
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    if (auto block = WorldLayout::ParseBlockLine(lines[i])) {
      stageDataList.push_back(std::move(*block));
    } else {
      engine::LogError("StageSelectManager: block line " + std::to_string(i) + " \"" + lines[i] +
                       "\" unreadable; hidden block");
      stageDataList.push_back(HiddenBlock());
    }
  }
}

void StageSelectManager::StringToDecoOpenData(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto ids = WorldLayout::ParseDecoLine(lines[i])) {
      decoOpenDataList.push_back(std::move(*ids));
    } else {
      engine::LogError("StageSelectManager: decoration line " + std::to_string(i + 1) + " unreadable; none");
      decoOpenDataList.push_back({0});
    }
  }
}

// ---- blocks ----

void StageSelectManager::CreateBlock() {
  StageBlock* origin = blockOrigin.get();
  engine::GameObject* parent = blockParent.get();
  if (origin == nullptr || parent == nullptr) {
    engine::LogError("StageSelectManager: no block template or parent; the map stays empty");
    return;
  }
  origin->gameObject().SetActive(false);
  const Vector3 scale = origin->transform().localScale();
  const size_t cells = static_cast<size_t>(widthMax) * static_cast<size_t>(heightMax);
  if (stageDataList.size() < cells) {
    engine::LogError("StageSelectManager: " + std::to_string(stageDataList.size()) + " block lines for " +
                     std::to_string(cells) + " cells; the rest are hidden");
  }
  for (int i = 0; i < heightMax; ++i) {
    for (int j = 0; j < widthMax; ++j) {
      const size_t n = static_cast<size_t>(i) * static_cast<size_t>(widthMax) + static_cast<size_t>(j);
      StageBlock* block = engine::Instantiate(origin, &parent->transform());
      if (block == nullptr) continue;
      engine::Transform& t = block->transform();
      t.localScale(scale);
      block->gameObject().SetActive(true);
      const float fi = static_cast<float>(i), fj = static_cast<float>(j);
      t.localPosition({offset.x * (fj - fi), offset.y * (fi + fj), -0.1f * fj - fi});
      block->SetInfo(n < stageDataList.size() ? stageDataList[n] : HiddenBlock());
      blockList.emplace_back(block);
      DecorationChackAndPut(static_cast<int>(n));
    }
  }
  parent->transform().localPosition(
      {0, -0.5f * offset.y * (static_cast<float>(heightMax - 1) + static_cast<float>(widthMax - 1)), 0});
}

void StageSelectManager::DecorationChackAndPut(int n) {
  if (n < 0 || n >= static_cast<int>(blockList.size()) || n >= static_cast<int>(decoOpenDataList.size())) return;
  StageBlock* block = blockList[static_cast<size_t>(n)].get();
  if (block == nullptr || block->Data().Hidden() || block->Data().deco_type == 0) return;
  const auto& stages = decoOpenDataList[static_cast<size_t>(n)];
  const bool earned = !stages.empty() && std::all_of(stages.begin(), stages.end(), [&](int s) {
    return s > 0 && SaveData::StarLoad(totleMax + s) >= 3;
  });
  if (!earned) return;
  block->DecorationActive(true);
  // The opening is the celebration's to play; a decoration already earned just idles.
  if (DecoAnimManager* deco = block->DecorationClone()) deco->Normal();
}

// The trail: one step picture between each stage's block and the next stage's block.
void StageSelectManager::CreatePath() {
  engine::SpriteRenderer* origin = pathOrigin.get();
  if (origin == nullptr || blockParent.get() == nullptr) return;
  origin->gameObject().SetActive(false);
  std::vector<StageBlock*> byStage;
  for (const auto& ref : blockList) {
    StageBlock* b = ref.get();
    if (b == nullptr || b->Data().Hidden()) continue;
    for (const int id : b->Data().order_id) {
      if (id >= static_cast<int>(byStage.size())) byStage.resize(static_cast<size_t>(id) + 1, nullptr);
      byStage[static_cast<size_t>(id)] = b;
    }
  }
  for (size_t s = 1; s + 1 < byStage.size(); ++s) {
    StageBlock* from = byStage[s];
    StageBlock* to = byStage[s + 1];
    if (from == nullptr || to == nullptr || from == to) continue;
    const Vector3 a = from->transform().localPosition();
    const Vector3 b = to->transform().localPosition();
    const bool done = SaveData::StarLoad(totleMax + static_cast<int>(s)) > 0;
    {
      const float f = 0.5f;  // one paw print halfway
      engine::GameObject* step = engine::Instantiate(&origin->gameObject(), &blockParent->transform());
      if (step == nullptr) continue;
      // Just in front of the nearer of the two blocks, so both tops carry it.
      step->transform().localPosition({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, std::min(a.z, b.z) - 0.05f});
      step->transform().localScale(origin->transform().localScale());
      if (done && pathDoneSprite) step->GetComponent<engine::SpriteRenderer>()->sprite(pathDoneSprite);
      step->SetActive(true);
      pathList.emplace_back(step);
    }
  }
}

void StageSelectManager::CreateCat() {
  // The map cat walks here once it exists; its template stays hidden meanwhile.
  if (engine::GameObject* c = cat.get()) c->SetActive(false);
}

// ---- camera ----

void StageSelectManager::EspandSizeMaxSet() {
  float smallest = 100, largest = 0;
  for (const auto& ref : blockList) {
    const StageBlock* b = ref.get();
    if (b == nullptr || !b->gameObject().activeSelf()) continue;
    const float x = b->transform().localPosition().x;
    smallest = std::min(smallest, x);
    largest = std::max(largest, x);
  }
  espandSizeMax = defaultCamSize - (defaultX - (largest - smallest));
}

void StageSelectManager::Zoom(float pixels) {
  engine::Camera* cam = mainCamera.get();
  if (cam == nullptr) return;
  float size = cam->orthographicSize() + pixels * orthoZoomSpeed;
  if (size > espandSizeMax) size = espandSizeMax;
  cam->orthographicSize(std::max(size, espandSizeMin));
}

void StageSelectManager::ClampCamera() {
  engine::Camera* cam = mainCamera.get();
  if (cam == nullptr) return;
  const float range = espandSizeMax - espandSizeMin;
  // A world whose zoom range has no width has nothing to pan for: it stays at its start.
  const float k = range == 0 ? 0.0f : (espandSizeMax - cam->orthographicSize()) / range;
  const Vector2 upper = flickMax * k;
  const Vector2 lower = flickMin * k;
  engine::Transform& t = cam->transform();
  Vector3 p = t.localPosition();
  if (p.x > cameraStartPos.x + upper.x) p.x = cameraStartPos.x + upper.x;
  if (p.x < cameraStartPos.x + lower.x) p.x = cameraStartPos.x + lower.x;
  if (p.y > cameraStartPos.y + upper.y) p.y = cameraStartPos.y + upper.y;
  if (p.y < cameraStartPos.y + lower.y) p.y = cameraStartPos.y + lower.y;
  t.localPosition(p);
}

void StageSelectManager::PlayerControl() {
  engine::Camera* cam = mainCamera.get();
  if (cam == nullptr) return;
  const int touches = engine::Input::touchCount();
  if (touches == 2) {
    const engine::Touch t0 = engine::Input::GetTouch(0);
    const engine::Touch t1 = engine::Input::GetTouch(1);
    const float before = Vector2::Distance(t0.position - t0.deltaPosition, t1.position - t1.deltaPosition);
    const float now = Vector2::Distance(t0.position, t1.position);
    Zoom(before - now);
  } else if (touches == 1) {
    auto pointerWorld = [&] { return cam->ScreenToWorldPoint(engine::Input::mousePosition()); };
    // After a pinch the finger left on the glass takes up the drag where it is.
    if (engine::Input::GetMouseButtonDown(0) || anchorPending || lastTouchCount != 1) {
      mousePos = pointerWorld();
      anchorPending = false;
    }
    if (engine::Input::GetMouseButton(0)) {
      const Vector3 delta = pointerWorld() - mousePos;
      engine::Transform& t = cam->transform();
      t.localPosition(t.localPosition() + Vector3{-delta.x, -delta.y, 0});
      mousePos = pointerWorld();
    }
  }
  lastTouchCount = touches;
  ClampCamera();
}

void StageSelectManager::WheelZoom() {
  const float notches = engine::Input::mouseScrollDelta().y;
  if (notches == 0) return;
  // Only over the map itself: a wheel over a dialog or the sheet leaves the camera be.
  engine::UiSystem* ui = engine::UiSystem::Current();
  if (ui != nullptr) {
    engine::GameObject* top = ui->Raycast(static_cast<Vector2>(engine::Input::mousePosition()));
    if (top == nullptr || top->GetComponent<StageSelectControlArea>() == nullptr) return;
  }
  // Away from the user zooms in, as spreading two fingers does.
  Zoom(-notches * wheelPinchPixels);
  ClampCamera();
}

// ---- taps ----

StageBlock* StageSelectManager::BlockAt(Vector3 world) const {
  StageBlock* best = nullptr;
  float bestZ = 0;
  const float ox = std::abs(offset.x), oy = std::abs(offset.y);
  if (ox <= 0 || oy <= 0) return nullptr;
  for (const auto& ref : blockList) {
    StageBlock* b = ref.get();
    if (b == nullptr || !b->gameObject().activeInHierarchy()) continue;
    const Vector3 c = b->transform().position();
    const float u = std::abs(world.x - c.x) / ox + std::abs(world.y - c.y) / oy;
    if (u > 1) continue;
    if (best == nullptr || c.z < bestZ) {
      best = b;
      bestZ = c.z;
    }
  }
  return best;
}

int StageSelectManager::NextPlayableStage() const {
  const int world = SaveData::SelectWorld();
  const auto counts = WorldCounts();
  const int count = world >= 0 && world < static_cast<int>(counts.size()) ? counts[static_cast<size_t>(world)] : 0;
  return std::min(SaveData::NowStageLoad(world) + 1, std::max(count, 1));
}

void StageSelectManager::TapMap(Vector2 screen) {
  engine::Camera* cam = mainCamera.get();
  if (cam == nullptr) return;
  StageBlock* block = BlockAt(cam->ScreenToWorldPoint(Vector3(screen)));
  if (block == nullptr) return;
  const auto& ids = block->Data().order_id;
  const int first = *std::min_element(ids.begin(), ids.end());
  if (first < 1 || first > NextPlayableStage()) return;  // not reached yet
  OpenNomalStageDialog();
  if (engine::GameObject* sheet = normalStage.get()) {
    if (auto* dialog = sheet->GetComponent<NormalStageDialog>()) dialog->PrintDialog(first);
  }
  SoundManager::PlaySe(SoundName::Se::SE_ButtonNormal);
}

void StageSelectManager::OpenNomalStageDialog() {
  // Its activation runs the sheet's opening steps; an open sheet stays as it is.
  if (engine::GameObject* sheet = normalStage.get()) sheet->SetActive(true);
}

// ---- back key ----

void StageSelectManager::EscapeCheck() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || !isEscape) return;
  for (auto it = escapeTargetDialogList.rbegin(); it != escapeTargetDialogList.rend(); ++it) {
    engine::GameObject* dialog = it->get();
    if (dialog == nullptr || !dialog->activeInHierarchy()) continue;
    if (auto* openClose = dialog->GetComponent<DialogOpenClose>()) {
      openClose->Close();
    } else {
      dialog->SetActive(false);
    }
    return;
  }
  SceneChange::FadeInOut(ToString(SceneName::Title));
}

void StageSelectManager::RemapReferences(const engine::CloneMap& map) {
  map.Remap(blockOrigin);
  map.Remap(blockParent);
  map.Remap(releseRateText);
  map.Remap(worldNameText);
  map.Remap(mainCamera);
  map.Remap(cat);
  map.Remap(normalStage);
  map.Remap(debugObj);
  map.Remap(pathOrigin);
  for (auto& r : escapeTargetDialogList) map.Remap(r);
  for (auto& r : blockList) map.Remap(r);
  for (auto& r : catList) map.Remap(r);
  for (auto& r : pathList) map.Remap(r);
}

// ---- touch area ----

void StageSelectControlArea::OnPointerDown(engine::PointerEventData& e) {
  isPressing = true;
  downPos = e.position;
  tapPossible = true;
  if (StageSelectManager* m = ssm.get()) m->AnchorDrag();
}

void StageSelectControlArea::OnPointerUp(engine::PointerEventData& e) {
  isPressing = false;
  if (tapPossible && Vector2::Distance(e.position, downPos) <= tapSlop) {
    if (StageSelectManager* m = ssm.get()) m->TapMap(e.position);
  }
  tapPossible = false;
}

void StageSelectControlArea::Update() {
  if (!isPressing) return;
  if (engine::Input::touchCount() > 1) tapPossible = false;
  if (Vector2::Distance(static_cast<Vector2>(engine::Input::mousePosition()), downPos) > tapSlop) tapPossible = false;
  if (StageSelectManager* m = ssm.get()) m->PlayerControl();
}
