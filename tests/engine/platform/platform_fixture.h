/*
 * Gives file and platform tests a private folder tree on disk, with raw file access that bypasses
 * the code under test.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/platform.h"

namespace engine::testing_support {

// A fresh temporary folder as the data folder, and every platform default restored after.
class TempDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so afterwards this string holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "purrvale-platform-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    data_ = base_ / "data";
    outside_ = base_ / "outside";
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(outside_);
    Platform::SetDataFolder(data_);
  }
  void TearDown() override {
    Platform::Reset();
    std::error_code ec;
    // The error code overload keeps a failed cleanup from throwing.
    std::filesystem::remove_all(base_, ec);
  }

  // A missing file reads as an empty string, so this cannot tell it from an empty one.
  static std::string ReadRaw(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteRaw(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  std::filesystem::path base_, data_, outside_;
};

}  // namespace engine::testing_support
