/*
 * Runs the Files calls on a real temporary folder and checks each outcome twice where it matters:
 * by what Files returns and by raw reads that bypass it. The fixture puts the data folder beside a
 * sibling folder, and the confinement tests plant a file in that sibling to see whether anything
 * reached it. Refusals are expected as false or an empty optional, with the reason in the log, so
 * a LogCapture is set up before the refused calls.
 */
#include "engine/platform/files.h"

#include "engine/core/log.h"
#include "platform_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using FilesTest = testing_support::TempDataFolder;

// The exact comparison after the second write shows that the old text is replaced, not appended
// to. The bytes outside ASCII must come back unchanged, and a relative path and the absolute path
// of the same file must read alike.
TEST_F(FilesTest, WritesReadsAndReplacesTextInsideTheDataFolder) {
  ASSERT_TRUE(Files::WriteText("note.txt", "first", false));
  ASSERT_TRUE(Files::WriteText("note.txt", "\xE7\x8C\xAB second", false));
  EXPECT_EQ(ReadRaw(data_ / "note.txt"), "\xE7\x8C\xAB second");
  EXPECT_EQ(Files::ReadText("note.txt"), "\xE7\x8C\xAB second");
  EXPECT_EQ(Files::ReadText(data_ / "note.txt"), "\xE7\x8C\xAB second");
  EXPECT_TRUE(Files::FileExists("note.txt"));
  // No temporary files are left behind.
  EXPECT_EQ(Files::ListFiles(""), std::vector<std::string>{(data_ / "note.txt").string()});
}

TEST_F(FilesTest, ByteOrderMarkIsWrittenOnlyWhenAskedAndNotReadBack) {
  ASSERT_TRUE(Files::WriteText("bom.csv", "a,b", true));
  ASSERT_TRUE(Files::WriteText("plain.csv", "a,b", false));
  // The literal is split because a hex escape takes every hex digit that follows: the "a" of "a,b"
  // would otherwise become part of the last escape.
  EXPECT_EQ(ReadRaw(data_ / "bom.csv"), "\xEF\xBB\xBF" "a,b");
  EXPECT_EQ(ReadRaw(data_ / "plain.csv"), "a,b");
  EXPECT_EQ(Files::ReadText("bom.csv"), "a,b");
}

// WriteText does not make parent folders, while CreateDirectory makes both levels of "save/deep"
// in one call.
TEST_F(FilesTest, WritingNeedsAnExistingFolder) {
  LogCapture capture;
  EXPECT_FALSE(Files::WriteText("save/data.txt", "x", false));
  ASSERT_TRUE(Files::CreateDirectory("save/deep"));
  EXPECT_TRUE(Files::DirectoryExists("save"));
  EXPECT_TRUE(Files::DirectoryExists("save/deep"));
  EXPECT_TRUE(Files::WriteText("save/data.txt", "x", false));
  EXPECT_EQ(ReadRaw(data_ / "save" / "data.txt"), "x");
}

TEST_F(FilesTest, ListsFilesWithFullPathsFlatOrRecursive) {
  ASSERT_TRUE(Files::CreateDirectory("a/b"));
  ASSERT_TRUE(Files::WriteText("top.txt", "1", false));
  ASSERT_TRUE(Files::WriteText("a/mid.txt", "2", false));
  ASSERT_TRUE(Files::WriteText("a/b/low.txt", "3", false));
  EXPECT_EQ(Files::ListFiles(""), std::vector<std::string>{(data_ / "top.txt").string()});
  EXPECT_EQ(Files::ListFiles("a"), std::vector<std::string>{(data_ / "a" / "mid.txt").string()});
  // The vectors are compared in order, so the recursive listing has to come sorted by path:
  // "a/b/low.txt", "a/mid.txt", "top.txt". Folders themselves are not listed.
  EXPECT_EQ(Files::ListFiles("", true),
            (std::vector<std::string>{(data_ / "a" / "b" / "low.txt").string(),
                                      (data_ / "a" / "mid.txt").string(),
                                      (data_ / "top.txt").string()}));
}

struct EscapeCase {
  // Becomes part of the test's name, so it must be unique in the table and hold just letters,
  // digits and underscores.
  const char* name;
  std::string path;
};

class FilesConfinementTest : public FilesTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(FilesConfinementTest, PathsLeavingTheDataFolderAreRefused) {
  // The text makes damage visible: an overwrite would change it, and a deleted file would read
  // back as an empty string.
  WriteRaw(outside_ / "victim.txt", "keep");
  std::string path = GetParam().path;
  // "@" stands for the temporary base folder, which differs per run.
  if (const auto at = path.find('@'); at != std::string::npos) path.replace(at, 1, base_.string());
  LogCapture capture;
  EXPECT_FALSE(Files::Resolve(path).has_value());
  EXPECT_FALSE(Files::WriteText(path, "overwritten", false));
  EXPECT_FALSE(Files::ReadText(path).has_value());
  EXPECT_FALSE(Files::DeleteFile(path));
  EXPECT_FALSE(Files::CreateDirectory(path));
  EXPECT_EQ(ReadRaw(outside_ / "victim.txt"), "keep");
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "data folder"));
}

// A ".." is refused wherever it stands, even in "a/../victim.txt", which would end up inside the
// folder again. "@/data2" begins with the same characters as "@/data", so comparing paths as plain
// strings would let it through; whole path components have to match.
INSTANTIATE_TEST_SUITE_P(
    Table, FilesConfinementTest,
    ::testing::Values(EscapeCase{"parent", "../outside/victim.txt"},
                      EscapeCase{"inner_parent", "a/../../outside/victim.txt"},
                      EscapeCase{"parent_staying_inside", "a/../victim.txt"},
                      EscapeCase{"absolute_outside", "@/outside/victim.txt"},
                      EscapeCase{"absolute_sibling_prefix", "@/data2/victim.txt"},
                      EscapeCase{"absolute_with_parent", "@/data/../outside/victim.txt"},
                      EscapeCase{"system_file", "/etc/passwd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, SymbolicLinksBelowTheDataFolderAreNeverFollowed) {
  WriteRaw(outside_ / "victim.txt", "keep");
  // One link is to a folder and one to a file, so both a link in the middle of a path and a link
  // as its last part are tried.
  fs::create_symlink(outside_, data_ / "linkdir");
  fs::create_symlink(outside_ / "victim.txt", data_ / "linkfile");
  LogCapture capture;
  EXPECT_FALSE(Files::WriteText("linkdir/victim.txt", "overwritten", false));
  EXPECT_FALSE(Files::WriteText("linkdir/new.txt", "x", false));
  EXPECT_FALSE(Files::WriteText("linkfile", "overwritten", false));
  EXPECT_FALSE(Files::ReadText("linkfile").has_value());
  EXPECT_FALSE(Files::ReadText("linkdir/victim.txt").has_value());
  EXPECT_FALSE(Files::CreateDirectory("linkdir/sub"));
  EXPECT_FALSE(Files::DirectoryExists("linkdir"));
  // The data folder holds nothing but the two links, so an empty list means that neither was
  // listed or walked into.
  EXPECT_TRUE(Files::ListFiles("", true).empty());
  EXPECT_TRUE(Files::ListFiles("linkdir").empty());
  EXPECT_EQ(ReadRaw(outside_ / "victim.txt"), "keep");
  // A false result alone would not show that nothing was created on the far side of the link.
  EXPECT_FALSE(fs::exists(outside_ / "new.txt"));
  EXPECT_FALSE(fs::exists(outside_ / "sub"));
}

TEST_F(FilesTest, DeleteAllFilesEmptiesEveryFolderButKeepsTheFolders) {
  ASSERT_TRUE(Files::CreateDirectory("a/b"));
  ASSERT_TRUE(Files::CreateDirectory("empty"));
  ASSERT_TRUE(Files::WriteText("top.txt", "1", true));
  ASSERT_TRUE(Files::WriteText("a/mid.txt", "2", false));
  ASSERT_TRUE(Files::WriteText("a/b/low.txt", "3", false));
  WriteRaw(outside_ / "victim.txt", "keep");
  fs::create_symlink(outside_, data_ / "a" / "linkdir");
  fs::create_symlink(outside_ / "victim.txt", data_ / "linkfile");

  EXPECT_TRUE(Files::DeleteAllFiles());

  EXPECT_TRUE(Files::ListFiles("", true).empty());
  EXPECT_TRUE(fs::is_directory(data_ / "a" / "b"));
  EXPECT_TRUE(fs::is_directory(data_ / "empty"));
  // symlink_status looks at the link itself, where a plain exists would follow it and answer for
  // the target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(data_ / "linkfile")));
  // The links went as names; what they pointed at is untouched.
  EXPECT_EQ(ReadRaw(outside_ / "victim.txt"), "keep");
}

// With no folder there is nothing to delete, which counts as success.
TEST_F(FilesTest, DeleteAllFilesWithoutADataFolderIsNotAnError) {
  Platform::SetDataFolder(base_ / "never-made");
  EXPECT_TRUE(Files::DeleteAllFiles());
}

TEST_F(FilesTest, DeleteFileRemovesOneFile) {
  ASSERT_TRUE(Files::WriteText("x.txt", "1", false));
  EXPECT_TRUE(Files::DeleteFile("x.txt"));
  EXPECT_FALSE(Files::FileExists("x.txt"));
  // A file that is already gone is a failure here, unlike the missing folder in DeleteAllFiles.
  EXPECT_FALSE(Files::DeleteFile("x.txt"));
}

}  // namespace
}  // namespace engine
