/*
 * Checks the parts of the platform layer that depend on the surroundings: environment variables,
 * the URL launcher, the quit handler, the replaceable host services and what is reported about the
 * device. The tests put their own value in place of the real one, through ScopedEnv or a Platform
 * setter, and then look at the result and the log. ScopedEnv undoes its change at the end of its
 * scope, and the fixture resets Platform after each test that uses it.
 */
#include "engine/platform/platform.h"

#include "engine/core/log.h"
#include "engine/platform/device_info.h"
#include "engine/platform/host_services.h"
#include "platform_fixture.h"

namespace engine {
namespace {

using PlatformTest = testing_support::TempDataFolder;

// Sets a variable, or unsets it when the value is null, and puts the former state back on
// destruction. Objects for the same variable may be nested, since they are destroyed in reverse
// order and each restores what it found.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied before the change, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1); else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass
  // literals.
  const char* name_;
  // Empty means the variable was not set, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

TEST_F(PlatformTest, DataFolderFollowsXdgThenHomeUnlessOverridden) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(Platform::DefaultDataFolder(), std::filesystem::path("/xdg/data/purrvale"));
  }
  {
    // XDG_DATA_HOME counts only as an absolute path; a relative one is passed over and HOME is
    // used with ".local/share" added.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv home("HOME", "/home/tama");
    EXPECT_EQ(Platform::DefaultDataFolder(),
              std::filesystem::path("/home/tama/.local/share/purrvale"));
  }
  EXPECT_EQ(Platform::DataFolder(), data_);
  // An empty path removes the override that SetUp made.
  Platform::SetDataFolder({});
  EXPECT_EQ(Platform::DataFolder(), Platform::DefaultDataFolder());
}

struct UrlCase {
  std::string url;
  bool accepted;
};

class OpenUrlTest : public PlatformTest, public ::testing::WithParamInterface<UrlCase> {};

// The stub stands in for the real launcher, so no browser opens. An accepted address must arrive
// unchanged as a single argument, and a refused one must not reach the launcher at all.
TEST_P(OpenUrlTest, OnlyHttpAndHttpsReachTheLauncher) {
  std::vector<std::vector<std::string>> launched;
  Platform::SetUrlLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  LogCapture capture;
  EXPECT_EQ(Platform::OpenURL(GetParam().url), GetParam().accepted);
  if (GetParam().accepted) {
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", GetParam().url}));
  } else {
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "refused to open"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenUrlTest,
    ::testing::Values(UrlCase{"http://example.com", true},
                      UrlCase{"https://example.com/terms?a=1&b=%20", true},
                      UrlCase{"HTTPS://Example.com/", true}, UrlCase{"hTtP://x", true},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"-a", false}, UrlCase{"--help", false}, UrlCase{"", false},
                      UrlCase{"http://", false}, UrlCase{"https:example.com", false},
                      UrlCase{"ftp://example.com", false}, UrlCase{" http://example.com", false},
                      UrlCase{"http://example.com/a b", false},
                      UrlCase{"http://example.com/\n--x", false},
                      UrlCase{std::string("http://a\0b", 10), false},
                      UrlCase{"http://a\x7f", false}));

// An exception from the launcher becomes a false result and a log line with its text, and does not
// reach the caller.
TEST_F(PlatformTest, LauncherFailureIsReported) {
  Platform::SetUrlLauncher([](const std::vector<std::string>&) -> bool {
    throw std::runtime_error("no browser");
  });
  LogCapture capture;
  EXPECT_FALSE(Platform::OpenURL("https://example.com"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "no browser"));
}

TEST_F(PlatformTest, QuitRunsTheHandler) {
  int quits = 0;
  Platform::SetQuitHandler([&] { ++quits; });
  Platform::Quit();
  EXPECT_EQ(quits, 1);
  // Setting a handler replaces the earlier one; when it throws, Quit logs the text and returns
  // normally.
  Platform::SetQuitHandler([] { throw std::runtime_error("boom"); });
  LogCapture capture;
  Platform::Quit();
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
}

TEST_F(PlatformTest, QuitWithoutHandlerOrAppOnlyWarns) {
  LogCapture capture;
  Platform::Quit();
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "quit"));
}

TEST_F(PlatformTest, DesktopReferrerAndNotificationsDoNothing) {
  EXPECT_EQ(Platform::Referrer().getReferrerType(), "");
  LogCapture capture;
  Platform::Referrer().removeReferrerType();
  Platform::Notifications().setNotification(1, "t", "x", "s", "i", 60, true);
  Platform::Notifications().cancelNotification(1);
  Platform::Notifications().cancelNotification(std::vector<int>{1, 2});
  // One line each for removeReferrerType, setNotification and the two cancel calls: cancelling a
  // list logs once, not once per id.
  EXPECT_EQ(capture.Count(LogLevel::Debug), 4);
  EXPECT_EQ(capture.Count(LogLevel::Error) + capture.Count(LogLevel::Warning), 0);
}

TEST_F(PlatformTest, HostServicesCanBeReplaced) {
  auto referrer = std::make_shared<FakeReferrerSource>();
  referrer->referrerType = "utm_source=friend";
  Platform::SetReferrer(referrer);
  EXPECT_EQ(Platform::Referrer().getReferrerType(), "utm_source=friend");
  Platform::Referrer().removeReferrerType();
  EXPECT_EQ(Platform::Referrer().getReferrerType(), "");
  EXPECT_EQ(referrer->removeCount, 1);
  Platform::Reset();
  // The test still holds the fake, so the type of the current source is what shows that Reset put
  // another one in its place.
  EXPECT_EQ(dynamic_cast<FakeReferrerSource*>(&Platform::Referrer()), nullptr);
}

struct LocaleCase {
  const char* locale;
  const char* language;
};

class LanguageNameTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageNameTest, MapsLocaleToLanguageName) {
  EXPECT_EQ(DeviceInfo::LanguageNameFromLocale(GetParam().locale), GetParam().language);
}

// Encoding and "@" suffixes do not matter. For "zh" the region decides: CN gives simplified, TW
// and HK traditional, and no region plain "Chinese". "C", "POSIX", an empty string and unknown
// codes all give "Unknown".
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageNameTest,
    ::testing::Values(LocaleCase{"ja_JP.UTF-8", "Japanese"}, LocaleCase{"en_US.UTF-8", "English"},
                      LocaleCase{"en", "English"}, LocaleCase{"de_DE@euro", "German"},
                      LocaleCase{"zh_CN.UTF-8", "ChineseSimplified"},
                      LocaleCase{"zh_TW.UTF-8", "ChineseTraditional"},
                      LocaleCase{"zh_HK", "ChineseTraditional"}, LocaleCase{"zh", "Chinese"},
                      LocaleCase{"ko_KR.UTF-8", "Korean"}, LocaleCase{"pt_BR", "Portuguese"},
                      LocaleCase{"nb_NO.UTF-8", "Norwegian"}, LocaleCase{"C", "Unknown"},
                      LocaleCase{"POSIX", "Unknown"}, LocaleCase{"C.UTF-8", "Unknown"},
                      LocaleCase{"", "Unknown"}, LocaleCase{"xx_YY", "Unknown"}));

TEST(DeviceInfoTest, SystemLanguagePrefersLcAllThenLcMessagesThenLang) {
  // The first two are cleared so that the settings of the machine running the test cannot hide
  // LANG.
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", nullptr);
  ScopedEnv lang("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(DeviceInfo::SystemLanguage(), "French");
  {
    ScopedEnv m("LC_MESSAGES", "ja_JP.UTF-8");
    EXPECT_EQ(DeviceInfo::SystemLanguage(), "Japanese");
    ScopedEnv a("LC_ALL", "zh_CN.UTF-8");
    EXPECT_EQ(DeviceInfo::SystemLanguage(), "ChineseSimplified");
  }
  // The inner block has ended, so LC_ALL and LC_MESSAGES are unset again, and hiding LANG leaves
  // no source at all.
  ScopedEnv noLang("LANG", nullptr);
  EXPECT_EQ(DeviceInfo::SystemLanguage(), "Unknown");
}

// Surrounding white space is trimmed. Filler text, a blank file and a missing file all fall back
// to "Linux PC". DeviceModel asks about the real machine, so the test can expect no more than some
// text.
TEST_F(PlatformTest, DeviceModelComesFromTheProductNameOrIsGeneric) {
  WriteRaw(base_ / "product", "  ThinkPad X1 Carbon\n");
  EXPECT_EQ(DeviceInfo::ModelFromFile(base_ / "product"), "ThinkPad X1 Carbon");
  WriteRaw(base_ / "placeholder", "To Be Filled By O.E.M.\n");
  EXPECT_EQ(DeviceInfo::ModelFromFile(base_ / "placeholder"), "Linux PC");
  WriteRaw(base_ / "empty", "\n");
  EXPECT_EQ(DeviceInfo::ModelFromFile(base_ / "empty"), "Linux PC");
  EXPECT_EQ(DeviceInfo::ModelFromFile(base_ / "missing"), "Linux PC");
  EXPECT_FALSE(DeviceInfo::DeviceModel().empty());
}

TEST(DeviceInfoTest, AppVersionAndOperatingSystemAreReported) {
  EXPECT_EQ(DeviceInfo::AppVersion(), PURRVALE_VERSION);
  EXPECT_TRUE(DeviceInfo::OperatingSystem().starts_with("Linux"));
}

}  // namespace
}  // namespace engine
