/*
 * Runs RecoverFile against fakes for the source medium, the clock, the keys and the prompter, and
 * checks the target it writes into a real temporary folder mapped as drive D. FakeSource serves
 * chosen bytes. Reads at chosen offsets can fail, stall, come up short or meet a vanished medium,
 * and FakeSource moves the shared FakeClock, so deadlines and title refreshes happen without real
 * waiting. FakeKeys injects stop requests by call count. The parameterised suites walk tables of
 * cases for the existing-target question, read faults, title timing and a missing medium, and
 * compare target bytes, counters and shown texts.
 */
#include "fileops/recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_env.h"
#include "support/scripted_prompter.h"

namespace kavo::fileops {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::CaseName;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using namespace std::chrono_literals;

// The target sits on drive D, which the fixture maps to its temporary folder. The source path is
// only a name: every read goes to FakeSource, and its file name src.bin is what appears in the
// titles.
constexpr char kTarget[] = "D:\\copy.bin";
constexpr char kSourcePath[] = "E:\\src.bin";

// Bytes that are never a filler, so a filler in the target can only come from the copy.
std::string SourceBytes(std::size_t length) {
  std::string bytes(length, 'a');
  // Cycles through the letters a to w, one per byte, so index 23 is 'a' again. No byte is NUL,
  // blank or '#', so any of those in the target was put there by the copy.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

// Time moves only when Advance is called. A run whose source never advances it sees a single
// instant, which is why the healthy test gets just one progress title.
class FakeClock final : public RecoveryClock {
 public:
  RecoveryTime Now() override { return now_; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  RecoveryTime now_{};
};

// A fault hits only a read that starts at exactly its mapped offset. The comments below imply a
// deadline 3 s after a read begins, so kSlow overshoots by one second and kAtDeadline lands right
// on it.
enum class Fault {
  kFail,        // the read reports an error
  kSlow,        // the data comes, but 4 s after the read began
  kAtDeadline,  // the data comes exactly 3 s after the read began
  kAbandoned,   // the reader gives up at the deadline
  kShort,       // half the bytes come, without an error
};

// A source whose reads fail or take time at chosen offsets; time passes on the fake clock.
class FakeSource final : public RecoverySource {
 public:
  FakeSource(std::string bytes, FakeClock& clock) : bytes_(std::move(bytes)), clock_(clock) {}

  // Keyed by the start offset of a read. A block read that starts elsewhere but covers a mapped
  // offset is not affected.
  std::map<std::uint64_t, Fault> faults;
  std::chrono::milliseconds blockReadTakes{0};  // every read of more than one byte
  int goneFromPresentCall = -1;                 // from this step on (0-based) the medium is missing
  // Every ReadAt call in order, as offset and requested size, failed ones included. Tests use it
  // for the read pattern and to prove that no read started inside a jumped stretch.
  std::vector<std::pair<std::uint64_t, std::size_t>> reads;

  // Never fails and leaves the error code untouched. The size it returns is what the copy treats
  // as the source length.
  std::optional<std::uint64_t> Open(std::error_code&) override { return bytes_.size(); }

  // Order matters. The call is logged first, then block time is charged, then the missing medium
  // is checked, then the offset's fault. A block read on a vanished medium therefore still costs
  // blockReadTakes.
  SourceRead ReadAt(std::uint64_t offset, std::span<char> out, RecoveryTime deadline) override {
    reads.emplace_back(offset, out.size());
    if (out.size() > 1) clock_.Advance(blockReadTakes);
    // Gone() reflects only the Present() calls made so far, so a read fails as missing only after
    // the copy has already been told the medium is absent.
    if (Gone()) return {0, std::make_error_code(std::errc::no_such_device)};
    const auto fault = faults.find(offset);
    if (fault != faults.end()) {
      switch (fault->second) {
        // The '#' fill lets the target reveal whether the copy wrote out a buffer that failed. The
        // cases expect NUL or blanks in its place.
        case Fault::kFail:
          std::fill(out.begin(), out.end(), '#');  // garbage left by a failed read
          return {0, std::make_error_code(std::errc::io_error)};
        case Fault::kSlow:
          // Falls through to the full Fill below. The data arrives complete but the clock stands 4
          // s later, past the deadline.
          clock_.Advance(4s);
          break;
        case Fault::kAtDeadline:
          // Moves the clock exactly to the deadline, however much of the time blockReadTakes
          // already used, so the read ends neither early nor late.
          clock_.Advance(
              std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_.Now()));
          break;
        case Fault::kAbandoned:
          clock_.Advance(
              std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_.Now()));
          return {0, std::make_error_code(std::errc::timed_out)};
        case Fault::kShort:
          // Returns half the request with no error. For example, a 1024-byte block at 1025 yields
          // 512 bytes covering 1025 to 1536, and the copy must fill the other half itself.
          return {Fill(offset, out.first(out.size() / 2)), {}};
      }
    }
    return {Fill(offset, out), {}};
  }

  bool Present() override {
    // The counter moves only when goneFromPresentCall is set, because && short-circuits. With
    // goneFromPresentCall 3, calls one to three return true and the fourth call, step 3 counted
    // from 0, returns false, as does every call after it.
    return !(goneFromPresentCall >= 0 && ++presentCalls_ > goneFromPresentCall);
  }

 private:
  // Same test as Present() but without counting, so checking it inside ReadAt does not shift the
  // step at which the medium disappears.
  bool Gone() const { return goneFromPresentCall >= 0 && presentCalls_ > goneFromPresentCall; }
  std::size_t Fill(std::uint64_t offset, std::span<char> out) const {
    // Clamps to the bytes left in the source. A 1024-byte request at 2049 in a 3000-byte source
    // copies 951 bytes and returns 951.
    const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    return n;
  }

  std::string bytes_;
  FakeClock& clock_;
  int presentCalls_ = 0;
};

// Stop requests at chosen calls (call 0 is the query made before the copy begins).
class FakeKeys final : public RecoveryKeys {
 public:
  // Call numbers count every TakeStopRequest call over the object's lifetime. Call k for k from 1
  // up comes just before step k-1, so {6} stops before position 5 and {1027} stops before the
  // block at 2049.
  std::set<int> stopAtCall;
  bool shift = false;
  bool TakeStopRequest() override { return stopAtCall.count(calls_++) != 0; }
  // Reports the same value on every call, so a test holds Shift for the whole run.
  bool SkipHeld() override { return shift; }

 private:
  int calls_ = 0;
};

class RecoveryTest : public testing::Test {
 protected:
  // folder_ is declared before drives_ and is therefore constructed first. That order is what lets
  // this initialiser read its path to map D:, so kTarget lands in the temporary folder.
  RecoveryTest() : drives_("D:=" + folder_.Path()) {}

  // Every run shares the fixture's prompter, keys and clock, so answers, statuses, call counts and
  // time carry over between runs in one test.
  RecoveryResult Recover(FakeSource& source) {
    return RecoverFile(kSourcePath, source, kTarget, {prompter_, keys_, clock_});
  }
  fs::path TargetHost() const { return fs::path(folder_.Path()) / "copy.bin"; }
  // Reads the whole target as bytes. A missing file reads as an empty string.
  std::string Target() const {
    std::ifstream in(TargetHost(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void WriteTarget(const std::string& bytes) const {
    std::ofstream(TargetHost(), std::ios::binary) << bytes;
  }
  // Counts only boxes with the stop question's text and Retry/Cancel buttons, so resume or
  // overwrite questions in the same run are not counted.
  std::size_t StopQuestions() const {
    return std::count_if(prompter_.shown.begin(), prompter_.shown.end(), [](const Message& m) {
      return m.text == RecoveryStopQuestion().text && m.buttons == MsgButtons::kRetryCancel;
    });
  }

  TempFolder folder_;
  ScopedDrives drives_;
  ScriptedPrompter prompter_;
  FakeKeys keys_;
  FakeClock clock_;
};

TEST_F(RecoveryTest, HealthyFileGoesByteByByteThroughTheHeaderThenInBlocks) {
  const std::string bytes = SourceBytes(3000);
  FakeSource source(bytes, clock_);
  const RecoveryResult result = Recover(source);

  EXPECT_EQ(result.outcome, RecoveryOutcome::kComplete);
  EXPECT_EQ(Target(), bytes);
  // Offsets 0 to 1024 are read one byte each, making 1025 reads. Then come a 1024-byte block at
  // 1025 and the remaining 3000 - 2049 = 951 bytes at 2049.
  ASSERT_EQ(source.reads.size(), 1025u + 2);
  for (std::uint64_t i = 0; i < 1025; ++i) {
    ASSERT_EQ(source.reads[i], std::make_pair(i, std::size_t{1})) << "step " << i;
  }
  EXPECT_EQ(source.reads[1025], std::make_pair(std::uint64_t{1025}, std::size_t{1024}));
  EXPECT_EQ(source.reads[1026], std::make_pair(std::uint64_t{2049}, std::size_t{951}));
  // The clock never moved: one title at the first step, then the end.
  EXPECT_EQ(prompter_.statuses,
            (std::vector<std::string>{"Copying src.bin - 0%(0 Bytes) copied- Reading Header",
                                      "Operation Complete"}));
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(prompter_.beeps, 1);
  EXPECT_EQ(result.skipped, 0u);
  // A clean run jumps nothing and writes no filler.
  EXPECT_EQ(result.filledBytes, 0u);
}

TEST_F(RecoveryTest, EmptySourceGivesAnEmptyTarget) {
  FakeSource source("", clock_);
  const RecoveryResult result = Recover(source);
  EXPECT_EQ(result.outcome, RecoveryOutcome::kComplete);
  // A zero-length source triggers no read, yet the target is still created with zero size.
  EXPECT_TRUE(source.reads.empty());
  ASSERT_TRUE(fs::exists(TargetHost()));
  EXPECT_EQ(fs::file_size(TargetHost()), 0u);
  // With no step to take, the header title never appears; only the completion status is set.
  EXPECT_EQ(prompter_.statuses, std::vector<std::string>{"Operation Complete"});
}

TEST_F(RecoveryTest, RefusalsComeBeforeAnyRead) {
  struct RefusalCase {
    const char* source;
    const char* target;
    RecoveryOutcome outcome;
  };
  // The first case names a drive nothing is mapped to. In the second, the source is the target
  // path itself, and the target is written with a lower-case drive, a "." segment and a trailing
  // backslash, which must still be recognised as the same file.
  const RefusalCase cases[] = {
      {kSourcePath, "Q:\\x.bin", RecoveryOutcome::kTargetFailed},  // on no drive
      {kTarget, "d:\\.\\copy.bin\\", RecoveryOutcome::kSameFile},  // spelt differently
  };
  // The existing "keep" target lets the test show that neither refusal touches it, and that no
  // resume or overwrite question is asked before refusing.
  WriteTarget("keep");
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.target);
    FakeSource source(SourceBytes(10), clock_);
    const RecoveryResult result =
        RecoverFile(c.source, source, c.target, {prompter_, keys_, clock_});
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_TRUE(source.reads.empty());
  }
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(Target(), "keep");
}

// --- An existing target: resume, start over, overwrite --------------------------------------

struct TargetCase {
  // One row per answer to the existing-target question. Which buttons are offered depends on
  // whether the old target is shorter than the 3000-byte source, the same length, or longer.
  const char* name;
  std::size_t existing;  // bytes of "X" already in the target
  MsgAnswer answer;
  MsgButtons asked;
  RecoveryOutcome outcome;
  std::size_t keptOld;      // the old target's bytes still at the front after the copy
  std::uint64_t firstRead;  // where reading began
};

constexpr std::size_t kLength = 3000;
// Only a marker. Declined rows return before firstRead is compared.
constexpr std::uint64_t kNoRead = ~std::uint64_t{0};

// In the rows that resume, reading starts at the old length: 2000 is past the 1025-byte header, so
// it starts as a block, while 500 is inside the header and goes on byte by byte. No, OK and the
// longer target all start at 0. In the longer case the expected target equals the 3000 source
// bytes exactly, which proves the 4000-byte file was truncated.
constexpr TargetCase kTargetCases[] = {
    {"shorter, Yes resumes at its length", 2000, MsgAnswer::kYes, MsgButtons::kYesNoCancel,
     RecoveryOutcome::kComplete, 2000, 2000},
    {"shorter inside the header, Yes resumes byte by byte", 500, MsgAnswer::kYes,
     MsgButtons::kYesNoCancel, RecoveryOutcome::kComplete, 500, 500},
    {"shorter, No starts over", 2000, MsgAnswer::kNo, MsgButtons::kYesNoCancel,
     RecoveryOutcome::kComplete, 0, 0},
    {"shorter, Cancel keeps it", 2000, MsgAnswer::kCancel, MsgButtons::kYesNoCancel,
     RecoveryOutcome::kDeclined, 2000, kNoRead},
    {"same length, OK overwrites", kLength, MsgAnswer::kOk, MsgButtons::kOkCancel,
     RecoveryOutcome::kComplete, 0, 0},
    {"same length, Cancel keeps it", kLength, MsgAnswer::kCancel, MsgButtons::kOkCancel,
     RecoveryOutcome::kDeclined, kLength, kNoRead},
    {"longer, OK empties it first", 4000, MsgAnswer::kOk, MsgButtons::kOkCancel,
     RecoveryOutcome::kComplete, 0, 0},
};

// GoogleTest prints a parameter through this overload, so failures show the case's name instead of
// the raw struct.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class RecoveryTargetTest : public RecoveryTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(RecoveryTargetTest, AnswerDecidesWhereTheCopyStarts) {
  const TargetCase& c = GetParam();
  const std::string bytes = SourceBytes(kLength);
  const std::string old(c.existing, 'X');
  WriteTarget(old);
  // Exactly one answer is queued, matching the single question each row expects.
  prompter_.answers = {c.answer};
  FakeSource source(bytes, clock_);
  const RecoveryResult result = Recover(source);

  EXPECT_EQ(result.outcome, c.outcome);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].buttons, c.asked);
  // A declined run must leave the old bytes, read nothing and set no status.
  if (c.outcome == RecoveryOutcome::kDeclined) {
    EXPECT_EQ(Target(), old);
    EXPECT_TRUE(source.reads.empty());
    EXPECT_TRUE(prompter_.statuses.empty());
    return;
  }
  // The front keeps the old "X" bytes up to keptOld and the rest comes from the source. For the
  // 2000-byte resume that is 2000 X's followed by source bytes 2000 to 2999.
  EXPECT_EQ(Target(), old.substr(0, c.keptOld) + bytes.substr(c.keptOld));
  ASSERT_FALSE(source.reads.empty());
  EXPECT_EQ(source.reads.front().first, c.firstRead);
  // resumedAt equals the number of old bytes kept: 0 when starting over or overwriting.
  EXPECT_EQ(result.resumedAt, c.keptOld);
}

// Each instance is named by passing its row's name through CaseName.
INSTANTIATE_TEST_SUITE_P(Answers, RecoveryTargetTest, testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(RecoveryTest, QuestionsUseTheProductTexts) {
  // A 5-byte target against a 10-byte source draws the resume question. The 10-byte target written
  // next draws the overwrite question. Both are cancelled, so nothing is copied.
  WriteTarget("short");
  prompter_.answers = {MsgAnswer::kCancel};
  FakeSource shorter(SourceBytes(10), clock_);
  Recover(shorter);
  WriteTarget(SourceBytes(10));
  prompter_.answers = {MsgAnswer::kCancel};
  FakeSource same(SourceBytes(10), clock_);
  Recover(same);

  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_EQ(prompter_.shown[0].text,
            "This folder already contains an incomplete copy of the source file. Do you want to "
            "resume from the previous session.\r\nPress No to start over again.");
  EXPECT_EQ(prompter_.shown[1].text,
            "The target file already exists. Do you want to overwrite it?");
  EXPECT_EQ(prompter_.shown[1].icon, MsgIcon::kQuestion);
  // No stop happens in this test, so the stop question's text and icon are checked straight from
  // RecoveryStopQuestion().
  EXPECT_EQ(RecoveryStopQuestion().text,
            "Press Retry  if you choose to continue.\r\nPress Cancel to stop the copy process.\r\n"
            "Note that the session can then be resumed later by starting the operation again.");
  EXPECT_EQ(RecoveryStopQuestion().icon, MsgIcon::kWarning);
}

// --- Reads that fail or stall at chosen offsets ---------------------------------------------

// 1025 header bytes, then four whole blocks at 1025, 2049, 3073 and 4097.
constexpr std::size_t kFaultLength = 5121;

// A stretch where the expected target differs from the source bytes.
struct Patch {
  std::uint64_t from;
  std::size_t count;
  char byte;  // NUL also stands for a stretch jumped over: never written, it reads as NUL
};

struct FaultCase {
  const char* name;
  std::vector<std::pair<std::uint64_t, Fault>> faults;
  std::vector<Patch> patches;  // the target = the source with these stretches replaced
  // skipped counts jumps. filled counts bytes written as NUL or blank for data that never arrived:
  // a failed header byte counts 1, a failed block 1024, a short read its missing half. Jumped
  // bytes count 0.
  std::uint32_t skipped;
  std::uint64_t filled;
  std::uint64_t position = kFaultLength;  // where the copy ended
};

// A slow block keeps its data, but the copy then jumps the next 1024 bytes. Slow 2049 leaves 3073
// to 4096 as NUL. Slow 4097 ends at 5121, so the jump lands at 6145, past the end. In the double
// case, slow 1025 jumps to 3073, which is slow again and jumps from 4097 to exactly 5121. Header
// bytes never cause a jump.
const FaultCase kFaultCases[] = {
    {"failed header byte becomes NUL", {{7, Fault::kFail}}, {{7, 1, '\0'}}, 0, 1},
    {"abandoned header byte becomes NUL without a jump",
     {{5, Fault::kAbandoned}},
     {{5, 1, '\0'}},
     0,
     1},
    {"slow header byte is kept without a jump", {{10, Fault::kSlow}}, {}, 0, 0},
    {"failed block becomes blanks", {{1025, Fault::kFail}}, {{1025, 1024, ' '}}, 0, 1024},
    {"short read leaves blanks after what came",
     {{1025, Fault::kShort}},
     {{1537, 512, ' '}},
     0,
     512},
    {"slow block is kept and the next 1024 bytes are jumped over",
     {{2049, Fault::kSlow}},
     {{3073, 1024, '\0'}},
     1,
     0},
    {"abandoned block becomes blanks and the next 1024 bytes are jumped over",
     {{2049, Fault::kAbandoned}},
     {{2049, 1024, ' '}, {3073, 1024, '\0'}},
     1,
     1024},
    {"block ending exactly at its deadline is not slow", {{2049, Fault::kAtDeadline}}, {}, 0, 0},
    {"slow last block jumps past the end", {{4097, Fault::kSlow}}, {}, 1, 0, 6145},
    // The second jump covers the source's tail: the target still gets the source's length.
    {"two slow blocks jump twice",
     {{1025, Fault::kSlow}, {3073, Fault::kSlow}},
     {{2049, 1024, '\0'}, {4097, 1024, '\0'}},
     2,
     0},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RecoveryFaultTest : public RecoveryTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(RecoveryFaultTest, UnreadableStretchesNeverStopTheCopy) {
  const FaultCase& c = GetParam();
  const std::string bytes = SourceBytes(kFaultLength);
  FakeSource source(bytes, clock_);
  // Installs the row's faults before the run; every other read succeeds.
  source.faults.insert(c.faults.begin(), c.faults.end());
  const RecoveryResult result = Recover(source);

  std::string expected = bytes;
  // Overwrites each stretch with the same number of filler bytes, so the expected length stays
  // 5121.
  for (const Patch& patch : c.patches)
    expected.replace(patch.from, patch.count, patch.count, patch.byte);
  EXPECT_EQ(result.outcome, RecoveryOutcome::kComplete);
  EXPECT_EQ(Target(), expected);
  EXPECT_EQ(result.skipped, c.skipped);
  EXPECT_EQ(result.filledBytes, c.filled);
  // The final position can exceed the source length when the last jump runs past the end.
  EXPECT_EQ(result.position, c.position);
  for (const Patch& patch : c.patches) {
    // Only multi-byte NUL stretches are jumps. A one-byte NUL is a header byte that was read and
    // failed, and blank stretches were read too, so neither is checked for reads.
    if (patch.byte != '\0' || patch.count == 1) continue;
    for (const auto& [offset, size] : source.reads) {
      EXPECT_FALSE(offset >= patch.from && offset < patch.from + patch.count)
          << "read inside a jumped stretch at " << offset;
    }
  }
  // No fault in these rows raises a question; unreadable data is handled silently.
  EXPECT_TRUE(prompter_.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, RecoveryFaultTest, testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// --- The title, refreshed at most every 2 seconds -------------------------------------------

struct TitleCase {
  const char* name;
  std::vector<std::pair<std::uint64_t, Fault>> faults;
  std::vector<std::string> statuses;
};

// 1025 header bytes and six blocks; every block read takes one second.
const TitleCase kTitleCases[] = {
    {"healthy",
     {},
     {"Copying src.bin - 0%(0 Bytes) copied- Reading Header",
      "Copying src.bin - 57%(4.00 KB) copied", "Operation Complete"}},
    {"with a jump",
     {{1025, Fault::kSlow}},
     {"Copying src.bin - 0%(0 Bytes) copied- Reading Header",
      "Copying src.bin - 43%(3.00 KB) copied - 1.00 KB Skipped",
      "Copying src.bin - 86%(6.00 KB) copied - 1.00 KB Skipped", "Operation Complete"}},
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class RecoveryTitleTest : public RecoveryTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(RecoveryTitleTest, TitleFollowsTheClock) {
  const TitleCase& c = GetParam();
  // 1025 + 6 × 1024 = 7169 source bytes.
  FakeSource source(SourceBytes(1025 + 6 * 1024), clock_);
  // Only block reads move the clock; the 1025 header reads take no time.
  source.blockReadTakes = 1s;
  source.faults.insert(c.faults.begin(), c.faults.end());
  EXPECT_EQ(Recover(source).outcome, RecoveryOutcome::kComplete);
  // Healthy case: the blocks at 1025, 2049 and 3073 take a second each. The step at 3073 starts at
  // 2 s and shows no title, while the step at 4097 starts at 3 s and shows 4097 bytes, 4.00 KB or
  // 57%. With a slow block at 1025, the clock reaches 5 s when the jump lands at 3073 (43%), and 8
  // s at 6145 (86%).
  EXPECT_EQ(prompter_.statuses, c.statuses);
}

INSTANTIATE_TEST_SUITE_P(Titles, RecoveryTitleTest, testing::ValuesIn(kTitleCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST(RecoveryTitle, HeaderNoteEndsBelow1024AndSizesUseTheSizeFormat) {
  // Below 1024 copied bytes, the title shows plain bytes and the header note.
  EXPECT_EQ(RecoveryTitle("a.iso", 1023, 2048, 0),
            "Copying a.iso - 50%(1023 Bytes) copied- Reading Header");
  // At 1024 the note goes and the size switches to KB.
  EXPECT_EQ(RecoveryTitle("a.iso", 1024, 2048, 0), "Copying a.iso - 50%(1.00 KB) copied");
  // 5000000 / 1048576 ≈ 4.77 MB. The last argument, 3, shows as 3.00 KB Skipped, one KB per jump.
  EXPECT_EQ(RecoveryTitle("a.iso", 5000000, 10000000, 3),
            "Copying a.iso - 50%(4.77 MB) copied - 3.00 KB Skipped");
}

// --- Stopping: the person's key, or a medium that goes away ---------------------------------

TEST_F(RecoveryTest, PressBeforeTheCopyIsNotAStop) {
  // Call 0 is the query made before the first step, and a request there is ignored.
  keys_.stopAtCall = {0};
  const std::string bytes = SourceBytes(kLength);
  FakeSource source(bytes, clock_);
  EXPECT_EQ(Recover(source).outcome, RecoveryOutcome::kComplete);
  EXPECT_EQ(StopQuestions(), 0u);
  EXPECT_EQ(Target(), bytes);
}

TEST_F(RecoveryTest, RetryGoesOnWithTheSameStep) {
  keys_.stopAtCall = {6};  // before the sixth step: position 5
  prompter_.answers = {MsgAnswer::kRetry};
  const std::string bytes = SourceBytes(kLength);
  FakeSource source(bytes, clock_);
  EXPECT_EQ(Recover(source).outcome, RecoveryOutcome::kComplete);
  // Retry repeats nothing and loses nothing: the read count equals the healthy run's 1025 + 2.
  EXPECT_EQ(StopQuestions(), 1u);
  EXPECT_EQ(Target(), bytes);
  EXPECT_EQ(source.reads.size(), 1025u + 2);
}

TEST_F(RecoveryTest, CancelLeavesAPartialTargetThatResumes) {
  keys_.stopAtCall = {1027};  // before the last block, at 2049
  prompter_.answers = {MsgAnswer::kCancel};
  const std::string bytes = SourceBytes(kLength);
  FakeSource source(bytes, clock_);
  const RecoveryResult stopped = Recover(source);
  EXPECT_EQ(stopped.outcome, RecoveryOutcome::kStopped);
  EXPECT_EQ(StopQuestions(), 1u);
  // The header and the first block made it, so the target holds 2049 bytes.
  EXPECT_EQ(Target(), bytes.substr(0, 1025 + 1024));
  // The stopped title drops the "Copying " prefix. It is still the header title because the clock
  // never moved.
  EXPECT_EQ(stopped.title, "src.bin - 0%(0 Bytes) copied- Reading Header");
  EXPECT_EQ(prompter_.statuses.back(), stopped.title);

  // Running it again offers to resume from the target's length.
  prompter_.answers = {MsgAnswer::kYes};
  // keys_ keeps counting from the first run, so call 1027 is already past and this run is not
  // stopped.
  FakeSource again(bytes, clock_);
  const RecoveryResult resumed = Recover(again);
  EXPECT_EQ(resumed.outcome, RecoveryOutcome::kComplete);
  EXPECT_EQ(resumed.resumedAt, 2049u);
  // Resuming at 2049 needs only the 951-byte tail.
  EXPECT_EQ(again.reads, (std::vector<std::pair<std::uint64_t, std::size_t>>{{2049, 951}}));
  EXPECT_EQ(Target(), bytes);
}

struct GoneCase {
  const char* name;
  int goneFrom;  // the step at which the medium is first found missing
  bool shift;
  // Queued answers to the stop question, one per question expected.
  std::vector<MsgAnswer> answers;
  RecoveryOutcome outcome;
  std::size_t questions;
  std::vector<Patch> patches;  // on the source's bytes up to the target's length
  std::size_t targetLength;
};

// With Shift held and the medium gone from step 3, header bytes 3 to 1024 become NUL (1022 bytes)
// and blocks become blanks from 1025 to 2999 (1975 bytes), with no question. Without Shift, each
// missing block asks: Cancel stops with only the 1025 header bytes, and two Retries cover the
// blocks at 1025 and 2049, which become blanks.
const GoneCase kGoneCases[] = {
    {"Shift held writes fillers to the end without asking",
     3,
     true,
     {},
     RecoveryOutcome::kComplete,
     0,
     {{3, 1022, '\0'}, {1025, 1975, ' '}},
     kLength},
    {"Shift held from the first block writes blanks",
     1025,
     true,
     {},
     RecoveryOutcome::kComplete,
     0,
     {{1025, 1975, ' '}},
     kLength},
    {"Cancel stops where the medium went",
     1025,
     false,
     {MsgAnswer::kCancel},
     RecoveryOutcome::kStopped,
     1,
     {},
     1025},
    {"Retry reads on, and the failed reads become blanks",
     1025,
     false,
     {MsgAnswer::kRetry, MsgAnswer::kRetry},
     RecoveryOutcome::kComplete,
     2,
     {{1025, 1975, ' '}},
     kLength},
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class RecoveryGoneTest : public RecoveryTest, public testing::WithParamInterface<GoneCase> {};

TEST_P(RecoveryGoneTest, MissingMediumIsNoticedAtTheNextStep) {
  const GoneCase& c = GetParam();
  const std::string bytes = SourceBytes(kLength);
  FakeSource source(bytes, clock_);
  // The medium is found missing from this step on, counted from 0.
  source.goneFromPresentCall = c.goneFrom;
  keys_.shift = c.shift;
  prompter_.answers.assign(c.answers.begin(), c.answers.end());
  const RecoveryResult result = Recover(source);

  // Cut to the target length first, so a stopped run is compared against just the bytes it kept.
  std::string expected = bytes.substr(0, c.targetLength);
  for (const Patch& patch : c.patches)
    expected.replace(patch.from, patch.count, patch.count, patch.byte);
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(StopQuestions(), c.questions);
  EXPECT_EQ(Target(), expected);
}

INSTANTIATE_TEST_SUITE_P(Medium, RecoveryGoneTest, testing::ValuesIn(kGoneCases),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
}  // namespace kavo::fileops
