#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("purrvale-log-" + std::to_string(rd()));
    path_ = dir_ / "sub" / "purrvale.log";
  }
  void TearDown() override {
    engine::CloseLogFile();
    engine::SetConsoleLogLevel(engine::LogLevel::Debug);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_, path_;
};

TEST_F(LogFileTest, EveryLevelGoesToTheFileInTheConsoleFormatWhateverTheConsoleShows) {
  engine::SetConsoleLogLevel(engine::LogLevel::Warning);
  ASSERT_TRUE(engine::OpenLogFile(path_, 4096));
  engine::LogInfo("言語設定完了");
  engine::LogWarning("slow reply");
  engine::LogError("no reply");
  engine::LogDebug("below the general level");
  EXPECT_EQ(Read(path_), "[info] 言語設定完了\n[warning] slow reply\n[error] no reply\n");
}

TEST_F(LogFileTest, ThePreviousRunsFileIsKeptAsDotOneAndAnOlderOneGoes) {
  ASSERT_TRUE(engine::OpenLogFile(path_, 4096));
  engine::LogInfo("first run");
  ASSERT_TRUE(engine::OpenLogFile(path_, 4096));
  engine::LogInfo("second run");
  ASSERT_TRUE(engine::OpenLogFile(path_, 4096));
  engine::LogInfo("third run");
  engine::CloseLogFile();
  EXPECT_EQ(Read(path_), "[info] third run\n");
  EXPECT_EQ(Read(fs::path(path_.string() + ".1")), "[info] second run\n");
  EXPECT_FALSE(fs::exists(path_.string() + ".2"));
}

TEST_F(LogFileTest, AtItsCapTheFileSaysSoOnceAndStopsGrowing) {
  const std::uintmax_t cap = 200;
  ASSERT_TRUE(engine::OpenLogFile(path_, cap));
  for (int i = 0; i < 50; ++i) engine::LogInfo("line " + std::to_string(i));
  engine::CloseLogFile();
  const std::string text = Read(path_);
  EXPECT_LE(text.size(), cap);
  EXPECT_EQ(text.rfind("[info] line 0\n", 0), 0u);
  const std::string note = "[warning] the log file is full; the rest of this run is not written\n";
  ASSERT_GE(text.size(), note.size());
  EXPECT_EQ(text.substr(text.size() - note.size()), note);
  EXPECT_EQ(text.find(note), text.size() - note.size()) << "the note is written once";
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReportedAndLoggingGoesOn) {
  engine::LogCapture log;
  fs::create_directories(dir_);
  std::ofstream(dir_ / "plain-file") << "x";  // a file where the log's folder should be
  EXPECT_FALSE(engine::OpenLogFile(dir_ / "plain-file" / "purrvale.log", 4096));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "could not be opened"));
  engine::LogInfo("still logging");
  EXPECT_TRUE(log.Contains("still logging"));
}

}  // namespace
