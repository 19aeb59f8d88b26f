// Screen files go out unchanged in blocks of 256 bytes, up to the
// end-of-file byte, to the caller and the local screen.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/screen_file_cache.h"
#include "tests/framework/io_fixture.h"

namespace soe::test {
namespace {

using ShowFileTest = IoTest;

// Letters only, so the end-of-file byte never turns up by accident. The run repeats after 26 and
// 256 is not a multiple of 26, so a block sent twice or out of order changes the text.
std::string Pattern(size_t size) {
  std::string s;
  for (size_t i = 0; i < size; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// One size for each send, in order, to show how the bytes were split and not just what they were.
std::vector<size_t> SendSizes(const std::vector<Send>& sends) {
  std::vector<size_t> sizes;
  for (const Send& s : sends) sizes.push_back(s.bytes.size());
  return sizes;
}

TEST_F(ShowFileTest, AFileGoesOutInBlocksOf256Bytes) {
  const std::string content = Pattern(600);
  h.dir.Write("ANSI/pic.ans", content);
  door.ShowFile("ANSI/pic.ans", 0, 1);
  EXPECT_EQ(sent(), content);
  // 600 bytes are two full blocks and a rest of 600 - 512 = 88.
  EXPECT_EQ(SendSizes(sends), (std::vector<size_t>{256, 256, 88}));
}

TEST_F(ShowFileTest, EveryByteUpToTheEndOfFileMarkIsSent) {
  struct Case {
    std::string name, content, shown;
  };
  // SAUCE is a description that art files carry after their end-of-file byte; a caller must not
  // see it.
  const std::string sauce = "SAUCE00title";
  // In the second-block case the mark sits at offset 300, 44 bytes into that block, so the search
  // cannot stop after the first 256. "\x1a" and "after" are two literals because a hex escape
  // would otherwise take the "af" as further digits.
  const std::vector<Case> cases = {
      {"no mark: the last byte too", Pattern(300), Pattern(300)},
      {"one byte", "x", "x"},
      {"mark at the end", "\x1b[2Jhello\x1a", "\x1b[2Jhello"},
      {"SAUCE after the mark", "art\x1a" + sauce, "art"},
      {"mark in the second block", Pattern(300) + "\x1a" + Pattern(10), Pattern(300)},
      {"mark first",
       "\x1a"
       "after",
       ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    // A new session for each case, because sent() keeps everything sent so far.
    IoSession s;
    s.h.dir.Write("f.ans", c.content);
    s.door.ShowFile("f.ans", 0, 1);
    EXPECT_EQ(s.sent(), c.shown) << c.name;
  }
}

TEST_F(ShowFileTest, BytesAreSentUnchangedAndTheCursorBookkeepingStays) {
  h.dir.Write("codes.ans", "}A} ~b~\r\n\xdb\xb0");
  // The file contains a line end, so a door that counted its characters would move away from row 7
  // and column 9.
  door.output().SetCursorRow(7);
  door.output().SetCursorCol(9);
  door.ShowFile("codes.ans", 0, 1);
  EXPECT_EQ(sent(), "}A} ~b~\r\n\xdb\xb0");
  EXPECT_EQ(door.output().cursorRow(), 7);
  EXPECT_EQ(door.output().cursorCol(), 9);
}

TEST_F(ShowFileTest, ThePictureIsCopiedToTheLocalScreenAndMayCoverTheStatusRows) {
  h.dir.Write("full.ans", "\x1b[1;1H\x1b[1;33;44mTop\x1b[25;1HFoot\x1b[0m");
  door.ShowFile("full.ans", 0, 1);
  EXPECT_EQ(Cells(localScreen(), 1, 1, 3), "Top");
  // Bright (1) yellow (33) on blue (44) in ANSI numbers is foreground 14 and background 1 in PC
  // colours.
  EXPECT_EQ(localScreen().At(1, 1).attr, (Attribute{14, 1, false}));
  EXPECT_EQ(Cells(localScreen(), 25, 1, 4), "Foot");
  // The window still ends at row 23 although the picture has written to row 25.
  EXPECT_EQ(localScreen().WindowBottom(), 23);
  EXPECT_EQ(Cells(callerScreen(), 25, 1, 4), "Foot");
}

TEST_F(ShowFileTest, LocalModeAndLocalDisplaySteerWhereTheFileGoes) {
  h.dir.Write("a.ans", "hello");
  door.user().localMode = true;
  door.ShowFile("a.ans", 0, 1);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(Cells(localScreen(), 1, 1, 5), "hello");

  // Clears the "hello" of the first showing, which would otherwise still stand there and spoil the
  // last check.
  door.screen().Clear(Attribute{});
  door.user().localMode = false;
  door.user().localDisplay = false;
  door.ShowFile("a.ans", 0, 1);
  EXPECT_EQ(sent(), "hello");
  EXPECT_EQ(Cells(localScreen(), 1, 1, 5), "     ");
}

TEST_F(ShowFileTest, ANameWithSurroundingBlanksIsFound) {
  h.dir.Write("menu.ans", "menu");
  door.ShowFile("  menu.ans  ", 0, 1);
  EXPECT_EQ(sent(), "menu");
}

TEST_F(ShowFileTest, AMissingFileSaysSoCentredInRedAndPauses) {
  // From row 4 the first line end leads to row 5, where the message goes, and the last one to row
  // 6. Its 15 characters start at column (80 - 15) / 2 = 32, rounded down.
  door.output().SetCursorRow(4);
  door.ShowFile("nothere.ans", 0, 1);
  // A line end before the message, the message with a bell, a line end.
  EXPECT_EQ(sent(), "\r\n\x1b[5;32f\x1b[1;31;40mFile not found!\x1b[0m\a\r\n");
  EXPECT_EQ(Cells(callerScreen(), 5, 32, 15), "File not found!");
  EXPECT_EQ(callerScreen().At(5, 32).attr.fg, 12);
  EXPECT_EQ(door.output().cursorRow(), 6);
  // 36 timer ticks at 18.2 a second, just under 2 seconds on the test clock.
  EXPECT_DOUBLE_EQ(h.clock.slept(), 2 * 18 / 18.2);
}

TEST_F(ShowFileTest, LocalKeysPressedDuringTheDisplayAreLost) {
  h.dir.Write("long.ans", Pattern(600));
  h.console.Press('a');
  InputSource* sources[] = {&h.console};
  // A wait of no length lets the console take the pressed key into its buffer. The assertion then
  // makes sure there is a key to lose; without it the test could pass for the wrong reason.
  h.clock.WaitForInput(sources, 0);
  ASSERT_TRUE(h.console.InputBuffered());
  door.ShowFile("long.ans", 0, 1);
  EXPECT_FALSE(h.console.InputBuffered());
}

// A file clock an hour ahead: every file of the test is old.
int64_t AnHourAhead() { return SystemFileClock() + 3'600'000'000'000; }

// A screen shown again while its file is unchanged comes from the copy
// kept of it: a file held alone by a writer still shows. Any change of
// the file, a fresh file, or a file gone shows what is there now.
TEST(ScreenCopies, AreShownOnlyWhileTheFileIsUnchangedAndOld) {
  // Shows the picture, lets the given step change or lock the file, shows it again and returns
  // only what the second showing sent. The file clock decides whether the file counts as old
  // enough for its copy to be used.
  auto showTwice = [](FileClock fileClock, const std::function<void(SessionHarness&)>& between) {
    IoSession s(fileClock);
    s.h.dir.Write("ANSI/pic.ans", "first picture\x1aSAUCE");
    s.door.ShowFile("ANSI/pic.ans", 0, 1);
    EXPECT_EQ(s.sent(), "first picture");
    between(s.h);
    s.door.ShowFile("ANSI/pic.ans", 0, 1);
    return s.sent().substr(std::string("first picture").size());
  };
  const auto path = [](SessionHarness& h) { return (h.dir / "ANSI/pic.ans").string(); };
  // Declared outside the lambdas so that the lock outlives the step that takes it and still holds
  // during the second showing; reset() lets it go before the next case.
  std::optional<SharedFile> writer;
  TestClock writerClock;
  const auto lockedAlone = [&](SessionHarness& h) {
    writer = SharedFile::Open(path(h), SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive,
                              SharedFile::Create::kNo, ShareRetry{}, writerClock);
  };
  EXPECT_EQ(showTwice(AnHourAhead, lockedAlone), "first picture");
  writer.reset();
  // By the real clock the file has only just been written, so no copy serves it: the second
  // showing needs the file itself, which the writer holds alone.
  EXPECT_EQ(showTwice(SystemFileClock, lockedAlone),
            "\r\n\x1b[2;32f\x1b[1;31;40mFile not found!\x1b[0m\a\r\n");
  writer.reset();

  EXPECT_EQ(
      showTwice(AnHourAhead, [](SessionHarness& h) { h.dir.Write("ANSI/pic.ans", "second"); }),
      "second");
  // The same length, the modification stamp put back: the change stamp tells.
  EXPECT_EQ(showTwice(AnHourAhead,
                      [&](SessionHarness& h) {
                        struct stat before {};
                        ASSERT_EQ(::stat(path(h).c_str(), &before), 0);
                        h.dir.Write("ANSI/pic.ans", "FIRST PICTURE\x1aSAUCE");
                        // Puts both stamps back after the rewrite. Setting them moves the file's
                        // change stamp to the present, and a program cannot set that one back, so
                        // it gives the new content away.
                        const struct timespec times[2] = {before.st_atim, before.st_mtim};
                        ASSERT_EQ(::utimensat(AT_FDCWD, path(h).c_str(), times, 0), 0);
                      }),
            "FIRST PICTURE");
  const std::string notFound = "\r\n\x1b[2;32f\x1b[1;31;40mFile not found!\x1b[0m\a\r\n";
  EXPECT_EQ(showTwice(AnHourAhead, [&](SessionHarness& h) { std::filesystem::remove(path(h)); }),
            notFound);
  // The link leads to the same text as before, yet neither the old copy nor the link's target may
  // be shown.
  EXPECT_EQ(showTwice(AnHourAhead,
                      [&](SessionHarness& h) {
                        h.dir.Write("ANSI/elsewhere.ans", "first picture");
                        std::filesystem::remove(path(h));
                        std::filesystem::create_symlink("elsewhere.ans", path(h));
                      }),
            notFound);
}

TEST(ScreenCopies, KeepOnlySmallScreensWithinTheirBound) {
  ScreenFileCache cache(AnHourAhead);
  // One byte over the limit for a single copy, so it must not be kept.
  const std::string big(ScreenFileCache::kLargestCopy + 1, 'x');
  ScratchDir dir;
  dir.Write("big.ans", big);
  // VersionAt is dereferenced, so the file has to be on disk before its version is asked for.
  cache.Keep(dir / "big.ans", *VersionAt(dir / "big.ans"), AnHourAhead(), big);
  EXPECT_EQ(cache.Held(dir / "big.ans", VersionAt(dir / "big.ans")), nullptr);
  // Five copies of 64 KB do not fit in 256 KB: the oldest goes.
  const std::string full(ScreenFileCache::kLargestCopy, 'y');
  // Four copies fill the 256 KB exactly; the fifth pushes out s0 and only s0.
  for (int i = 0; i < 5; ++i) {
    const std::string name = "s" + std::to_string(i) + ".ans";
    dir.Write(name, full);
    cache.Keep(dir / name, *VersionAt(dir / name), AnHourAhead(), full);
  }
  EXPECT_EQ(cache.Held(dir / "s0.ans", VersionAt(dir / "s0.ans")), nullptr);
  for (int i = 1; i < 5; ++i) {
    const auto path = dir / ("s" + std::to_string(i) + ".ans");
    EXPECT_NE(cache.Held(path, VersionAt(path)), nullptr);
  }
}

// A name in another letter case is found, and its copy is kept under the
// name found: shown again while a writer holds the file alone, it still
// shows.
TEST(ScreenCopies, ANameInAnotherLetterCaseIsFoundAndKept) {
  IoSession s(AnHourAhead);
  s.h.dir.Write("ANSI/Main.ans", "menu");
  s.door.ShowFile("ANSI/MAIN.ANS", 0, 1);
  TestClock writerClock;
  // With the file locked alone, the second showing can only come from the copy, and it asks in a
  // third spelling. Had the copy been kept under the name asked for, it would not be found.
  const SharedFile writer = SharedFile::Open(
      s.h.dir / "ANSI/Main.ans", SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive,
      SharedFile::Create::kNo, ShareRetry{}, writerClock);
  s.door.ShowFile("ANSI/main.ans", 0, 1);
  EXPECT_EQ(s.sent(), "menumenu");
}

// Only a plain file is shown: a pipe, a directory or a link to a plain
// file says "File not found!" (a pipe is never opened, so nothing waits
// for a writer).
TEST(ScreenCopies, OnlyAPlainFileIsShown) {
  const std::string notFound = "\r\n\x1b[2;32f\x1b[1;31;40mFile not found!\x1b[0m\a\r\n";
  // The last name exists only as link.ans, so the search in other letter cases must refuse a link
  // too.
  for (const char* name : {"ANSI/pipe.ans", "ANSI/dir.ans", "ANSI/link.ans", "ANSI/LINK.ANS"}) {
    IoSession s(AnHourAhead);
    s.h.dir.Write("ANSI/real.ans", "picture");
    ASSERT_EQ(::mkfifo((s.h.dir / "ANSI/pipe.ans").c_str(), 0600), 0);
    std::filesystem::create_directory(s.h.dir / "ANSI/dir.ans");
    std::filesystem::create_symlink("real.ans", s.h.dir / "ANSI/link.ans");
    s.door.ShowFile(name, 0, 1);
    EXPECT_EQ(s.sent(), notFound) << name;
  }
}

TEST_F(ShowFileTest, FileOpenableAndFileMissing) {
  h.dir.Write("here.dat", "x");
  std::string deep;
  // Six times 29 characters and the 10 of the file name make 184, well past 79.
  for (int i = 0; i < 6; ++i) deep += "a-rather-long-directory-name/";
  deep += "screen.ans";
  ASSERT_GT(deep.size(), 79u);
  h.dir.Write(deep, "x");
  std::filesystem::create_directories(h.dir / "folder");

  struct Case {
    std::string name;
    int16_t openable, missing;
  };
  // True is -1 and false is 0. The two questions are not opposites: a folder cannot be opened as a
  // file but is not missing either, so both give 0. The name of 9 characters ends in a zero byte,
  // which must not keep the file from being found.
  const std::vector<Case> cases = {
      {"", 0, -1},         {"here.dat", -1, 0}, {std::string("here.dat\0", 9), -1, 0},
      {"gone.dat", 0, -1}, {deep, -1, 0},       {"folder", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(door.FileOpenable(c.name), c.openable) << c.name;
    EXPECT_EQ(door.FileMissing(c.name), c.missing) << c.name;
  }
}

TEST_F(ShowFileTest, NamesAreTakenFromTheWorkDirectory) {
  h.dir.Write("only-here.ans", "found");
  // If the tests ran inside the scratch directory, the bare name would be found either way and
  // prove nothing.
  ASSERT_NE(std::filesystem::current_path(), h.dir.path());
  EXPECT_EQ(door.FileOpenable("only-here.ans"), -1);
  EXPECT_EQ(door.FileOpenable((h.dir / "only-here.ans").string()), -1);
}

}  // namespace
}  // namespace soe::test
