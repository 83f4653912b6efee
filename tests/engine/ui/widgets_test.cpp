/*
 * Checks layout and widgets against numbers worked out by hand. The geometry tests call the layout
 * and fill code directly and read the result without running a frame. The input field and
 * drop-down tests queue scripted clicks and keys, step the runner, and only then look at text,
 * focus and raised events. Positions are measured from the centre of the 720x1280 canvas, and At
 * turns them into the pixels a click takes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace {

using namespace engine;

// The canvas centre is pixel (360, 640), so At(0, 300) is (360, 940).
Vector2 At(float x, float y) { return {360 + x, 640 + y}; }

// want_rect is measured from the child's own pivot; want_local is where that pivot lies from the
// parent's centre. Both hold for the 400x200 parent the test builds.
struct RectCase {
  const char* name;
  Vector2 amin, amax, pivot, size_delta, anchored;
  Rect want_rect;
  Vector3 want_local;
};

class RectLayout : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLayout, RectAndLocalPositionFollowAnchorsPivotAndSize) {
  uitest::UiApp app;
  GameObject* c = GameObject::Create("Canvas");
  c->AddComponent<Canvas>();
  GameObject* parent = GameObject::Create("Parent", &c->transform());
  RectTransform::Of(*parent)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0});
  GameObject* child = GameObject::Create("Child", &parent->transform());
  const RectCase& k = GetParam();
  auto* rt = RectTransform::Of(*child);
  rt->Set(k.amin, k.amax, k.pivot, k.size_delta, k.anchored);
  Rect r = rt->rect();
  EXPECT_NEAR(r.x, k.want_rect.x, 1e-3);
  EXPECT_NEAR(r.y, k.want_rect.y, 1e-3);
  EXPECT_NEAR(r.width, k.want_rect.width, 1e-3);
  EXPECT_NEAR(r.height, k.want_rect.height, 1e-3);
  Vector3 lp = child->transform().localPosition();
  EXPECT_NEAR(lp.x, k.want_local.x, 1e-3);
  EXPECT_NEAR(lp.y, k.want_local.y, 1e-3);
  EXPECT_NEAR(rt->anchoredPosition().x, k.anchored.x, 1e-3);
  EXPECT_NEAR(rt->anchoredPosition().y, k.anchored.y, 1e-3);
}

// In top_left_corner the anchor is the parent's corner (-200, 100), and the offset (5, -5) makes
// (-195, 95); the pivot is the child's own top left, so the rect hangs from y -40 to 0. With
// stretched anchors the size is a difference from the parent's: 400 - 20 = 380 and 200 - 40 = 160.
// bottom_strip mixes both: full width, 30 high, at -100 + 10 = -90.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        RectCase{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20},
                 {-50, -25, 100, 50}, {10, 20, 0}},
        RectCase{"top_left_corner", {0, 1}, {0, 1}, {0, 1}, {80, 40}, {5, -5},
                 {0, -40, 80, 40}, {-195, 95, 0}},
        RectCase{"stretch_with_insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0},
                 {-190, -80, 380, 160}, {0, 0, 0}},
        RectCase{"bottom_strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 10},
                 {-200, 0, 400, 30}, {0, -90, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectTransformStretch, InsetsLandOnTheParentEdges) {
  uitest::UiApp app;
  GameObject* c = GameObject::Create("Canvas");
  c->AddComponent<Canvas>();
  GameObject* child = GameObject::Create("Child", &c->transform());
  auto* rt = RectTransform::Of(*child);
  // An off-centre pivot, so the local position alone gives no edge. The width is 720 - 10 - 30 =
  // 680, the rect starts 0.2 * 680 = 136 left of the pivot, and the pivot lands at x -214; the sum
  // is -350, the left inset.
  rt->pivot({0.2f, 0.7f});
  // The order is left, bottom, right, top, as the four checks show.
  rt->Stretch(10, 20, 30, 40);
  Rect r = rt->rect();
  Vector3 lp = child->transform().localPosition();
  EXPECT_NEAR(lp.x + r.x, -360 + 10, 1e-3);
  EXPECT_NEAR(lp.x + r.x + r.width, 360 - 30, 1e-3);
  EXPECT_NEAR(lp.y + r.y, -640 + 20, 1e-3);
  EXPECT_NEAR(lp.y + r.y + r.height, 640 - 40, 1e-3);
}

// What origin means goes with the method: left or right for a horizontal fill, bottom or top for a
// vertical one.
struct FillCase {
  const char* name;
  Image::FillMethod method;
  int origin;
  float amount;
  Rect want;
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

// FilledRect is static and needs no app. On the 200x40 rect, right_25 keeps 50 of the width and
// starts at 100 - 50 = 50; top_half keeps 20 of the height from y 0; an amount of 3 counts as 1.
TEST_P(ImageFill, FilledPartStartsAtItsOrigin) {
  const FillCase& k = GetParam();
  Rect r = Image::FilledRect({-100, -20, 200, 40}, k.method, k.origin, k.amount);
  EXPECT_EQ(r, k.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFill,
    ::testing::Values(
        FillCase{"left_40", Image::FillMethod::Horizontal, Image::Left, 0.4f, {-100, -20, 80, 40}},
        FillCase{"right_25", Image::FillMethod::Horizontal, Image::Right, 0.25f, {50, -20, 50, 40}},
        FillCase{"bottom_half", Image::FillMethod::Vertical, Image::Bottom, 0.5f, {-100, -20, 200, 20}},
        FillCase{"top_half", Image::FillMethod::Vertical, Image::Top, 0.5f, {-100, 0, 200, 20}},
        FillCase{"over_one_is_full", Image::FillMethod::Horizontal, Image::Left, 3.0f, {-100, -20, 200, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fan is the rect's centre, then points from the start angle to the end angle. How many is
// left open, so only the centre and both ends are checked. An amount of zero gives no points at
// all, not a lone centre.
TEST(ImageRadial, FanStartsAtOriginAndSweepsClockwise) {
  Rect r{-50, -50, 100, 100};
  auto quarter = Image::RadialFan(r, Image::Origin360Top, 0.25f, true);
  ASSERT_GE(quarter.size(), 3u);
  EXPECT_EQ(quarter.front(), (Vector2{0, 0}));
  EXPECT_NEAR(quarter[1].x, 0, 1e-3);   // starts straight up
  EXPECT_NEAR(quarter[1].y, 50, 1e-3);
  EXPECT_NEAR(quarter.back().x, 50, 1e-3);  // a quarter clockwise: pointing right
  EXPECT_NEAR(quarter.back().y, 0, 1e-3);
  EXPECT_TRUE(Image::RadialFan(r, 0, 0.0f, true).empty());
}

TEST(GridLayout, FixedColumnsPlaceCellsRowByRowFromTheTopLeft) {
  uitest::UiApp app;
  GameObject* c = GameObject::Create("Canvas");
  c->AddComponent<Canvas>();
  GameObject* grid_go = GameObject::Create("Grid", &c->transform());
  RectTransform::Of(*grid_go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0});
  auto* grid = grid_go->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 20};
  grid->padding = {5, 0, 15, 0};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(GameObject::Create("cell", &grid_go->transform()));
  cells[1]->SetActive(false);  // inactive children take no cell
  // Called directly, so the cells are placed without a frame. With cell 1 left out, cell 2 takes
  // column 1 (x -35), cell 3 column 2 (x 75), and cell 4 wraps to the second row at 200 - 15 - 70
  // - 25 = 90.
  grid->Layout(RectTransform::Of(*grid_go)->rect());
  auto pos = [](GameObject* g) { return g->transform().localPosition(); };
  // Cell (column, row) centre: left edge -200 + 5 + col * 110 + 50, top 200 - 15 - row * 70 - 25.
  EXPECT_EQ(pos(cells[0]), (Vector3{-145, 160, 0}));
  EXPECT_EQ(pos(cells[2]), (Vector3{-35, 160, 0}));
  EXPECT_EQ(pos(cells[3]), (Vector3{75, 160, 0}));
  EXPECT_EQ(pos(cells[4]), (Vector3{-145, 90, 0}));
  EXPECT_EQ(RectTransform::Of(*cells[4])->sizeDelta(), (Vector2{100, 50}));
  int cols = 0, rows = 0;
  grid->constraint = GridLayoutGroup::Constraint::Flexible;
  // Flexible takes the columns from the width. The count of 7 is passed in, not read from the
  // children: in 3 columns it needs 3 rows, the last holding one cell.
  grid->GridSize({-200, -200, 400, 400}, 7, cols, rows);
  EXPECT_EQ(cols, 3);  // (390 + 10) / 110
  EXPECT_EQ(rows, 3);
}

// A 400x80 field at the canvas centre, and a 100x100 image 300 above it to press instead. ended
// gathers the texts passed to onEndEdit, so a test can tell both what was entered and how often an
// edit ended.
class Field : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Field", &c->transform());
    RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 80}, {0, 0});
    go->AddComponent<Image>();
    field = go->AddComponent<InputField>();
    GameObject* t = GameObject::Create("Text", &go->transform());
    RectTransform::Of(*t)->Stretch();
    text = t->AddComponent<Text>();
    // The text lies over the field's image; not being a target, it leaves the press to the field.
    text->raycastTarget(false);
    field->textComponent(text);
    field->onEndEdit.push_back([this](const std::string& s) { ended.push_back(s); });
    GameObject* other = GameObject::Create("Elsewhere", &c->transform());
    RectTransform::Of(*other)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 300});
    other->AddComponent<Image>();
  }
  void Focus() {
    app.input().Click(At(0, 0));
    app.run.Step(2);
  }
  uitest::UiApp app;
  InputField* field = nullptr;
  Text* text = nullptr;
  std::vector<std::string> ended;
};

TEST_F(Field, ClickFocusesTypingFillsUpToTheLimitAndReturnEnds) {
  // Characters, not bytes: "ab猫" is 5 bytes in UTF-8 but 3 characters, so two more fit. Of "defg",
  // d and e go in and the rest is dropped.
  field->characterLimit(5);
  Focus();
  ASSERT_TRUE(field->isFocused());
  EXPECT_TRUE(app.input().textInputActive());
  app.input().TypeText("ab猫");
  app.run.Step();
  app.input().TypeText("defg");
  app.run.Step();
  EXPECT_EQ(field->text(), "ab猫de") << "five characters, the CJK one counted once";
  app.input().Key(KeyCode::Backspace);
  app.run.Step(2);
  EXPECT_EQ(field->text(), "ab猫d");
  app.input().Key(KeyCode::Return);
  app.run.Step(2);
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(app.input().textInputActive());
  EXPECT_EQ(ended, (std::vector<std::string>{"ab猫d"}));
}

TEST_F(Field, PasswordShowsStarsAndPressingElsewhereEndsTheEdit) {
  field->contentType(InputField::ContentType::Password);
  Focus();
  // Four characters in five bytes, so four stars show that the mask counts characters. Only the
  // shown text is masked; the field keeps the real one.
  app.input().TypeText("pä55");
  app.run.Step();
  EXPECT_EQ(text->text(), "****");
  EXPECT_EQ(field->text(), "pä55");
  // Lands on the Elsewhere image; losing focus ends the edit as Return does.
  app.input().Click(At(0, 300));
  app.run.Step(2);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"pä55"}));
}

TEST_F(Field, NonInteractableFieldDoesNotFocus) {
  field->interactable(false);
  Focus();
  EXPECT_FALSE(field->isFocused());
  app.input().TypeText("x");
  app.run.Step();
  EXPECT_EQ(field->text(), "");
}

TEST(DropdownChoice, ClickOpensTheListAndChoosingAnOptionRaisesTheNewValue) {
  uitest::UiApp app;
  GameObject* c = GameObject::Create("Canvas");
  c->AddComponent<Canvas>();
  GameObject* go = GameObject::Create("Dropdown", &c->transform());
  RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 60}, {0, 0});
  go->AddComponent<Image>();
  auto* dd = go->AddComponent<Dropdown>();
  GameObject* cap = GameObject::Create("Caption", &go->transform());
  auto* caption = cap->AddComponent<Text>();
  caption->raycastTarget(false);
  dd->captionText(caption);
  dd->AddOptions({"日本語", "English", "<b>Bold</b>"});
  std::vector<int> changes;
  dd->onValueChanged.push_back([&](int v) { changes.push_back(v); });
  EXPECT_EQ(caption->text(), "日本語");

  app.input().Click(At(0, 0));
  app.run.Step(2);
  ASSERT_TRUE(dd->IsExpanded());
  // Items hang below the drop-down, itemHeight (64) each: the third is 128..192 below its bottom.
  app.input().Click(At(0, -30 - 160));
  app.run.Step(3);
  EXPECT_FALSE(dd->IsExpanded());
  // The click was 160 below the drop-down's bottom: 160 / 64 = 2.5, so item 2, counted from 0.
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(caption->text(), "<b>Bold</b>") << "taken literally";
  EXPECT_EQ(changes, (std::vector<int>{2}));

  // A click beside the open list closes it without a change.
  app.input().Click(At(0, 0));
  app.run.Step(2);
  app.input().Click(At(300, 500));
  app.run.Step(3);
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(changes.size(), 1u);
  dd->value(99);
  EXPECT_EQ(dd->value(), 2) << "clamped to the options; unchanged raises nothing";
  EXPECT_EQ(changes.size(), 1u);
}

}  // namespace

// A headless app may run with a render system and no backend (the automatic player does):
// asking a label for its preferred size there measures nothing instead of using the
// missing renderer.
TEST(TextPreferredSize, IsNothingWithoutARenderer) {
  // UiApp will not do here: given a null renderer it puts in a NullRenderer, so the render system
  // is added by hand.
  engine::testing::Runner run;
  run.app().AddSystem(std::make_unique<RenderSystem>(nullptr));
  GameObject* go = GameObject::Create("Label");
  Text* text = go->AddComponent<Text>();
  text->text("猫と泡");
  EXPECT_EQ(text->preferredWidth(), 0);
  EXPECT_EQ(text->preferredHeight(), 0);
}
