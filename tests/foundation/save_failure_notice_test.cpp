// The player hears once that the save cannot be written, in whatever scene it happens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "engine/core/game_object.h"
#include "engine/input/input_source.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "foundation/save_failure_notice.h"
#include "tests/foundation/startup_fixture.h"

namespace {

using startup_test::GameRun;

class SaveFailureNoticeTest : public ::testing::Test {
 protected:
  SaveFailureNoticeTest() : game_(startup_test::DeadServer()) { SaveFailureNotice::Shown = false; }
  ~SaveFailureNoticeTest() override {
    engine::Prefs::Install(nullptr);
    SaveFailureNotice::Shown = false;
  }

  // A store whose file cannot be made: a plain file stands where its folder should be.
  void InstallUnwritableStore() {
    const auto blocker = game_.run.dataFolder() / "not-a-folder";
    std::ofstream(blocker) << "x";
    store_.Open(blocker / "prefs.db");
    engine::Prefs::Install(&store_);
  }

  static engine::GameObject* Dialog() { return engine::GameObject::Find("SaveFailureDialog"); }

  GameRun game_;
  engine::KeyValueStore store_;
};

TEST_F(SaveFailureNoticeTest, AStoreThatCannotOpenIsToldOnceAndTheOkButtonClosesIt) {
  InstallUnwritableStore();
  game_.run.LoadScene(0);
  game_.run.Step(2);
  engine::GameObject* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->activeInHierarchy());
  engine::Transform* message = dialog->transform().Find("Frame/Message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->gameObject().GetComponent<engine::Text>()->text(), SaveFailureNotice::Message(0));

  // The OK button sits 90 points below the canvas centre.
  game_.run.input().Click({360, 640 - 90});
  game_.run.Step(3);
  EXPECT_EQ(Dialog(), nullptr);

  // Later failures in the same run stay quiet: the player knows.
  engine::Prefs::SetInt("x", 1);
  EXPECT_FALSE(engine::Prefs::Save());
  game_.run.Step(3);
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(SaveFailureNoticeTest, ASaveThatFailsLaterIsToldInTheSceneOfTheMoment) {
  const auto file = game_.run.dataFolder() / "prefs.db";
  ASSERT_TRUE(store_.Open(file));
  engine::Prefs::Install(&store_);
  game_.run.LoadScene(0);
  game_.run.Step(5);
  EXPECT_EQ(Dialog(), nullptr) << "nothing to tell while the save works";

  sqlite3* blocker = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  engine::Prefs::SetInt("x", 1);
  EXPECT_FALSE(engine::Prefs::Save());
  sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(blocker);
  game_.run.Step(1);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(Dialog()->activeInHierarchy());
}

}  // namespace
