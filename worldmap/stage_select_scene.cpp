#include "worldmap/stage_select_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/scene_building.h"
#include "worldmap/deco_anim_manager.h"
#include "worldmap/diamond_exchange_manager.h"
#include "worldmap/diamond_text_set.h"
#include "worldmap/life_manager.h"
#include "worldmap/life_set.h"
#include "worldmap/stage_block.h"
#include "worldmap/stage_select_manager.h"
#include "worldmap/normal_stage_dialog.h"
#include "worldmap/purchase_shop_manager.h"
#include "worldmap/ticket_manager.h"
#include "worldmap/ticket_set.h"

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

engine::Ref<StageSelectManager> g_manager;

constexpr Color kInk = Color::FromRGB(0x6b3410);
constexpr Color kSky = Color::FromRGB(0xbfe8f7);

// Grid step of the diamond: a column steps right and down, a row left and down, so the
// first row is the far edge and nearer blocks cover the ones behind them.
constexpr Vector2 kOffset{0.5f, -0.36f};
// The ground picture's top face centre sits on the block's origin.
constexpr float kGroundDrop = -0.15f;

engine::SpritePtr MapArt(const std::string& name) { return engine::Sprite::Load("map/" + name); }

GameObject* Make(const std::string& name, Transform* parent, Vector3 local = {}) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().localPosition(local);
  return go;
}

engine::SpriteRenderer* SpriteObj(const std::string& name, Transform* parent, engine::SpritePtr art, Vector3 local,
                                  int order = 0) {
  GameObject* go = Make(name, parent, local);
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->sprite(std::move(art));
  sr->sortingOrder(order);
  return sr;
}

constexpr SceneBuilding::TextOutline kLabelOutline{Color::FromRGB(0x5a2a0a), 3};

// A decoration template: the manager on the object, the animator on a child that scales
// about the block's face, the picture above that.
GameObject* Decoration(const std::string& name, const std::string& art, float lift,
                       const std::shared_ptr<const engine::AnimatorController>& open,
                       const std::shared_ptr<const engine::AnimatorController>& normal) {
  GameObject* root = Make(name, nullptr);
  GameObject* pivot = Make("Anim", &root->transform());
  SpriteObj("Picture", &pivot->transform(), MapArt(art), {0, lift, 0});
  auto* anim = pivot->AddComponent<engine::Animator>();
  auto* deco = root->AddComponent<DecoAnimManager>();
  deco->animator = anim;
  deco->open = open;
  deco->normal = normal;
  deco->delayOpenTime = 1;
  root->SetActive(false);
  return root;
}

}  // namespace

StageSelectManager* StageSelectSceneManager() { return g_manager.get(); }

void BuildStageSelectScene() {
  engine::App::AwakeBatch batch;

  // --- camera and the ground under the map ---
  // A little below the grid's centre, so the map sits between the header and the sheet, and
  // a little left, where the taller worlds reach further.
  GameObject* camObj = Make("Main Camera", nullptr, {-0.25f, -1.0f, -10});
  camObj->tag("MainCamera");
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->orthographicSize(6.4f);
  cam->backgroundColor(kSky);
  {
    engine::SpriteRenderer* backdrop = SpriteObj("MapBackdrop", nullptr, MapArt("backdrop"), {0, 0, 40}, -100);
    backdrop->transform().localScale({1.6f, 1.6f, 1});
  }

  GameObject* managerObj = Make("StageSelectManager", nullptr);
  auto* ssm = managerObj->AddComponent<StageSelectManager>();
  // The recovery of lives and tickets runs while the map is open.
  managerObj->AddComponent<LifeManager>();
  managerObj->AddComponent<TicketManager>();
  g_manager = ssm;
  ssm->mainCamera = cam;
  ssm->offset = kOffset;
  ssm->defaultX = 7.5f;
  ssm->defaultCamSize = 8.0f;
  ssm->flickMax = {3.4f, 2.4f};
  ssm->flickMin = {-3.4f, -2.4f};

  // --- blocks: parent, template with its ground pictures, decorations, the trail ---
  GameObject* blockParent = Make("BlockParent", nullptr);
  ssm->blockParent = blockParent;
  {
    GameObject* blockObj = Make("StageBlock", &blockParent->transform());
    auto* block = blockObj->AddComponent<StageBlock>();
    engine::SpriteRenderer* ground = SpriteObj("Ground", &blockObj->transform(), MapArt("block_1_0"), {0, kGroundDrop, 0});
    block->spriteRenderer = ground;
    // Foam round the block at the water line; the blocks' own ground covers its middle.
    SpriteObj("Shore", &blockObj->transform(), MapArt("shore"), {0, kGroundDrop - 0.12f, 0}, -50);
    {
      GameObject* numberObj = Make("Number", &blockObj->transform(), {0, -0.04f, 0});
      auto* number = numberObj->AddComponent<engine::TextMesh>();
      number->fontSize(40);
      number->characterSize(0.055f);
      number->color(Color::white());
      number->outlineWidth(0.025f);
      number->outlineColor(Color::FromRGB(0x5a2a0a));
      block->numberText = number;
    }
    for (int kind = 1; kind <= 2; ++kind) {
      for (int level = 0; level < StageBlock::pattern; ++level) {
        block->spritesData.push_back(MapArt("block_" + std::to_string(kind) + "_" + std::to_string(level)));
      }
    }
    const auto open = engine::AnimatorController::Load("Animation/MapDecoOpenAnimation");
    const auto normal = engine::AnimatorController::Load("Animation/MapDecoIdleAnimation");
    GameObject* holder = Make("DecorationTemplates", nullptr);
    GameObject* tree = Decoration("DecoTree", "deco_1", 0.44f, open, normal);
    GameObject* tower = Decoration("DecoTower", "deco_2", 0.56f, open, normal);
    tree->transform().SetParent(&holder->transform());
    tower->transform().SetParent(&holder->transform());
    holder->SetActive(false);
    block->decorationData = {tree, tower};
    ssm->blockOrigin = block;

    engine::SpriteRenderer* step = SpriteObj("PathStep", &blockParent->transform(), MapArt("path_step"), {});
    ssm->pathOrigin = step;
    ssm->pathDoneSprite = MapArt("path_step_done");
  }

  // --- the canvas: touch area, header, counters, sheet ---
  GameObject* canvasObj = GameObject::Create("Canvas");
  engine::RectTransform::Of(*canvasObj);
  canvasObj->AddComponent<engine::Canvas>();
  Transform* rt = &canvasObj->transform();

  {
    GameObject* area = SceneBuilding::UiStretched("StageSelectControlArea", rt);
    auto* img = area->AddComponent<engine::Image>();
    img->color(Color(1, 1, 1, 0));
    img->raycastTarget(true);
    area->AddComponent<StageSelectControlArea>()->ssm = ssm;
  }

  LifeSet* lifeSet = nullptr;
  TicketSet* ticketSet = nullptr;
  // The diamond counter's plus button opens the shop, which is built last to be drawn over.
  auto shopRef = std::make_shared<engine::Ref<engine::GameObject>>();
  {
    // The world's name on its ribbon, the counters below it at either side, the clear rate
    // between them, the diamonds under the tickets.
    GameObject* header = SceneBuilding::Ui("Header", rt, {720, 160}, {0, 560});
    Transform* h = &header->transform();
    SceneBuilding::UiImage("Bar", h, "map/header", {720, 176}, {0, 0});
    SceneBuilding::UiImage("Ribbon", h, "game/title_ribbon", {360, 84}, {0, 36}, true);
    ssm->worldNameText = SceneBuilding::UiText("WorldName", h, "", {320, 60}, {0, 42}, 36, Color::white(), kLabelOutline);
    SceneBuilding::UiImage("RateStar", h, "game/star_on", {46, 46}, {-34, -38});
    ssm->releseRateText = SceneBuilding::UiText("ReleseRate", h, "0%", {110, 44}, {26, -38}, 32, kInk);
    lifeSet = BuildLifeSet(*h, {-230, -36});
    ticketSet = BuildTicketSet(*h, {230, -36});
    BuildDiamondSet(*h, {230, -116}, [shopRef] {
      if (engine::GameObject* g = shopRef->get()) {
        g->transform().SetAsLastSibling();
        g->SetActive(true);
      }
    });
  }

  {
    // The stage sheet at the bottom, hidden until the map opens it, and its life-shortage
    // dialog. The map's own back key closes them, the later one first; the scene has no
    // back-key dispatcher, so neither registers a second handler for the same press.
    NormalStageDialog* sheet = BuildNormalStageDialog(*rt);
    ssm->normalStage = &sheet->gameObject();
    ssm->escapeTargetDialogList = {&sheet->gameObject(), sheet->lifeNotHaveDialog};
  }

  {
    // The diamond shop and the refills of lives and tickets, opened from the counters' plus
    // buttons; the shop is opened from a refill as well, so it is built first and drawn over.
    PurchaseShopManager* shop = BuildShopDialog(rt);
    DiamondExchangeManager* lives = BuildExchangeDialog(rt, DiamondExchangeManager::ExchangeType::Life, shop);
    DiamondExchangeManager* tickets = BuildExchangeDialog(rt, DiamondExchangeManager::ExchangeType::Ticket, shop);
    lifeSet->lifeBuyDialog = lives->dialog;
    ticketSet->ticketBuyDialog = tickets->dialog;
    *shopRef = &shop->gameObject();
    // The back key closes the shop first: it is opened over a refill as well.
    for (engine::GameObject* d : {lives->dialog.get(), lives->changeCheckDialog.get(), lives->resultDialog.get(),
                                  tickets->dialog.get(), tickets->changeCheckDialog.get(), tickets->resultDialog.get(),
                                  &shop->gameObject()}) {
      ssm->escapeTargetDialogList.emplace_back(d);
    }
  }
}
