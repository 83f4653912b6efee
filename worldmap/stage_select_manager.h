#pragma once
// The world map's controller: reads the selected world's lines into block records, lays
// the blocks out on the diamond grid, sizes and moves the map camera (drag, pinch, wheel),
// and handles the back key. Its statics carry choices across scenes.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "stagedata/block_data.h"
#include "worldmap/stage_block.h"

class StageSelectManager final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(StageSelectManager)

  // Set by the play scene's next-stage button; the map opens the next stage's sheet on it.
  static inline bool NextFlg = false;
  static inline bool DebugFirstDialog = true;
  static constexpr int cycleRelease = 20;
  static constexpr int newMapRelease = 80;
  static constexpr float clearCameraMoveTime = 1;
  static constexpr float clearCameraEndMoveTime = 1;

  // The 1-based world of GameController::StageNumber and its number within that world;
  // both 0 when no world reaches it. The counts are read from the lines at every call.
  static int WorldNumber();
  static int SubNumber();
  static int GetSubNumber(int num);
  // The same for any global number: the 1-based world, 0 beyond the last one.
  static int GetWorldNumber(int num);

  // Set by the scene.
  engine::Ref<StageBlock> blockOrigin;
  engine::Ref<engine::GameObject> blockParent;
  engine::Vector2 offset{};
  engine::Ref<engine::Text> releseRateText;
  engine::Ref<engine::Text> worldNameText;
  engine::Ref<engine::Camera> mainCamera;
  float defaultX = 7.5f;
  float defaultCamSize = 4.7f;
  engine::Vector2 flickMax{};
  engine::Vector2 flickMin{};
  engine::Ref<engine::GameObject> cat;
  engine::Ref<engine::GameObject> normalStage;
  std::vector<engine::Ref<engine::GameObject>> escapeTargetDialogList;
  engine::Ref<engine::GameObject> debugObj;
  // The trail drawn between consecutive stages (a picture per step); none leaves the map bare.
  engine::Ref<engine::SpriteRenderer> pathOrigin;
  engine::SpritePtr pathDoneSprite;

  int widthMax = 9;
  int heightMax = 9;
  std::string worldName;
  std::vector<BlockData> stageDataList;
  std::vector<std::vector<int>> decoOpenDataList;
  std::vector<engine::Ref<StageBlock>> blockList;
  std::vector<engine::Ref<engine::GameObject>> pathList;
  int totleMax = 0;
  float espandSizeMax = 5.5f;
  float espandSizeMin = 2.5f;
  float orthoZoomSpeed = 0.01f;
  // Screen pixels of pinch one notch of the mouse wheel stands for.
  float wheelPinchPixels = 40.0f;
  engine::Vector3 cameraStartPos{};
  engine::Vector3 mousePos{};
  std::vector<engine::Ref<engine::GameObject>> catList;
  bool isEscape = true;

  bool IsEscape() const { return isEscape; }

  void Start() override;
  void Update() override;

  void StageSelectDataLode();
  void StringToStageData(const std::vector<std::string>& lines);
  void StringToDecoOpenData(const std::vector<std::string>& lines);
  void CreateBlock();
  void EspandSizeMaxSet();
  void CreateCat();
  void PlayerControl();
  void EscapeCheck();
  void OpenNomalStageDialog();
  void EscapeActive() { isEscape = true; }
  // Shows the decoration of block n once every stage its list names has three stars.
  void DecorationChackAndPut(int n);

  // The pan bounds for the current camera size, applied to the camera.
  void ClampCamera();
  // Zoom by a pinch that shrank the finger distance by `pixels` (negative: spread).
  void Zoom(float pixels);
  // A tap on the map at a screen point: the block under it opens the stage sheet with its
  // first stage when that stage can be played.
  void TapMap(engine::Vector2 screen);
  // The active block whose top face holds the world point, frontmost first; null if none.
  StageBlock* BlockAt(engine::Vector3 world) const;
  // The first world-relative stage a player may start: one past the furthest cleared.
  int NextPlayableStage() const;
  // Called by the touch area when a press begins, so the first drag step has its anchor.
  void AnchorDrag() { anchorPending = true; }

  void RemapReferences(const engine::CloneMap& map) override;

 private:
  void CreatePath();
  void FirstVisit();
  void AfterReturnChecks();
  void WheelZoom();
  bool anchorPending = true;
  int lastTouchCount = 0;
};

// The touch area over the map: a press that begins on it moves the camera while it lasts.
class StageSelectControlArea final : public engine::Behaviour,
                                     public engine::IPointerDownHandler,
                                     public engine::IPointerUpHandler {
 public:
  ENGINE_CLONEABLE(StageSelectControlArea)

  engine::Ref<StageSelectManager> ssm;
  bool isPressing = false;
  // A press that ends this close to where it began, with one finger all along, is a tap.
  float tapSlop = 20.0f;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void Update() override;

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(ssm); }

 private:
  engine::Vector2 downPos{};
  bool tapPossible = false;
};
