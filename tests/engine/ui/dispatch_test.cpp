/*
 * Checks which object receives a scripted pointer event, and what buttons, groups, masks and
 * scroll lists make of it. Each test builds a small tree under the fixture's canvas, sends input
 * through the app, steps frames so that it is handled, then compares the recorded button names or
 * the state of the objects. Positions are canvas coordinates from the centre, which At turns into
 * screen points. Overlapping rectangles are chosen so that a wrong target shows up as a wrong or
 * extra name.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

namespace {

using namespace engine;

// Screen point (bottom-left origin) of a canvas point (centre origin); the null screen is
// the 720x1280 reference itself.
Vector2 At(float x, float y) { return {360 + x, 640 + y}; }

// The app is a member, so it is already running when SetUp creates the canvas. The clicks vector
// collects button names in the order their handlers ran.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* c = GameObject::Create("Canvas");
    canvas = c->AddComponent<Canvas>();
  }
  Button* MakeButton(const std::string& name, Transform& parent, Vector2 pos, Vector2 size,
                     std::vector<std::string>* log) {
    GameObject* go = GameObject::Create(name, &parent);
    RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    // The name is copied into the handler but log is a bare pointer, so the vector must live as
    // long as the button can be clicked.
    b->onClick.push_back([log, name] { log->push_back(name); });
    return b;
  }
  Image* MakePanel(const std::string& name, Transform& parent, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, &parent);
    RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
    return go->AddComponent<Image>();
  }
  void Click(Vector2 p) {
    app.input().Click(p);
    // Input takes effect only as frames run; stepping here lets callers check the result straight
    // after Click.
    app.run.Step(3);
  }
  uitest::UiApp app;
  Canvas* canvas = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(Dispatch, TopmostTargetWinsBySiblingOrderAndCanvasOrder) {
  MakeButton("under", canvas->transform(), {0, 0}, {200, 200}, &clicks);
  // Covers x -50 to 150 while "under" covers -100 to 100, so x -80 hits one button and x 20 hits
  // both.
  MakeButton("over", canvas->transform(), {50, 0}, {200, 200}, &clicks);
  Click(At(-80, 0));  // only "under" is there
  Click(At(20, 0));   // both: the later sibling is on top
  EXPECT_EQ(clicks, (std::vector<std::string>{"under", "over"}));

  // A canvas with a higher sorting order is above, whatever the creation order.
  GameObject* c2 = GameObject::Create("Top Canvas");
  auto* top = c2->AddComponent<Canvas>();
  top->sortingOrder(5);
  MakeButton("top", top->transform(), {0, 0}, {100, 100}, &clicks);
  canvas->sortingOrder(1);
  Click(At(20, 0));
  EXPECT_EQ(clicks.back(), "top");
  // Now below the first canvas, whose order is 1, although this one was created later.
  top->sortingOrder(0);
  Click(At(20, 0));
  EXPECT_EQ(clicks.back(), "over");
}

TEST_F(Dispatch, BlockingGroupStopsThePointerAndAPassingGroupLetsItThrough) {
  MakeButton("button", canvas->transform(), {0, 0}, {200, 200}, &clicks);
  Image* cover = MakePanel("cover", canvas->transform(), {0, 0}, {400, 400});
  // The cover is the later sibling and has no click handler, yet it still takes the press while
  // its group blocks raycasts.
  auto* group = cover->gameObject().AddComponent<CanvasGroup>();
  Click(At(0, 0));
  EXPECT_TRUE(clicks.empty()) << "the cover takes the press";
  group->blocksRaycasts(false);
  Click(At(0, 0));
  EXPECT_EQ(clicks, (std::vector<std::string>{"button"}));
  // Swaps the two switches: the group blocks again, but its image is no target, so there is
  // nothing left to block with.
  cover->raycastTarget(false);
  group->blocksRaycasts(true);
  Click(At(0, 0));
  EXPECT_EQ(clicks.size(), 2u) << "a cover that is no target lets the press through";
}

TEST_F(Dispatch, NonInteractableButtonsIgnoreClicksAndDoNotPassThem) {
  Button* below = MakeButton("below", canvas->transform(), {0, 0}, {300, 300}, &clicks);
  Button* b = MakeButton("off", canvas->transform(), {0, 0}, {200, 200}, &clicks);
  b->interactable(false);
  // Both buttons lie under this point. An empty list shows that the disabled one neither reacts
  // nor hands the click to the one below.
  Click(At(0, 0));
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(b->IsPressed());
  // A group that forbids interaction disables every button under it.
  b->interactable(true);
  auto* g = canvas->gameObject().AddComponent<CanvasGroup>();
  g->interactable(false);
  Click(At(0, 0));
  // Outside the 200-unit button, whose edge is at 100, but inside the 300-unit one, whose edge is
  // at 150, so the lower button is tried as well.
  Click(At(120, 120));
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(below->IsInteractable());
  g->interactable(true);
  Click(At(0, 0));
  EXPECT_EQ(clicks, (std::vector<std::string>{"off"}));
}

// A button keeps what it found above it (the groups on its way up) between frames; a group
// added or removed up there, or the button moved to another place, counts at once, and its
// look follows in the next frame.
TEST_F(Dispatch, GroupsAboveCountAsTheTreeAboveChanges) {
  Image* locked = MakePanel("locked", canvas->transform(), {0, 0}, {400, 400});
  Image* open = MakePanel("open", canvas->transform(), {0, 0}, {400, 400});
  // Puts a plain level between the button and the locked panel, so the change happens to a
  // grandparent and not to the direct parent.
  Image* middle = MakePanel("middle", locked->transform(), {0, 0}, {300, 300});
  Button* b = MakeButton("b", middle->transform(), {0, 0}, {200, 200}, &clicks);
  EXPECT_TRUE(b->IsInteractable());
  auto* group = locked->gameObject().AddComponent<CanvasGroup>();
  group->interactable(false);
  EXPECT_FALSE(b->IsInteractable()) << "a group added two levels up";
  // IsInteractable answers at once, but the tint is only brought up to date by a frame.
  app.run.Step();
  EXPECT_EQ(b->targetGraphic()->tint(), b->colors.disabledColor);
  b->transform().SetParent(&open->transform());
  EXPECT_TRUE(b->IsInteractable()) << "moved from under it";
  b->transform().SetParent(&middle->transform());
  EXPECT_FALSE(b->IsInteractable()) << "moved back";
  DestroyImmediate(group);
  EXPECT_TRUE(b->IsInteractable()) << "the group is gone";
  app.run.Step();
  EXPECT_EQ(b->targetGraphic()->tint(), b->colors.normalColor);
  // Between two places alike but for their group's switch.
  Image* shut = MakePanel("shut", canvas->transform(), {0, 0}, {400, 400});
  Image* ajar = MakePanel("ajar", canvas->transform(), {0, 0}, {400, 400});
  // Both parents carry a group, so the button can't tell them apart by whether a group exists,
  // only by its setting.
  shut->gameObject().AddComponent<CanvasGroup>()->interactable(false);
  ajar->gameObject().AddComponent<CanvasGroup>()->interactable(true);
  b->transform().SetParent(&ajar->transform());
  EXPECT_TRUE(b->IsInteractable());
  b->transform().SetParent(&shut->transform());
  EXPECT_FALSE(b->IsInteractable()) << "under the shut one";
  // The panel above middle lost its group earlier, so the button is interactable here before the
  // canvas itself is moved.
  b->transform().SetParent(&middle->transform());
  // The tree grows and shrinks above the canvas.
  GameObject* top = GameObject::Create("top");
  top->AddComponent<CanvasGroup>()->interactable(false);
  canvas->transform().SetParent(&top->transform());
  EXPECT_FALSE(b->IsInteractable()) << "a locked object above the root";
  canvas->transform().SetParent(nullptr);
  EXPECT_TRUE(b->IsInteractable()) << "the root again";
  // A new object in the place of one that went (the button with it), locked this time.
  DestroyImmediate(&middle->gameObject());
  Image* again = MakePanel("again", locked->transform(), {0, 0}, {300, 300});
  again->gameObject().AddComponent<CanvasGroup>()->interactable(false);
  // The old button went with middle, so b must not be used from here on.
  Button* inner = MakeButton("inner", again->transform(), {0, 0}, {200, 200}, &clicks);
  EXPECT_FALSE(inner->IsInteractable());
}

TEST_F(Dispatch, ReleaseOutsideTheButtonIsNoClickAndPressTintsUntilRelease) {
  Button* b = MakeButton("b", canvas->transform(), {0, 0}, {200, 100}, &clicks);
  app.input().Press(At(0, 0));
  app.run.Step();
  EXPECT_TRUE(b->IsPressed());
  EXPECT_EQ(b->targetGraphic()->tint(), b->colors.pressedColor);
  // The button reaches only to y 50, so the pointer is well outside when it is released. Stepping
  // after each event gives press, move and release a frame of their own.
  app.input().Move(At(0, 300));
  app.run.Step();
  app.input().Release(At(0, 300));
  app.run.Step();
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(b->targetGraphic()->tint(), b->colors.normalColor);
}

TEST_F(Dispatch, MaskClipsHitsToItsRectangle) {
  Image* viewport = MakePanel("viewport", canvas->transform(), {0, 0}, {200, 200});
  viewport->gameObject().AddComponent<Mask>();
  // The button spans y 50 to 250 and the mask ends at 100, so only the strip from 50 to 100 can be
  // hit.
  MakeButton("inside", viewport->transform(), {0, 150}, {100, 200}, &clicks);
  Click(At(0, 180));  // on the button, but outside the mask
  EXPECT_TRUE(clicks.empty());
  Click(At(0, 80));
  EXPECT_EQ(clicks, (std::vector<std::string>{"inside"}));
}

TEST_F(Dispatch, DraggingAScrollListScrollsItAndCancelsTheClick) {
  Image* viewport = MakePanel("viewport", canvas->transform(), {0, 0}, {300, 400});
  viewport->gameObject().AddComponent<Mask>();
  auto* scroll = viewport->gameObject().AddComponent<ScrollRect>();
  // Without inertia the content stays where the drag left it, so its position can be compared
  // exactly.
  scroll->inertia = false;
  GameObject* content = GameObject::Create("content", &viewport->transform());
  auto* crt = RectTransform::Of(*content);
  // Stretched across the viewport's width and hung from its top edge: 1000 units of height in a
  // 400-unit viewport leave 600 to scroll.
  crt->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, 1000}, {0, 0});
  scroll->content(crt);
  MakeButton("row", content->transform(), {0, -100}, {300, 100}, &clicks);
  float y0 = content->transform().localPosition().y;
  app.input().Press(At(0, 100));
  app.run.Step();
  // Five moves of 30 carry the pointer from y 100 to 250, past the viewport's edge at 200, and the
  // drag still counts in full.
  for (int i = 1; i <= 5; ++i) {
    app.input().Move(At(0, 100 + i * 30));
    app.run.Step();
  }
  app.input().Release(At(0, 250));
  app.run.Step();
  EXPECT_TRUE(clicks.empty()) << "a drag is not a click";
  EXPECT_NEAR(content->transform().localPosition().y - y0, 150, 0.01);
  // Scrolling stops at the end of the content (600 units of overflow).
  for (int i = 0; i < 4; ++i) {
    app.input().Press(At(0, -150));
    app.run.Step();
    app.input().Move(At(0, 190));
    app.run.Step();
    app.input().Release(At(0, 190));
    app.run.Step();
  }
  EXPECT_NEAR(content->transform().localPosition().y - y0, 600, 0.01);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
}

}  // namespace

namespace {

TEST_F(Dispatch, AFailingClickHandlerIsLoggedAndTheOthersStillRun) {
  Button* b = MakeButton("b", canvas->transform(), {0, 0}, {200, 200}, &clicks);
  // Both faults go in front of the recording handler, so "b" is logged only if the calls carry on
  // after each throw. The second throws an int, which is no std::exception and has no message,
  // hence the "unknown exception" text.
  b->onClick.insert(b->onClick.begin(), [] { throw std::runtime_error("click fault"); });
  b->onClick.insert(b->onClick.begin() + 1, [] { throw 7; });
  // Must exist before the click to catch what the handlers cause to be logged.
  engine::LogCapture log;
  Click(At(0, 0));
  EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "click fault"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unknown exception"));
}

}  // namespace
