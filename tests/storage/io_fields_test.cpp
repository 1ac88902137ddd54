/*
 * Table-driven checks for io::VL and io::LBB from storage/io.h. In the VL rows a text is split at
 * a delimiter, and one field is either read or, when pNew is not empty, written. Parts count from
 * 0, negative parts count back from the end, and reads out of range give "". The LBB rows cover
 * taking the text after the last separator or the part before it, with remSep, ignoreEnd and an
 * empty separator changing where the cut falls. On failure each row shows its reason, source and
 * part through SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "storage/io.h"

namespace kavo {
namespace {

struct VLCase {
  const char* source;
  int part;
  const char* delimiter;
  const char* pNew;
  const char* expected;
  const char* why;
};

// Reads pass an empty pNew. The second and third rows expect the field alone, without any unsplit
// rest after it. In "a::::b" the two "::" delimiters enclose an empty field.
constexpr VLCase kVLReads[] = {
    {"a|b|c|d", 0, "|", "", "a", "first field"},
    {"a|b|c|d", 1, "|", "", "b", "split stops after the field; the rest stays one piece"},
    {"a|b|c|d", 2, "|", "", "c", "the unsplit rest must not leak into the field"},
    {"a|b|c|d", 3, "|", "", "d", "last field"},
    {"a|b|c|d", 4, "|", "", "", "past the last field"},
    {"a|b|c|d", -1, "|", "", "d", "-1 is the last field"},
    {"a|b|c|d", -2, "|", "", "c", "-2 the one before it"},
    {"a|b|c|d", -4, "|", "", "a", "counting back to the first"},
    {"a|b|c|d", -5, "|", "", "", "counting back past the first"},
    {"a|b|c|d", -9, "|", "", "", "far out of range"},
    {"a||c", 1, "|", "", "", "empty field between delimiters"},
    {"a|b|", -1, "|", "", "", "a trailing delimiter makes an empty last field"},
    {"a|b|", -2, "|", "", "b", "so the real last field is -2"},
    {"", 0, "|", "", "", "an empty text has no fields"},
    {"", -1, "|", "", "", "not even a last one"},
    {"abc", 0, "|", "", "abc", "no delimiter: one field"},
    {"a - b - c", 1, " - ", "", "b", "multi-character delimiter"},
    {"a::::b", 1, "::", "", "", "adjacent multi-character delimiters"},
};

// Writing past the end adds only one field, and an empty text gets just the new one. ".Null"
// removes a field only when the part names the last one or lies past the end, and never removes a
// lone field.
constexpr VLCase kVLWrites[] = {
    {"a|b|c|d", 1, "|", "X", "a|X|c|d", "replace; the unsplit rest is joined back as it was"},
    {"a|b|c|d", 0, "|", "X", "X|b|c|d", "replace the first"},
    {"a|b|c|d", 3, "|", "X", "a|b|c|X", "replace the last"},
    {"a|b|c|d", 4, "|", "X", "a|b|c|d|X", "one past the end appends"},
    {"a|b|c|d", 6, "|", "X", "a|b|c|d|X", "far past the end appends one field only"},
    {"a|b|c|d", -1, "|", "X", "a|b|c|X", "negative parts count from the end"},
    {"a|b|c|d", -9, "|", "X", "a|b|c|d", "negative part before the first: unchanged"},
    {"", 0, "|", "X", "X", "an empty text gets its first field"},
    {"", 3, "|", "X", "X", "an empty text gets one field, not four"},
    {"a|b|c|d", 3, "|", ".Null", "a|b|c", "removes the last field"},
    {"a|b|c|d", 9, "|", ".Null", "a|b|c", "a part past the end also removes the last"},
    {"a|b|c|d", -1, "|", ".Null", "a|b|c", "-1 names the last field"},
    {"a|b|c|d", 1, "|", ".Null", "a|b|c|d", "a field that is not the last stays"},
    {"a|b|c|d", 2, "|", ".Null", "a|b|c|d", "the next-to-last stays too"},
    {"a|b|c|d", -9, "|", ".Null", "a|b|c|d", "out of range: unchanged"},
    {"a", 0, "|", ".Null", "a", "a single field is never removed"},
    {"", 0, "|", ".Null", "", "nothing to remove"},
    {"a - b - c", 2, " - ", ".Null", "a - b", "cuts the last part of a window caption"},
    {"a|b|", -1, "|", ".Null", "a|b", "drops the empty field after a trailing delimiter"},
};

// The trace shows the reason, the source and the part, so a failing row can be found in the table.
void CheckVL(const VLCase& c) {
  SCOPED_TRACE(std::string(c.why) + " [" + c.source + "] part " + std::to_string(c.part));
  EXPECT_EQ(io::VL(c.source, c.part, c.delimiter, c.pNew), c.expected);
}

TEST(VLTest, Reads) {
  for (const VLCase& c : kVLReads) CheckVL(c);
}

TEST(VLTest, Writes) {
  for (const VLCase& c : kVLWrites) CheckVL(c);
}

TEST(VLTest, DefaultsAreBarAndRead) { EXPECT_EQ(io::VL("x|y", 1), "y"); }

// tip picks the piece, remSep controls whether the separator is trimmed from the result, and
// ignoreEnd lets a final separator count as the last one.
struct LBBCase {
  const char* lll;
  int tip;
  int remSep;
  const char* sep;
  bool ignoreEnd;
  const char* expected;
  const char* why;
};

// tip -2 gives the text after the last separator and -1 includes that separator. tip 0 gives the
// part before it, with remSep deciding whether the separator is kept. Traced: for "C:\A\B\" with
// tip 0 the trailing separator is passed over and the cut is at the one before B, giving "C:\A\".
constexpr LBBCase kLBBCases[] = {
    {"C:\\A\\B\\", -2, 1, "\\", false, "B", "last name of a folder path with a trailing \\"},
    {"C:\\A\\B", -2, 0, "\\", false, "B", "last name without a trailing \\"},
    {"C:\\A\\B\\", -2, 0, "\\", false, "B\\", "RemSep 0 keeps the trailing \\"},
    {"photo.JPG", -2, 0, ".", false, "JPG", "extension"},
    {"archive.tar.gz", -2, 0, ".", false, "gz", "only after the last separator"},
    {"name", -2, 0, "\\", false, "name", "no separator: the whole text"},
    {"C:\\", -2, 1, "\\", false, "C:", "a drive root names its drive"},
    {"C:\\A\\B", -1, 0, "\\", false, "\\B", "tip -1 keeps the separator"},
    {"name", -1, 0, "\\", false, "", "tip -1 without a separator starts before the text"},
    {"C:\\A\\B\\", -2, 0, "\\", true, "", "IgnoreEnd finds the final separator: nothing after"},
    {"C:\\A\\B\\", -1, 0, "\\", true, "\\", "IgnoreEnd with tip -1: the final separator"},
    {"C:\\A\\B\\", -2, 1, "\\", true, "", "the range ends before it starts"},
    {"a|b|c", -2, 0, "", false, "c", "an empty separator means |"},
    {"a::b::c", -3, 0, "::", false, "c", "multi-character separator, skip its length"},
    {"C:\\A\\B", 0, 0, "\\", false, "C:\\A\\", "parent folder with its \\"},
    {"C:\\A\\B", 0, 1, "\\", false, "C:\\A", "parent folder without its \\"},
    {"C:\\A\\B\\", 0, 0, "\\", false, "C:\\A\\", "a trailing separator is passed over"},
    {"C:\\A\\B", 3, 0, "\\", false, "A\\B", "start 4, 5 long: cut at the end of the text"},
    {"name", 0, 0, "\\", false, "", "no separator: length 0"},
    {"name", 0, 1, "\\", false, "", "no separator: negative length"},
    {"C:\\A", 9, 0, "\\", false, "", "start past the end"},
    {"", -2, 0, "\\", false, "", "empty text"},
    {"", 0, 0, "\\", false, "", "empty text"},
};

TEST(LBBTest, Table) {
  for (const LBBCase& c : kLBBCases) {
    SCOPED_TRACE(std::string(c.why) + " [" + c.lll + "] tip " + std::to_string(c.tip));
    EXPECT_EQ(io::LBB(c.lll, c.tip, c.remSep, c.sep, c.ignoreEnd), c.expected);
  }
}

}  // namespace
}  // namespace kavo
