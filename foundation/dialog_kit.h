#pragma once
// One way to make a dialog. A spec names the dialog, sizes its frame, gives its ribbon
// title and its buttons; BuildDialog makes the hidden dialog object with the children the
// open and close animations look for:
//
//   <name>                 the dialog object, covering its canvas, inactive
//     Back Filter          dims everything behind and takes the presses meant for it
//     Frame                the panel; its scale and group alpha animate
//       Title Ribbon       the ribbon over the frame's top edge, with "Title" on it
//       <buttons>          the DialogSpec's buttons, in order
//       ...                whatever the builder puts into `content`
//
// An animated dialog carries a DialogOpenClose: it opens with its animation whenever it
// becomes active and Close() plays the closing animation before it hides. Given the
// scene's back-key dispatcher, the back key closes the dialog while it is open.
//
//   EscapeManager* escape = GameObject::Create("EscapeManager")->AddComponent<EscapeManager>();
//   SceneBuilding::Dialog d = SceneBuilding::BuildDialog(canvas, {
//       .name = "Settings Dialog", .size = {560, 420}, .title = {.key = "settings_title"},
//       .buttons = {{.name = "OkButton", .label = {.text = "好的"}, .pos = {0, -140}, .closes = true}},
//       .backKey = escape});
//   UiText("Text", d.content, "...", {480, 60}, {0, 20}, 32, kInk);
//   d.Open();

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "foundation/dialog_open_close.h"
#include "foundation/scene_building.h"

class EscapeManager;

namespace SceneBuilding {

// A text of a dialog: a key of the texts table, else the text as it stands.
struct DialogText {
  std::string text{};
  std::string key{};
};

struct DialogButtonSpec {
  std::string name{};
  std::string sprite = "ui/dialog_button_green";
  DialogText label{};
  engine::Vector2 size = {240, 88};
  engine::Vector2 pos{};  // in the frame
  TextOutline outline = {engine::Color::FromRGB(0x1D7D33), 2};
  int fontSize = 34;
  std::function<void()> onClick{};
  bool closes = false;  // the press also closes the dialog (after onClick)
};

// The look of a dialog; the defaults are the common dialog art of ui/.
struct DialogArt {
  std::string frame = "ui/dialog_frame";
  std::string ribbon = "ui/dialog_ribbon";
  engine::Color filter = {0.08f, 0.05f, 0.12f, 0.62f};
  engine::Vector2 ribbonSize = {420, 100};
  engine::Vector2 titleSize = {320, 70};
  engine::Vector2 titleOffset = {0, 8};  // from the ribbon's centre
  int titleFontSize = 40;
  TextOutline titleOutline = {engine::Color::FromRGB(0xB8405F), 2};
};

struct DialogSpec {
  std::string name{};
  engine::Vector2 size = {560, 420};  // the frame
  engine::Vector2 pos{};              // the frame's centre on the canvas
  DialogText title{};                 // empty: no ribbon
  std::vector<DialogButtonSpec> buttons{};
  bool animated = true;  // carries DialogOpenClose
  bool fast = false;     // DialogOpenClose::fast
  // The scene's back-key dispatcher: when set, the back key closes the dialog while open.
  EscapeManager* backKey = nullptr;
  DialogArt art{};
};

// A built dialog. The pointers are the scene's objects; keep Refs to them past the build.
struct Dialog {
  engine::GameObject* root = nullptr;
  engine::GameObject* backFilter = nullptr;
  engine::GameObject* frame = nullptr;
  engine::Transform* content = nullptr;  // the frame: what is placed here animates with it
  engine::Text* title = nullptr;         // null without a ribbon
  DialogOpenClose* openClose = nullptr;  // null when not animated
  std::vector<engine::Button*> buttons;  // in the DialogSpec's order

  // The DialogSpec's button of that name, or null.
  engine::Button* button(std::string_view name) const;
  void Open() const;
  // With the closing animation when animated, else at once.
  void Close() const;
};

// Builds the dialog under `canvas`, inactive.
Dialog BuildDialog(engine::Transform* canvas, const DialogSpec& spec);

// Where a dialog's content lies: its "Frame" when it has one, else the dialog object.
engine::Transform* DialogContent(engine::GameObject& dialog);

// Closes `dialog` as its kind wants: through its DialogOpenClose when it has one, else by
// hiding it. A missing dialog is left alone.
void CloseDialog(engine::GameObject* dialog);

}  // namespace SceneBuilding
