// Texts and images by language: the table's file format, lookups and their fall-backs, the
// registration of widgets and images, the language slot, and the shipped table against the
// keys the scenes use.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/text_assets.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/testing/runner.h"
#include "foundation/font_manager.h"
#include "foundation/language.h"
#include "foundation/localization.h"
#include "foundation/main_scene.h"
#include "foundation/save_data.h"
#include "startup_fixture.h"
#include "worldmap/stage_select_scene.h"
#include "worldmap/title_scene.h"

namespace {

using engine::GameObject;
using engine::Text;

std::unique_ptr<Localization> Table(std::vector<std::string> languages, std::vector<Localization::KeyValue> data) {
  auto t = std::make_unique<Localization>();
  t->_languages = std::move(languages);
  for (const auto& kv : data) t->_keys.push_back(kv.key);
  t->_data = std::move(data);
  return t;
}

engine::SpritePtr Art(const std::string& name) {
  return engine::Sprite::FromSvg(name, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
}

class LocalizationTest : public ::testing::Test {
 protected:
  LocalizationTest() { startup_test::ResetStatics(); }
  ~LocalizationTest() override { startup_test::ResetStatics(); }

  // A widget holding `start`, with a key component that fills it when enabled.
  Text* KeyedText(const std::string& key, const std::string& start = "old") {
    GameObject* go = GameObject::Create("Label");
    go->SetActive(false);
    Text* t = go->AddComponent<Text>();
    t->text(start);
    go->AddComponent<LocalizationUGUI>()->key = key;
    go->SetActive(true);
    return t;
  }

  engine::testing::Runner run;
};

TEST(LocalizationParseTest, ReadsHeaderRowsCommentsAndEscapes) {
  auto t = Localization::Parse(
      "key\tJapanese\tEnglish\r\n"
      "# a comment\n"
      "\n"
      "hello\t你好\tHello\n"
      "two_lines\t第一行\\n第二行\tLine one\\nLine two\n"
      "tab\ta\\tb\tslash\\\\\n");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->_languages, (std::vector<std::string>{"Japanese", "English"}));
  EXPECT_EQ(t->_keys, (std::vector<std::string>{"hello", "two_lines", "tab"}));
  EXPECT_EQ(Localization::TextOf(&t->_data, "hello", 0), "你好");
  EXPECT_EQ(Localization::TextOf(&t->_data, "two_lines", 1), "Line one\nLine two");
  EXPECT_EQ(Localization::TextOf(&t->_data, "tab", 0), "a\tb");
  EXPECT_EQ(Localization::TextOf(&t->_data, "tab", 1), "slash\\");
}

TEST(LocalizationParseTest, FaultyRowsAreLoggedAndTheRestIsKept) {
  engine::LogCapture log;
  auto t = Localization::Parse(
      "key\tJapanese\tEnglish\n"
      "\tno key\tNo key\n"
      "short\t只有一个\n"
      "long\t一\tOne\tExtra\n"
      "twice\t第一\tFirst\n"
      "twice\t第二\tSecond\n");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->_data.size(), 4u);
  EXPECT_EQ(Localization::TextOf(&t->_data, "short", 1), "");
  EXPECT_EQ(Localization::GetKeyValue("long", &t->_data)->values.size(), 2u);
  EXPECT_EQ(Localization::TextOf(&t->_data, "twice", 1), "First");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "without a key"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "fewer texts"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "more texts"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "appears again"));
}

TEST(LocalizationParseTest, TextWithoutAHeaderIsRefused) {
  for (const char* text : {"", "\n# only a comment\n", "key\n"}) {
    std::string error;
    EXPECT_FALSE(Localization::Parse(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(LocalizationTest, MissingAssetGivesAnEmptyTableAndWidgetsKeepTheirText) {
  startup_test::TestAssets assets("http://127.0.0.1:1");
  std::filesystem::remove(engine::Assets::Root() / "Localization.tsv");
  engine::LogCapture log;
  Text* t = KeyedText("loading_now");
  EXPECT_TRUE(Localization::Languages().empty());
  EXPECT_EQ(t->text(), "old");
  Localization::Initialize("Japanese");
  EXPECT_EQ(t->text(), "old");
  EXPECT_GT(log.Count(engine::LogLevel::Error), 0);
}

struct ColumnCase {
  const char* label;
  std::vector<std::string> languages;
  const char* language;
  const char* text;          // what a widget shows
  const char* sprite;        // what an image shows (null: it keeps its own)
};

class LocalizationColumnTest : public LocalizationTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(LocalizationColumnTest, LanguageNamePicksTheColumnOrFallsBack) {
  const ColumnCase& c = GetParam();
  Localization::Use(Table(c.languages, {{"k", {"col0", "col1"}}}));
  Localization::Initialize(c.language);
  Text* t = KeyedText("k");
  EXPECT_EQ(t->text(), c.text);
  EXPECT_EQ(Localization::GetText("k"), c.text);

  GameObject* go = GameObject::Create("Picture");
  go->SetActive(false);
  auto* img = go->AddComponent<engine::Image>();
  engine::SpritePtr own = Art("own");
  img->sprite(own);
  auto* li = go->AddComponent<LocalizationImage>();
  li->imageList = {Art("col0"), Art("col1")};
  go->SetActive(true);
  EXPECT_EQ(img->sprite()->name(), c.sprite != nullptr ? c.sprite : "own");
}

INSTANTIATE_TEST_SUITE_P(
    Columns, LocalizationColumnTest,
    ::testing::Values(ColumnCase{"GameOrder", {"Japanese", "English"}, "Japanese", "col0", "col0"},
                      ColumnCase{"SecondColumn", {"English", "Japanese"}, "Japanese", "col1", "col1"},
                      ColumnCase{"UnknownNameTextsUseColumnZero", {"English"}, "Japanese", "col0", nullptr},
                      ColumnCase{"EnglishPicked", {"Japanese", "English"}, "English", "col1", "col1"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LocalizationTest, MissingKeyOrShortRowEmptiesTheWidget) {
  Localization::Use(Table({"Japanese", "English"}, {{"short", {"only"}}}));
  Localization::Initialize("English");
  EXPECT_EQ(KeyedText("absent")->text(), "");
  EXPECT_EQ(KeyedText("short")->text(), "");
}

TEST_F(LocalizationTest, EnablingOneWidgetTwiceKeepsOneEntryWithTheLatestKey) {
  Localization::Use(Table({"Japanese"}, {{"a", {"A"}}, {"b", {"B"}}}));
  Text* t = KeyedText("a");
  auto* loc = t->GetComponent<LocalizationUGUI>();
  t->gameObject().SetActive(false);
  loc->key = "b";
  t->gameObject().SetActive(true);
  EXPECT_EQ(t->text(), "B");
  ASSERT_EQ(Localization::Instance()._keyAndUGUITextList.size(), 1u);
  EXPECT_EQ(Localization::Instance()._keyAndUGUITextList[0].key, "b");
}

TEST_F(LocalizationTest, WithoutLanguagesWidgetsRegisterButKeepTheirText) {
  Localization::Use(Table({}, {{"a", {"A"}}}));
  Text* t = KeyedText("a");
  EXPECT_EQ(t->text(), "old");
  EXPECT_EQ(Localization::Instance()._keyAndUGUITextList.size(), 1u);
  Localization::Initialize("Japanese");
  EXPECT_EQ(t->text(), "old");
}

TEST_F(LocalizationTest, SettingTheLanguageRefillsWidgetsAndPassesOverDestroyedOnes) {
  Localization::Use(Table({"Japanese", "English"}, {{"a", {"甲", "A"}}, {"b", {"乙", "B"}}}));
  Text* kept = KeyedText("a");
  Text* gone = KeyedText("b");
  engine::Destroy(&gone->gameObject());
  run.Step();
  Localization::Initialize("English");
  EXPECT_EQ(kept->text(), "A");
  // The next registration scan drops the destroyed widget's entry.
  KeyedText("b");
  EXPECT_EQ(Localization::Instance()._keyAndUGUITextList.size(), 2u);
}

TEST_F(LocalizationTest, NumberKeyLooksUpItsDecimalText) {
  Localization::Use(Table({"Japanese"}, {{"12", {"十二"}}}));
  GameObject* go = GameObject::Create("Number");
  go->SetActive(false);
  Text* t = go->AddComponent<Text>();
  go->AddComponent<LocalizationUGUICustom>()->key = 12;
  go->SetActive(true);
  EXPECT_EQ(t->text(), "十二");
}

TEST_F(LocalizationTest, ImagesRegisterOnceAndOnlyWithSprites) {
  Localization::Use(Table({"Japanese"}, {}));
  GameObject* go = GameObject::Create("Picture");
  go->SetActive(false);
  go->AddComponent<engine::Image>();
  auto* empty = go->AddComponent<LocalizationImage>();
  go->SetActive(true);
  EXPECT_TRUE(Localization::Instance()._lcalizationImageList.empty());

  empty->imageList = {Art("a")};
  go->SetActive(false);
  go->SetActive(true);
  Localization::SetLocalizationImage(empty);
  EXPECT_EQ(Localization::Instance()._lcalizationImageList.size(), 1u);
}

TEST_F(LocalizationTest, ImageKeepsItsSpriteWhenTheColumnIsBeyondItsList) {
  Localization::Use(Table({"Japanese", "English"}, {}));
  Localization::Initialize("English");
  GameObject* go = GameObject::Create("Picture");
  go->SetActive(false);
  auto* img = go->AddComponent<engine::Image>();
  img->sprite(Art("own"));
  go->AddComponent<LocalizationImage>()->imageList = {Art("only")};
  go->SetActive(true);
  EXPECT_EQ(img->sprite()->name(), "own");
}

TEST_F(LocalizationTest, StoredEnglishChoiceStillLeavesSlotZero) {
  SaveData::LanguageKey(1);
  Language::NowLanguage = Language::LANGUAGE::English;
  engine::LogCapture log;
  Language::SetLanguage();
  EXPECT_EQ(Language::NowLanguage, Language::LANGUAGE::Japanese);
  EXPECT_EQ(Localization::CurrentLanguage(), "Japanese");
  EXPECT_TRUE(log.Contains("言語設定完了"));
  EXPECT_EQ(ToString(Language::LANGUAGE::English), "English");
}

TEST_F(LocalizationTest, FontManagerHoldsTheScenesFontsAndLeavesWidgetsAlone) {
  GameObject* go = GameObject::Create("Fonts");
  auto* fm = go->AddComponent<FontManager>();
  EXPECT_EQ(FontManager::Incetanse.get(), fm);
  Text holder;
  holder.font(engine::Font{"/some/font.ttf", 2});
  fm->fontChange = &holder;
  EXPECT_EQ(fm->FontChange().path, "/some/font.ttf");
  engine::LogCapture log;
  EXPECT_EQ(fm->FontDefault(), engine::Font::Default());  // unset holder: logged, not fatal
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "fontDefault"));
  Text t;
  t.text("不变");
  fm->ChinieseSet(&t);
  EXPECT_EQ(t.text(), "不变");
  EXPECT_EQ(fm->ChinieseSetProp(&t), &t);
}

// Every key a shipped scene asks for has a text in both columns of the shipped table.
TEST_F(LocalizationTest, EveryKeyTheScenesUseExistsInTheShippedTable) {
  auto text = engine::Assets::LoadText("Localization");
  ASSERT_TRUE(text.has_value());
  auto shipped = Localization::Parse(*text);
  ASSERT_TRUE(shipped.has_value());
  ASSERT_EQ(shipped->_languages, (std::vector<std::string>{"Japanese", "English"}));

  std::set<std::string> keys;
  for (auto build : {&MainScene::Build, &BuildTitleScene, &BuildStageSelectScene}) {
    {
      engine::App::AwakeBatch batch;
      build();
    }
    for (auto* c : engine::FindObjectsOfType<LocalizationUGUI>(true)) keys.insert(c->key);
    for (auto* c : engine::FindObjectsOfType<LocalizationUGUICustom>(true)) keys.insert(std::to_string(c->key));
  }
  EXPECT_GE(keys.size(), 3u);
  for (const std::string& key : keys) {
    for (int column = 0; column < 2; ++column) {
      EXPECT_FALSE(Localization::TextOf(&shipped->_data, key, column).empty()) << key << " column " << column;
    }
  }
}

}  // namespace
