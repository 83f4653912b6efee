/*
 * Tests that run ProtectedStorage against real files in a temporary data folder, checking both
 * what its calls return and what they leave on disk. Values written through one instance must be
 * readable through another, so the key file and the sealed data file are the shared state. The
 * remaining tests disturb one of those files between calls, by mode, link, content or removal, and
 * expect either a refusal that changes nothing or a fresh start with the old data set aside.
 */
#include "engine/platform/protected_storage.h"

#include <sys/stat.h>

#include "engine/core/log.h"
#include "platform_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ProtectedStorageTest : public testing_support::TempDataFolder {
 protected:
  fs::path KeyPath() const { return data_ / ProtectedStorage::kKeyFile; }
  fs::path DataPath() const { return data_ / ProtectedStorage::kDataFile; }
  // Matches on the data file's name plus a dot, so the live data file itself is not counted.
  std::vector<fs::path> AsideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(data_))
      if (e.path().filename().string().starts_with(std::string(ProtectedStorage::kDataFile) + "."))
        out.push_back(e.path());
    return out;
  }
};

TEST_F(ProtectedStorageTest, RoundTripsNamedSecretsAcrossInstances) {
  ProtectedStorage storage;
  EXPECT_FALSE(storage.Get("Ovrix.Twitter.TwitterController.AccessToken").has_value());
  ASSERT_TRUE(storage.Set("Ovrix.Twitter.TwitterController.AccessToken", "token-1"));
  // The length is passed because the value holds a NUL: built from the bare literal, the string
  // would stop after "s" and the test would miss truncation of binary values.
  ASSERT_TRUE(storage.Set("Ovrix.Twitter.TwitterController.ConsumerSecret",
                          std::string("s\0\xff\xE7\x8C\xAB", 6)));
  ASSERT_TRUE(storage.Set("Ovrix.Twitter.TwitterController.AccessToken", "token-2"));

  ProtectedStorage again;
  EXPECT_EQ(again.Get("Ovrix.Twitter.TwitterController.AccessToken"), "token-2");
  EXPECT_EQ(again.Get("Ovrix.Twitter.TwitterController.ConsumerSecret"),
            std::string("s\0\xff\xE7\x8C\xAB", 6));
  EXPECT_TRUE(again.Delete("Ovrix.Twitter.TwitterController.AccessToken"));
  EXPECT_TRUE(again.Delete("never-set"));
  // The deletion went through the other instance, so this one must not answer from values it
  // remembers.
  EXPECT_FALSE(storage.Get("Ovrix.Twitter.TwitterController.AccessToken").has_value());
  EXPECT_TRUE(storage.Get("Ovrix.Twitter.TwitterController.ConsumerSecret").has_value());
}

TEST_F(ProtectedStorageTest, KeyFileIsPrivateAndSecretsAreNotStoredInTheClear) {
  ProtectedStorage storage;
  ASSERT_TRUE(storage.Set("password-like", "hunter2-plaintext"));
  struct stat st{};
  // lstat describes the path itself, so a link here would not pass on the strength of its target's
  // mode and size.
  ASSERT_EQ(::lstat(KeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(::lstat(DataPath().c_str(), &st), 0);
  // Only the group and other bits must be clear; the owner's bits are left open, unlike the exact
  // 0600 asked of the key.
  EXPECT_EQ(st.st_mode & 077, 0u);
  const std::string raw = ReadRaw(DataPath());
  EXPECT_EQ(raw.find("hunter2-plaintext"), std::string::npos);
  EXPECT_EQ(raw.find("password-like"), std::string::npos);
}

TEST_F(ProtectedStorageTest, KeyFileWithLooserModeIsRefusedAndNothingIsLost) {
  ProtectedStorage storage;
  ASSERT_TRUE(storage.Set("name", "value"));
  const std::string sealedBefore = ReadRaw(DataPath());
  const std::string keyBefore = ReadRaw(KeyPath());
  // This makes the mode 0640: a single extra read bit for the group is enough for refusal.
  fs::permissions(KeyPath(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  LogCapture capture;
  EXPECT_FALSE(storage.Get("name").has_value());
  EXPECT_FALSE(storage.Set("name", "other"));
  EXPECT_FALSE(storage.Delete("name"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "0600"));
  // Refused calls must leave both files byte for byte as they were, which is why restoring the
  // mode below brings the value back.
  EXPECT_EQ(ReadRaw(DataPath()), sealedBefore);
  EXPECT_EQ(ReadRaw(KeyPath()), keyBefore);
  fs::permissions(KeyPath(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(storage.Get("name"), "value");
}

TEST_F(ProtectedStorageTest, KeyFileThatIsALinkIsRefused) {
  WriteRaw(outside_ / "key", std::string(32, 'k'));
  // The target has 32 bytes and mode 0600, like a genuine key, so the link is what gets it
  // refused.
  fs::permissions(outside_ / "key", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(outside_ / "key", KeyPath());
  ProtectedStorage storage;
  LogCapture capture;
  EXPECT_FALSE(storage.Set("name", "value"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "key file"));
  EXPECT_FALSE(fs::exists(DataPath()));
}

TEST_F(ProtectedStorageTest, TamperedSealedFileIsKeptAsideAndStorageStartsEmpty) {
  ProtectedStorage storage;
  ASSERT_TRUE(storage.Set("name", "value"));
  std::string sealed = ReadRaw(DataPath());
  // Flips one bit of the middle byte and keeps the length, so a size check alone would not notice.
  sealed[sealed.size() / 2] ^= 0x20;
  WriteRaw(DataPath(), sealed);
  LogCapture capture;
  EXPECT_FALSE(storage.Get("name").has_value());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "kept as"));
  const auto aside = AsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadRaw(aside[0]), sealed);
  ASSERT_TRUE(storage.Set("fresh", "1"));
  EXPECT_EQ(storage.Get("fresh"), "1");
  // Still one: the Set and Get after the fresh start must not put another file aside.
  EXPECT_EQ(AsideFiles().size(), 1u);
}

TEST_F(ProtectedStorageTest, SealedFileWithoutItsKeyIsKeptAside) {
  ProtectedStorage storage;
  ASSERT_TRUE(storage.Set("name", "value"));
  const std::string sealed = ReadRaw(DataPath());
  fs::remove(KeyPath());
  LogCapture capture;
  EXPECT_FALSE(storage.Get("name").has_value());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "orphaned"));
  const auto aside = AsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadRaw(aside[0]), sealed);
  // Set must succeed although the old key is gone, and the orphaned data must not block it.
  EXPECT_TRUE(storage.Set("name", "new"));
  EXPECT_EQ(storage.Get("name"), "new");
}

TEST_F(ProtectedStorageTest, ReadingNeverCreatesFiles) {
  // The folder does not exist yet: Get must leave it so, and the first successful Set creates it
  // along with the key.
  ProtectedStorage storage(base_ / "not-yet");
  EXPECT_FALSE(storage.Get("name").has_value());
  EXPECT_FALSE(fs::exists(base_ / "not-yet"));
  EXPECT_TRUE(storage.Set("name", "v"));
  EXPECT_TRUE(fs::exists(base_ / "not-yet" / ProtectedStorage::kKeyFile));
}

}  // namespace
}  // namespace engine
