#pragma once
// The play scene's controller: one per "Game" scene, running one play of a stage or of the
// cycle mode. Other scenes reach only its statics, which carry the player's choice in and
// the play's state between the pieces of the play.
//
// The members are split over several sources by concern:
//   game_controller.cpp             start-up, the frame order, the back key, progress markers
//   game_controller_board.cpp       building the board from its map
//   game_controller_queue.cpp       dealing and swapping the shot colours
//   game_controller_aim.cpp         the press, the aim pivot, the release, the aim guide
//   game_controller_flight.cpp      the shot's flight, wall bounces, landing, board upkeep
//   game_controller_match.cpp       matches, blasts and falls on the board's cells
//   game_controller_turn.cpp        the turn resolved after every shot settles
//   game_controller_gimmick_landing.cpp   gimmicks next to a landing or an erasure
//   game_controller_gimmick_turn_end.cpp  infection groups, turning rings, colour changes
//   game_controller_growth.cpp      growth targets and the rotating centre
//   game_controller_effects.cpp     pops, falls, the wobble and the camera shake, frame by frame
//   game_controller_turn_hooks.cpp  the turn's calls into pieces built later (items, cats)
//   game_controller_score.cpp       the rolling score, the star gauge, the clear count
//   game_controller_end.cpp         the clear and failure sequences and results
//   game_controller_report.cpp      the play report and the ways out of the scene
//   game_controller_cat.cpp         the two cats' motions and the landing wobble
//   game_controller_hint.cpp        the idle hint
//   game_controller_debug.cpp       the developer panel and the board peek
//   game_controller_tutorial.cpp    the start dialog, tutorial pages and first-play guidance
//   game_controller_cycle.cpp       the cycle mode: rising board, reward draw, its end

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "puzzle/board_gimmicks.h"
#include "puzzle/board_grid.h"
#include "puzzle/board_watch.h"
#include "puzzle/bubble.h"
#include "puzzle/colour_queue.h"
#include "puzzle/cycle_board.h"
#include "puzzle/cycle_reward.h"
// aiming, aim guide, flight and landing
#include "foundation/vector2_int.h"
#include "puzzle/aim_path.h"
#include "puzzle/erase_bubble.h"

namespace engine {
class Animator;
class Camera;
class GameObject;
class Image;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

class ShakeCamera;
class ShootBubble;
class PotManager;
class ItemButtonAnim;
class BoostRetry;
class FinishBubble;
class StarGetAnimation;
class ShootLine;
class LaserManager;
namespace engine {
class BoxCollider;
class InputField;
}  // namespace engine

class GameController final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(GameController)

  // --- statics carried across scenes ---
  // Never set by the game itself; a developer switch for the debug panel, the uncapped
  // stage count and the "debug" report field.
  static inline bool DebugMode = false;
  // Global 1-based stage number to play next.
  static inline int StageNumber = 1;
  static inline bool CycleMode = false;
  // Board kind of the stage being played: 0 normal (rows of 11/10), 1 rotating (21/20).
  static inline int StageType = 0;
  static inline bool ClearFlg = false;
  static inline bool GameOverFlg = false;
  static inline bool EndFlg = false;
  static inline bool SceneChangeFlg = false;
  static inline bool EndlessFlg = false;
  static inline bool ItemTripleOn = false;
  static inline bool ItemReflectionOn = false;
  static inline bool BoostRetryUseFlg = false;
  static inline bool DebugTutorialFlg = false;
  static inline int CycleStageNum = -1;
  // The cycle rewards' draw weights in band order; the server's general settings may
  // replace them for the rest of the run. `getAllCount` is the last draw's total.
  static inline int almightyGetRate = 2, penetarationGetRate = 2, colorChangeGetRate = 1, lifeGetRate = 7,
                    ticketGetRate = 6, diamondGetRate = 10, diamondPieceGetRate = 72;
  static inline std::int64_t getAllCount = 100;
  static CycleReward::Weights RewardWeights();
  static void SetRewardWeights(const CycleReward::Weights& weights);
  // One reward kind drawn by the weights.
  static int GetAllCountRandom();

  // --- constants ---
  static constexpr int DefaultLayer = 0;
  static constexpr int IgnoreRaycast = 2;
  static constexpr int UILayer = 5;
  static constexpr int NotRayLayer = 8;
  static constexpr int CycleNotRayLayer = 11;
  static constexpr int ReflectMax = 10;
  static constexpr float ShootChangeTime = 0.3f;
  static constexpr int StarGaugeMax = 243;
  static constexpr int itemMax = 7;
  static constexpr int cycleAddScore = 100;
  static constexpr int cycleAllDeleteScore = 2000;
  static constexpr float RangeX = BoardGrid::RangeX;
  static constexpr float RangeY = BoardGrid::RangeY;

  enum class LogoEffectName {
    Good = 0, Great = 1, Excellent = 2, FinishEffect = 3, ClearColor = 4, ClearDrop = 5,
    ClearRotate = 6, ClearGrowth = 7, StarGet = 8,
  };
  enum class NormalEffectName {
    BreakRound = 0, BreakSideAll = 1, RotateRight = 2, RotateLeft = 3, Infection = 4,
    Invisible = 5, Unrivaled = 6, HitBreak1 = 7, HitBreak2 = 8, ChangeColorRound = 9,
  };
  static constexpr int NormalEffectCount = 10;
  enum class EraseEffectName {
    Green = 0, Yellow = 1, Red = 2, Purple = 3, Blue = 4, LightBlue = 5, BreakRound = 6,
    BreakSideAll = 7, HitBreak = 8, EnduranceAll = 9, Infection = 10, ChangeColorRound = 11,
    Unrivaled = 12, Almighty = 13, Adhention = 14,
  };
  static constexpr int EraseEffectCount = 15;
  enum class Cat1Motion { Normal = 0, Aim = 1, Throw = 2, Finish = 3 };
  enum class Cat2Motion { Normal = 0, Trade = 1 };

  // --- values the scene may tune ---
  float eraseCoolTime = 0.1f;
  float finishEffectPower = 1;
  float stage1FirstWaitTime = 0.7f;
  float cycleAddTimeMax = 12, cycleAddTimeMin = 4, cycleAddSplitCount = 8, cycleAddTimeTime = 20;
  float cycleAddTimeTimer = 0, cycleContinueSubLine = 4, cycleAddBubbleShafulTime = 1;
  float cycleAddBubbleShafulSpeed = 1.5f, cycleAddBubbleShafulWight = 0.02f, cyclemoMoveSpeed = 1;
  float cycleFirstBubbleCreatSpeedTime = 0.1f, cycleFirstBubbleCreatWaitTime = 0.5f;
  std::vector<float> laserStartSize;
  float stageChackUpTime = 1, stageChackUpPow = 0.2f, downSpd = 3;
  int uptype = 0;
  int clearDropNow = 0, clearColorNow = 0, clearRotateNow = 0, clearGrowthNow = 0;
  bool finishBubbleDropSeted = false, finishBubbleDropChacked = false;
  bool lifeFlg = false;

  // --- scene references of the shell ---
  engine::Ref<engine::GameObject> startDialog, tutorialDialog, pauseDialog, pauseCycleDialog,
      continueDialog, betweenClearDialog, betweenContinueDialog, betweenGameOverlearDialog;
  engine::Ref<engine::GameObject> clearDialog, gameOverDialog;
  engine::Ref<engine::GameObject> itemPenetrationDialog, itemAlmightyDialog, itemColorChangeDialog;
  engine::Ref<engine::GameObject> headerObject;
  engine::Ref<engine::Text> headerStageNumberText, movesText;
  // The label and count the frame's moves line last wrote.
  const engine::Text* movesLabel = nullptr;
  int movesShown = 0;
  engine::Ref<engine::GameObject> guardObject, plusBallIcon, debugObj, launchPad3, injectionWallButton;
  engine::Ref<engine::GameObject> itemEffectNormal;
  std::vector<engine::Ref<engine::GameObject>> particleObjectList;
  std::vector<engine::Ref<engine::GameObject>> particleDialogList;
  engine::Ref<engine::GameObject> thisColorChange, itemColorChangeSelectBack;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::GameObject> lifeConsumptionParent;
  engine::Ref<engine::Text> dummyLifeText;
  engine::Ref<engine::Animator> cat1MotionAnimator, cat2MotionAnimator;
  // The last value written to each cat's "Motion" and the last motion asked for.
  int cat1MotionNumber = 0, cat2MotionNumber = 0;
  Cat1Motion nowCat1Motion = Cat1Motion::Normal;
  Cat2Motion nowCat2Motion = Cat2Motion::Normal;

  // --- board (scene data) ---
  engine::Ref<Bubble> bubble;  // the template cell; its parent is the cell holder
  engine::Ref<engine::Transform> moveParent;
  std::vector<engine::SpritePtr> bubbleSpriteList;  // by BubbleType value, 0..24
  std::vector<engine::SpritePtr> bubbleSpriteHitBreakList, bubbleSpriteAllList;  // by hit points - 1
  std::vector<engine::SpritePtr> bubbleSpriteColorHp1List, bubbleSpriteColorHp2List;  // by colour - 1
  std::vector<engine::SpritePtr> bubbleSpriteClearDropList;  // by size code - 1
  std::vector<engine::SpritePtr> bubbleSpriteClearColorList, bubbleSpriteClearGrowthList;  // by colour - 1
  std::vector<engine::Ref<engine::GameObject>> clearDropGameObjectList;  // by size code - 1
  engine::Ref<engine::GameObject> adhesionMarkNormal, changeColorMyselfEffectNormal;
  engine::Ref<engine::GameObject> changeColorMyselfEffectChange;  // the running colour change's template
  engine::Ref<engine::SpriteRenderer> clearGrowthSpriteRenderer;
  engine::Ref<engine::GameObject> sideDummy, rotateNormalEffect, rotateThunder;
  engine::Ref<engine::Image> clearImage;
  engine::SpritePtr clearColorSprite, clearDropSprite, clearRotateSprite, clearGrowthSprite;
  engine::Ref<engine::Text> clearNumText;
  std::vector<engine::Ref<engine::GameObject>> normalEffectList;  // by NormalEffectName
  std::vector<engine::Ref<engine::GameObject>> eraseEffectList;   // by EraseEffectName
  std::vector<engine::Ref<engine::GameObject>> eraseEffectEnduranceColorList, eraseEffectClearColorList;
  engine::Ref<engine::GameObject> invisibleEffect, dropEffect;
  engine::Ref<engine::GameObject> needleEraseEffect;  // the pop of a cell a needle took
  std::vector<engine::Ref<engine::GameObject>> eraseReliefObjectList;
  std::vector<engine::Ref<engine::GameObject>> logoEffectList;  // by LogoEffectName

  // --- grid ---
  std::vector<std::vector<engine::Ref<Bubble>>> bubbleList;
  int mapSizeX = 11;
  int mapSizeY = 30;
  std::vector<std::string> mapData;
  int positionCount = 0;
  int moveActivePosition = 0;
  int rotateBubbleX = 0, rotateBubbleY = 0;
  engine::Ref<Bubble> rotateParentBubble;
  engine::Vector3 rotateVecKeep{};
  int clearDropMax = 0, clearColorMax = 0, clearRotateMax = 0, clearGrowthMax = 0;
  std::vector<std::vector<engine::Ref<Bubble>>> clearDropBubbleSubList;
  std::vector<engine::Ref<Bubble>> clearGrowthBubbleList;
  std::vector<std::vector<engine::Ref<Bubble>>> clearGrowthBubbleSubList;
  int clearDropIndex = 0, clearGrowthIndex = 0;

  // --- shooter and colour queue ---
  engine::Ref<ShootBubble> shootBubble;  // the shot template at the launcher
  engine::Ref<ShootBubble> shootBubbleTemp, shootBubbleTempNext;
  engine::Ref<engine::SpriteRenderer> shootBubbleSubSpriteRenderer;
  engine::Ref<engine::SpriteRenderer> shootChangeDummy1_2, shootChangeDummy2_1;
  std::vector<engine::Ref<engine::GameObject>> shootBubbleEffectList;  // entry i: colour i + 1
  engine::Ref<engine::GameObject> shootBubbleEffectParent;
  ColourQueue colourQueue;
  bool shootChangeFlg = false;
  float shootChangeTimer = 1;
  bool shootFlg = false;
  bool reflectFlg = false;

  // --- per-play state ---
  int moves = 0;
  float endStartTimer = 0;
  bool gameOverDialogShown = false;
  bool tutorialFirstFlg = false;
  float conditionTimer = 2.6f;
  float gameStartTimer = 1;
  float finishBubbleDropTime = 1;
  float moStartTime = 0.6f;
  float moMoveSpeed = 500;
  int positionMax = 9;
  float positionMove = 0;
  engine::Vector3 moNextPosition{};
  float moMoveTime = 0;
  bool moveUpFlg = false;
  bool firstFlg = false;
  bool stageChackFlg = false;
  float guideTimer = 7;
  float turnGimmickTimer = 1;
  float lifeTimer = 3.5f;
  float repairTimer = 3;
  bool boostCheck = false;
  bool retryPending = false;
  std::vector<int> itemGet = std::vector<int>(7, 0);
  bool itemReflectionFlg = false;
  bool itemThreeShootFlg = false;
  bool cycleAddFlag = false;
  bool cycleAddStart = false;
  float cyclePlayTime = 0;
  float playTime = 0;
  int sendShootCount = 0, sendPenetrate = 0, sendAlmighty = 0, sendColorChange = 0;
  int continueCount = 0, plusBallCount = 0, sendThree = 0, sendReflect = 0;
  int eraseReliefObjectCount = 0;

  // When set, each step of the frame appends its name (for checking the order).
  std::vector<std::string>* frameStepLog = nullptr;

  // --- lifecycle ---
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnApplicationQuit() override;

  // --- board (board model) ---
  void MapGenerate();
  Bubble::BubbleType BubbleTypeSet(Bubble& b, std::string_view t, int x, int y);
  void GimmickTypeSet(Bubble& b, std::string_view t);
  void NormalEffectSet(Bubble& b);
  bool RangeOnlyCheck(int x, int y, int xMaxS) const;
  bool RangeCheck(int x, int y, int xMaxS) const;
  void TargetCount();
  // The counts and the label TargetCount last wrote: the text is made again only when one of
  // them changed.
  std::array<int, 8> targetCountShown{};
  const engine::Text* targetCountLabel = nullptr;
  // The half-slot gap at the walls of odd rows is closed by a body beside an end cell.
  void CloseWallGap(Bubble& b, int x, engine::Vector3 scale);
  // Sends a target icon from `from` (world) to the header's counter, which goes up when it
  // arrives (ClearGimmickEffect).
  void FlyTargetIcon(engine::Vector3 from);
  engine::Ref<engine::GameObject> targetFlyAnchor;  // the counter's place in the board's world
  static constexpr int kTargetIconOrder = 70;       // above the board, its effects and popups (60)
  engine::GameObject* GenerateGameObject(const engine::GameObject* temp, engine::Transform* parent,
                                         engine::Vector3 position, engine::Vector3 scale);
  static void SetLayerRecursively(engine::GameObject& obj, int layer);
  // The cell at (x, y), or null outside the grid.
  Bubble* CellAt(int x, int y) const;
  // The cell's colour for the shooter: a plain kind, else the carried colour, else 0.
  static int CellColour(const Bubble& b);
  // The board's colours in reading order, each once.
  std::vector<int> BoardColours() const;

  // --- colour queue ---
  void CreateShoot(bool isFirst);
  void RestBubbleCheck();
  void ShootChangeButton();
  void ShootChangeCheck();
  void ShootChangeObjectOff();

  // --- cats (game_controller_cat.cpp) ---
  void Cat1MotionSet(Cat1Motion motion);
  void Cat2MotionSet(Cat2Motion motion);
  void Cat1AnimatorCheck();
  void Cat2AnimatorCheck();

  // --- idle hint (game_controller_hint.cpp) ---
  // Scene data: the highlight template, the ray's pivot (its origin) and a point turned
  // with it (the ray points from the pivot to it; its rest place sets where the fan opens).
  engine::Ref<engine::GameObject> guideEffect, guideObject1, guideObject2;
  std::vector<engine::Ref<engine::GameObject>> guideList;
  void GuideCheck();
  void GuideShootLineCollider(bool on);
  void GuideRayCast();
  bool GuideRayCastDoubleCheck(int x, int y);
  bool GuideDoubleCheckSub(int x, int y, int nx, int ny, int xMaxS);
  void GuideBubbleCheck(int x, int y);
  bool GuideRangeSet(int x, int y, int nx, int ny, int xMaxS);
  // Moves the rotating board's cells out from under the hub (false) or back (true); the
  // hub's spin goes on at the same angular speed.
  void GuideRotateParent(bool underHub);

  // --- developer panel and board peek (game_controller_debug.cpp) ---
  // The panel's operations do nothing unless DebugMode is set, which the game never does.
  engine::Ref<engine::InputField> debugInputField;
  engine::Ref<engine::GameObject> upChackButtonGarde;
  float stageChackUpTimer = 0;
  void DebugInitialize();
  void StageChangeButton();
  void AnimationChangeButton();
  void EndlessButton();
  void ResetButton();
  void DebugStageNumberChange();
  void DebugLifeRepair();
  void DebugDiamondPlus();
  void PlantReset();
  void DebugItemPlus();
  void DebugNextStageButton(int upNum);
  void DebugSlowShot();
  // The peek: the board slides down by at most 2.25 (never below height 0) along an
  // S-curve while its control is held, and back three times faster after.
  void StageChackFlgChange(bool value);
  void StageChackUp();
  void StageChackDown();
  void StageChackClose();
  // The peek's easing: 0 at x = 0, 1 at x = 1, gain g.
  static float StageChackRate(float x, float g);

  // --- start dialog, tutorials, first-play guidance (game_controller_tutorial.cpp) ---
  enum class TutorialFirstName {
    Stage1 = 0, Stage2 = 1, Stage3 = 2, Stage4 = 3, Stage5 = 4, Stage7 = 5, Stage8 = 6, Stage10 = 7,
    Stage12 = 8, Stage15 = 9, Stage16 = 10, Stage18 = 11, Stage21 = 12, Stage29 = 13, Stage30 = 14,
    Stage42 = 15, Stage43 = 16, Stage48 = 17, Stage77 = 18, StageCycle = 19, Stage163 = 20, Stage169 = 21,
  };
  enum class TutorialSecondName { Stage5 = 0, Stage7 = 1, Stage11 = 2, Stage14 = 3, Stage16 = 4, Stage20 = 5, StageCycle = 6 };
  engine::Ref<engine::GameObject> clearConditionDrop, clearConditionColor, clearConditionRotate, clearConditionGrowth,
      clearConditionCycle;
  std::vector<engine::Ref<engine::GameObject>> tutorialFirstList, tutorialSecondList;
  // The item pages show the new-item pointers over the item buttons (releasePeParent ...).
  engine::Ref<engine::GameObject> stage1FirstDialog, stage1First2Dialog;
  // The page shown before play of a stage, or -1; the page after its result, or -1.
  static int TutorialFirstPage(int stage);
  static int TutorialSecondPage(int stage);
  void TutorialSetSecond();
  void Stage1FirstChack();
  // The first shot of the first play: the second guidance follows after stage1FirstWaitTime.
  void Stage1FirstShot();

  // --- shell ---
  void EscapeCheck();
  // The pause dialog's resume button: closes the dialog as the back key does.
  void ResumeButton();
  void MoveStart();
  void MoveObjectCheck();
  void StartDialogSet();
  void TutorialSetFirst();
  // Raises the first-play marker for stages 1 and 2 to the given steps.
  static void ProgressMarker(int stage1Below, int stage1Value, int stage2Below, int stage2Value);

  // ---- aiming, aim guide, flight and landing ----
  // (game_controller_aim.cpp, game_controller_flight.cpp)
  static constexpr float ReflectPositionX = AimPath::ReflectPositionX;
  static constexpr float ReflectPositionY = AimPath::ReflectPositionY;
  static constexpr float RotateUpLimit = 4.2f;
  static constexpr float RotateDownLimit = -1.2f;
  static constexpr float RotateRightLimit = 2.6f;
  // Scene settings of the shot: a force of 720 over one 0.02 s fixed step gives a body of
  // mass 1 a speed of 14.4 units a second; the debug panel's slow shot uses 180.
  float shootForce = 720;
  float shootSlowForce = 180;
  bool debugSlowFlg = false;
  // Aiming input.
  bool tapFlg = false;
  engine::Vector3 downPos{}, mousePos{};
  bool shootCheck = false;
  engine::Ref<engine::GameObject> tutorialTradeObject, stage1FirstHole;
  engine::Ref<engine::BoxCollider> stage1FirstCollider;
  // The aim guide: dot chains, laser segments.
  engine::Ref<ShootLine> shootLineSpriteRenderer;
  std::vector<engine::Ref<ShootLine>> shootLineDummy4List, shootLineDummy3List, shootLineDummy2List,
      shootLineDummy1List, shootLineDummyList, shootLineSpriteRendererList;
  engine::Ref<LaserManager> laserManager;
  engine::Ref<engine::GameObject> laserParent, laserLine;
  std::vector<engine::Ref<engine::GameObject>> refLaserList;
  engine::Vector3 refOldPoint{}, refPos{};
  bool refFlg = false, refFlgRot = false;
  int nowLaserLineCount = 0;
  bool seBeamPlayed = false;
  // Landing prediction.
  Vector2Int yosokuPos{-1, -1};
  Vector2Int yosokuBubblePos{};
  engine::Ref<engine::GameObject> yosokuBubble, yosokuObj;
  int generateX = 0, generateY = 0;
  // Flight.
  float reflectTimer = 0;
  int reflectCount = 0;
  int sameCount = 0;
  engine::Ref<engine::GameObject> dummyShootBubble;
  engine::Ref<Bubble> rotateHitParentBubble;
  std::vector<EraseBubble> eraseBubbleList;
  // Read and written here, owned by the items, the cycle mode and the tutorials.
  bool greenSkill = false, itemIncentiveFlg = false, guidedFlg = false, addRunning = false;
  int cycleAddLine = 0;
  int itemOriginalShootType = 0;
  engine::Ref<engine::GameObject> otherColorChange1, otherColorChange2;

  void InjectionButton();
  void TapReset();
  void TapCheck();
  void ShootLineGenerate();
  void ShootLineCheck();
  void ShootLineCheckSub(std::vector<engine::Ref<ShootLine>>& list,
                         const std::vector<engine::Ref<ShootLine>>* list2, bool check);
  // Closing step of FrameCheck: the laser and its sound.
  void LaserCheck();
  int laserShown = -1;  // what LaserCheck last set the laser to: 1 shown, 0 hidden, -1 not yet
  Vector2Int GetNearXY(engine::Vector3 hit, int xT, int yT);
  bool YosokuDistanceChack() const;
  // The launch of a firing release.
  void Shoot();
  void FrameCheck();
  void RayCastSet();
  void RayCastCheck();
  void RayCastDummy();
  void HitBubble(int x, int y, bool penetrate);
  void HitBubbleYosoku(bool penetrate);
  void HitTop(int n);
  void RotateCheck();
  // Where the finger is on the board plane.
  engine::Vector3 BoardPointUnderFinger() const;
  // Centre of slot (x, y) in the cell holder's space (cycle rows counted from the added line).
  engine::Vector3 SlotLocalPosition(int x, int y) const;
  // The column of a row appended below the board whose slot is nearest to `at` across.
  int NearestColumnOfNewRow(engine::Vector3 at) const;
  // Turn resolution entry points (game_controller_turn.cpp, game_controller_match.cpp,
  // game_controller_gimmick_landing.cpp).
  void BubbleHitCall();
  void DeleteBubbleCheck(int x, int y, bool almighty);
  void GimmickCheckHitAfter(int x, int y);
  // ---- end of aiming, aim guide, flight and landing ----

  // ---- turn resolution, matching, falling, stage end, score and report ----
  // (game_controller_turn.cpp, game_controller_match.cpp, game_controller_end.cpp,
  // game_controller_score.cpp, game_controller_report.cpp; the gimmicks in
  // game_controller_gimmick_landing.cpp, game_controller_gimmick_turn_end.cpp and
  // game_controller_growth.cpp, the pops and falls in game_controller_effects.cpp; the
  // calls into the item and cat pieces go through game_controller_turn_hooks.cpp until
  // those pieces land)
  int xKeep = 0, yKeep = 0;
  int sameEraseCount = 0, sameDropCount = 0, nonGimmickCt = 0, comboCount = 0;
  bool hitBreakDropFlg = false;
  int clearDropCount = 0, clearColorCount = 0, clearRotateCount = 0, clearGrowthCount = 0;
  int generateFinishMoves = 0, restFinishMoves = 0;
  bool plusBallFlg = false, plusOrContinueBallUsing = false;
  // Score, header and star gauge.
  int score = 0, scoreAdd = 0;
  float starGauge = 0, starGaugeNow = 0;
  bool star2Got = false, star3Got = false, starGetAlphaEffect2 = false, starGetAlphaEffect3 = false;
  int clearScoreNow = 0;
  float clearScoreTimer = 0;
  bool resultSeCalled = false;
  // Stage end.
  float finishBubbleDropTimer = 0;
  bool betweenDialogShown = false;
  int finishFrameCount = 0;
  std::vector<engine::Ref<FinishBubble>> finishBubbleList;
  bool catClearPlayed = false;
  int eraseReliefTextCount = 0;
  bool resultClear = false;
  bool lastStageShown = false;
  // Leaving the scene.
  bool retryFlg = false, gameStartFlg = false;
  int sendRetry = 0;
  // Falling copies, popped by the drop effects.
  std::vector<engine::Ref<Bubble>> dropBubbleList;
  // Outside the cycle mode a falling copy is a light picture taken from a pool made when
  // the board is built (no physics body: nothing catches it), moved by the drop effects
  // along its own fall; dropVelocity runs beside dropBubbleList for those.
  std::vector<engine::Ref<Bubble>> fallPool;
  std::vector<engine::Vector3> dropVelocity;
  // Makes the pool up to `count` copies (at set-up, never while a turn resolves).
  void FallPoolFill(int count);
  // The "100" popups of pops and falls come from a pool too: a big fall shows hundreds at
  // once, and making each as a new object is most of what such a frame costs. Used in turn
  // (they all live equally long, so the next in turn is the oldest); grows when all show.
  std::vector<engine::Ref<engine::GameObject>> pointPopupPool;
  size_t pointPopupNext = 0;
  void PointPopupFill(int count);
  // A "100" popup at `at`, its animation started afresh.
  engine::GameObject* PointPopup(engine::Vector3 at);
  float eraseCoolTimer = 0;
  // Scene objects.
  engine::Ref<engine::Transform> noneMoveObjectParent;
  engine::Ref<engine::GameObject> comboObject;
  engine::Ref<engine::Text> comboText, scoreText, finishMovesText;
  // The label and rolled score ScoreCount last wrote.
  const engine::Text* scoreLabel = nullptr;
  int scoreShown = 0;
  engine::Ref<engine::GameObject> bombHitEffect, infectionAppearEffect, rotateClearEffect, finishWallEffect;
  std::vector<engine::Ref<engine::GameObject>> clearDropEraseList, clearDropEffectList;  // by size code - 1
  engine::Ref<engine::GameObject> pointObject100, pointObject500;
  engine::Ref<FinishBubble> finishBubble, finishEffect;
  engine::Ref<engine::Text> clearScoreText, clearBestScoreText, clearStageNumberText;
  engine::Ref<engine::GameObject> clearStar1, clearStar2, clearStar3, resultNextButton, tutorialNextGuide;
  engine::Ref<engine::GameObject> finalStageDialog;
  engine::Ref<engine::GameObject> gameOverConditionImage;
  engine::Ref<engine::Text> gameOverConditionText, gameOverConditionNumText, gameOverStageNumberText;
  engine::Ref<engine::Image> starGaugeImage, starGauge2Image, starGauge3Image;
  engine::Ref<engine::GameObject> starGaugeStar2, starGaugeStar1Get, starGaugeStar2Get, starGaugeStar3Get;
  engine::Ref<engine::GameObject> starGaugeMaxEffect;
  engine::Ref<StarGetAnimation> starGetAnim;
  engine::Ref<engine::GameObject> noLifeDialog, noTicketDialog;
  engine::Ref<engine::GameObject> illustHeartAnimUse, illustHeartAnimUsePause, illustTicketAnimUse,
      illustTicketAnimUsePause;
  engine::Ref<engine::GameObject> shooterHolder;

  // A score as "#,0": digits in groups of three with commas.
  static std::string ScoreText(int value);
  void LogoEffectOn(LogoEffectName name);
  // Takes a cell off the board; its object stays as the slot's placeholder until its pop.
  void EraseCell(Bubble& b, int x, int y);
  // A physical copy of the cell that drops out of the board.
  Bubble* MakeFallingCopy(Bubble& cell);
  void DropTargetFall(Bubble& cell);
  void DropTargetPopup(Bubble& cell);
  // Hides the cell and marks its slot empty for good (no later reveal).
  void EmptySlot(Bubble& cell);
  // Matching and blasts.
  bool DeleteRangeCheck(int xO, int yO, int x, int y, int xMaxS, bool almighty);
  bool DeleteRangeCheck2(int x, int y, int xMaxS);
  // Falling.
  void NewDropBubbleSet();
  void NewDropBubbleCheck(int x, int y);
  bool NewDropRangeCheck(int x, int y, int xMaxS);
  // Stage end.
  void ClearDropCheck();
  void EndSequenceCheck();
  void FinishEffectGenerate();
  void FinishEffectCheck();
  void Clear();
  void GameOver();
  void LastStageCheck();
  // The failure result after a refused continue offer.
  void GameOverDialogSet();
  // Score and stars.
  void ScoreCount();
  void StarGaugeSetFirst();
  void StarGaugeCheck();
  void ClearScoreCount();
  int StarCount() const;
  // Report and leaving.
  void SendServer(int miss);
  void NextButton();
  void StageButton();
  void RetryButton();
  void CycleRetryButton();
  void CycleRetrySubButton();
  void SceneChangeCheck();
  // The world (from 1) of StageNumber and the stage's place in it.
  static int WorldNumber();
  static int SubNumber();

  // The gimmicks' calls from the turn, by group; each does nothing until its gimmicks land.
  // Landing-triggered (game_controller_gimmick_landing.cpp; GimmickCheckHitAfter above).
  void GimmickCheckHitNew(int x, int y);
  void GimmickCheckDeleteNow(int x, int y, int colour);
  void RoundBreakCheck(int x, int y);
  void BreakSideAllCheck(int x, int y);
  // Queues the erase record of cell (x, y).
  void QueueErase(Bubble& b, int x, int y);
  // What the player sees of a gimmick's change to cell (x, y): its look, effect and sound.
  void GimmickShow(GimmickEvent e, Bubble& b, int x, int y);
  // Turn-end (game_controller_gimmick_turn_end.cpp).
  void InfectionCheckDelete(int x, int y);
  void GimmickCheckAllAfter(int x, int y);
  // Plays a self-changing cell's change to its present colour from the one its resting
  // effect still shows.
  void ChangeColorMyselfEffectSet(Bubble& b);
  void TurnEndGimmickAdd(engine::GameObject* obj);
  // Shows the infected landed cells again once their appear effect has played; every frame.
  void TurnEndGimmickCheck();
  // Moves the cell objects of six slots one place round (right: slot i to slot i + 1).
  void TurnRing(const std::array<BoardSlot, 6>& ring, bool right);
  std::vector<engine::Ref<engine::GameObject>> turnGimmickEffectOriginalList;
  std::vector<engine::Ref<engine::GameObject>> turnGimmickEffectEffectList;
  // Growth rings and the rotating centre (game_controller_growth.cpp).
  void ClearGrowthNext();
  bool ClearRotateCheckSub(const Bubble& b) const;
  // The cells the growth marked, in order; cleared entries stay as empty ones.
  std::vector<engine::Ref<Bubble>> clearGrowthNextBubbleList;
  engine::Ref<engine::GameObject> growthObject, growthEraseObject;
  void ClearGrowthMark(int i);
  void AddGrowthMark(Bubble& b, int target);
  // A new hidden cell of `colour` in empty slot (x, y), in place of its placeholder.
  void MakeHiddenCell(int x, int y, int colour);
  // Whether the target in slot (x, y) stands low enough on the screen to grow.
  bool GrowthTargetBelowMark(int x, int y) const;
  // The pops and falls played out frame by frame, and the camera shake
  // (game_controller_effects.cpp).
  void EraseEffectCheck();
  void DropEffectCheck();
  engine::Ref<ShakeCamera> shakeCamera;
  // The burst template of a popped record's kind and carried colour.
  engine::GameObject* PopEffectTemplate(int kind, int subColour) const;
  // Calls into pieces that come later (items, cat reactions, wobble, idle hint, camera
  // shake); each does nothing until its piece replaces it (game_controller_turn_hooks.cpp).
  void GreenSkill(int x, int y);
  void ItemButtonReflesh();
  void AnimationSet(int x, int y);
  void HitMove(int x, int y);
  void GuideReset();
  // Shakes the camera by preset `type` (game_controller_effects.cpp).
  void ShakeCameraSet(int type);
  // ---- end of turn resolution, matching, falling, stage end, score and report ----

  // ---- cycle mode (game_controller_cycle.cpp) ----
  // One row of the cycle result: the kind's display position, its count and its reveal
  // delay (the rows made before it).
  struct CycleResultRow {
    int position = 0;
    int count = 0;
    int delay = 0;
    bool operator==(const CycleResultRow&) const = default;
  };
  bool cycleHighScore = false;
  bool CycleHighScore() const { return cycleHighScore; }
  bool cycleRewardsCredited = false;
  std::vector<CycleResultRow> cycleResultRows;
  engine::Ref<engine::GameObject> cycleEndDialog, cycleEndNothingItemParent;
  engine::Ref<engine::Text> cycleBestScore, cycleScore;
  // The ranking's reload (sends the stored best, then reloads the list); bound by the
  // ranking's owner, unset while there is none.
  std::function<void()> reloadRanking;
  // Ends a cycle play after the refused continue offer.
  void CycleEnd();
  void PrintCycleHeader();
  // Counts one reward of pot `num`'s stored kind for this play.
  void CycleItemAdd(int num);
  void CycleItemScoreAdd();
  // The rising board.
  float cycleAddTime = 12, cycleAddTimer = 0;
  int cycleContinueLine = 0;
  float cycleAddBubbleShafulTimer = 0, shafulCount = 0;
  engine::Vector3 cycleAddBubbleParentPosition{};
  bool isShaful = false, skipShaful = false;
  CycleBoard::GimmickSteps gimmickSteps;
  static constexpr int pinchLineNum = 3;
  // The end line's height is this object's world height.
  engine::Ref<engine::Transform> underLine;
  engine::Ref<engine::GameObject> pinchObj, allDeleteImage;
  engine::Ref<engine::Animator> pinchEffect;
  // Objects shown only in the cycle mode, or only outside it.
  std::vector<engine::Ref<engine::GameObject>> CycleGameObjOn, CycleGameObjOff;
  // The five pots under the cycle board.
  std::vector<engine::Ref<PotManager>> pots;
  // The first cycle play's shower: its introduction and the falling templates, one per pot.
  engine::Ref<engine::GameObject> cycleFirstDialog;
  engine::Ref<engine::Transform> cycleFirstBubbleParent;
  std::vector<engine::Ref<Bubble>> cycleFirstBubbleOriginals;
  // Readies the pots for the first cycle play and shows its introduction.
  void CycleGameFirstServiceChack();
  // Starts the shower that fills the pots on the first cycle play.
  void CycleFirstBubbleCreate();
  void InitializeCycle();
  // The cycle part of the frame: header, timer, add, all-clear and end line.
  void CycleStep();
  void CycleBubbleAllDeleteChack();
  void CycleAddBubble();
  void CycleAddBubbleMove();
  // Two new rows on top of the board, renumbering every cell.
  void CycleAddRows();
  void LineOverChack();
  // Moves the board towards the height its added and owed rows give.
  void CycleBoardDescent();
  // A continue's raise: the board goes back up `cycleContinueSubLine` rows, owed back by
  // the next adds, and the timer restarts from its first interval with the next shot.
  void CycleContinueRaise();
  // Adds this play's rewards to the save once, whichever way the play is left.
  void CreditCycleRewards();
  // The same on a way out of the scene, stored at once.
  void LeaveCycleWithRewards();
  engine::Routine CycleFirstShower();
  // ---- end of cycle mode ----
  // ---- items, continue, plus ball and boost retry ----
  // (game_controller_items.cpp, game_controller_continue.cpp; the scene's parts in
  // game_scene_items.cpp)
  static constexpr int ItemPenetrationPrice = 15;
  static constexpr int ItemAlmightyPrice = 15;
  static constexpr int ItemColorChangePrice = 25;
  static constexpr int PlusBallPrice = 9;
  static constexpr int ContinuePrice = 10;   // the first continue of a play
  static constexpr int ContinuePrice2 = 10;  // every later one
  int penetarationReleaseLevel = 12;
  int almightyReleaseLevel = 8;
  int colorChangeReleaseLevel = 15;
  // The texts of one item's button and buy dialog; index 0 penetration, 1 almighty,
  // 2 colour change. The price text's parent is the holder shown while none is owned.
  struct ItemTexts {
    engine::Ref<engine::Text> haveText, priceText, dialogPriceText, lockText;
  };
  std::array<ItemTexts, 3> itemTexts{};
  // What ItemButtonReflesh last showed: the three counts, then the three unlock stages.
  std::array<int, 6> itemButtonsInputs{};
  bool itemButtonsShown = false;
  std::uint64_t itemButtonsStore = 0;  // engine::Prefs::Changes() when the counts were read
  engine::Ref<ItemButtonAnim> itemPenetrationBtAnim, itemAlmightyNumBtAnim, itemColorChangeBtAnim;
  engine::Ref<engine::GameObject> penetarationLockObject, almightyLockObject, colorChangeLockObject;
  engine::Ref<engine::GameObject> releasePeParent, releaseAlParent, releaseCCParent;
  engine::SpritePtr itemPenetrationSprite, itemAlmightySprite;
  engine::Ref<engine::GameObject> shopDialog;
  engine::Ref<engine::GameObject> itemEffectPenetration, itemEffectAlmighty;
  engine::Ref<engine::GameObject> itemIconColorChange, itemColorChangeText1, itemColorChangeText2,
      itemIconColorYesButtonGuard;
  engine::Ref<engine::Image> itemColorChangeImage1, itemColorChangeImage2;
  engine::Ref<engine::GameObject> itemEffectRipple, itemColorChangeEffect, clearGrayObject, clearBreakRoundObject;
  std::vector<engine::Ref<engine::GameObject>> itemEffectRippleList, grayObjectList;
  // The pictures of gimmick looks greyed by the open pick, with the colours they get back.
  std::vector<std::pair<engine::Ref<engine::SpriteRenderer>, engine::Color>> itemGreyedLooks;
  int itemColorChangeX = 0, itemColorChangeY = 0;
  engine::Ref<engine::Text> plusBallPriceText, continuePriceText;
  engine::Ref<engine::GameObject> plusBallDialog;
  engine::Ref<BoostRetry> boostRetryClear, boostRetryGameOver;
  bool boostGameOver = false;

  void ItemReleaseCheck();
  void ItemEffectCheck();
  void ItemUsePenetrateButton();
  void ItemUseAlmightyButton();
  void ItemUseColorChangeButton();
  void ItemColorChangeSetButton(int x, int y);
  void ItemColorChangeYesButton();
  void ItemColorChangeNoButton();
  void ItemBuyPenetrate();
  void ItemBuyAlmighty();
  void ItemBuyColorChange();
  void RotateStageChangeColor(int insert);
  // A press on a board cell while the colour-change pick is open picks that cell.
  void ItemColorChangeTapCheck();
  // The free almighty ball of a continue or a plus ball: the loaded shot is marked (an
  // almighty it already carries stays), the ball is free, and the buttons wait for the shot.
  void FreeAlmightyBall();
  void Continue();
  void ContinueYesButton();
  void ContinueNoButton();
  void PlusBallDialogOpenButton();
  void PlusBallYesButton();
  void BoostRetryResultJudge(bool isGameOver, bool isStarRest);
  void BoostRetryButton();
  void BoostRetryConfirm();
  void BoostRetryInitialize();
  // ---- end of items, continue, plus ball and boost retry ----

 private:
  void InitializePlay();
  void Step(const char* name);
  void ParticleCheck();
  void ShootColorEffectCheck();
  int shootGlowShown = -1;  // the colour whose glow ShootColorEffectCheck last showed (0 none)
  bool BackKeyAllowed() const;
  void TogglePauseDialog();
  static bool Shown(const engine::Ref<engine::GameObject>& go);
  static void Show(const engine::Ref<engine::GameObject>& go, bool on);
  engine::SpritePtr SpriteAt(const std::vector<engine::SpritePtr>& list, int index) const;
  engine::GameObject* ObjectAt(const std::vector<engine::Ref<engine::GameObject>>& list, int index) const;
  void BuildCell(const CellSpec& spec, Bubble& cell);
  void ReliefEffectSet(Bubble& b);
  void ShowQueuedShots(bool on);

  BoardLayout layout_;
  // FrameCheck's bubbles, gathered so their memory is asked for ahead of the check.
  std::vector<Bubble*> warm_cells_;
  void WarmCells();
  // Lets FrameCheck pass over the cells only when something they show by has changed.
  BoardWatch cellPassWatch_;
};
