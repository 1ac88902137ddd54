/*
 * Checks NewItemName, which tries the candidate names for a kind in turn and returns the first one
 * the predicate reports as absent. Folders are numbered as " (n)" after the base name, while
 * documents put the number straight before the extension. Numbering starts from one each time, so
 * the lowest free number wins. When the predicate says every candidate exists, the result is
 * empty.
 */
#include "window/core/new_item_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kavo::window {
namespace {

struct NameCase {
  NewItemKind kind;
  std::set<std::string> present;
  const char* expected;
};

const NameCase kNameCases[] = {
    {NewItemKind::kFolder, {}, "New Folder"},
    {NewItemKind::kFolder, {"New Folder"}, "New Folder (1)"},
    {NewItemKind::kFolder, {"New Folder", "New Folder (1)"}, "New Folder (2)"},
    // A gap is filled: the first free number wins.
    {NewItemKind::kFolder, {"New Folder", "New Folder (2)"}, "New Folder (1)"},
    // Names differing only in case are other names on a case-sensitive disk.
    {NewItemKind::kFolder, {"new folder"}, "New Folder"},
    {NewItemKind::kTextDocument, {}, "New Text Document.txt"},
    {NewItemKind::kTextDocument, {"New Text Document.txt"}, "New Text Document1.txt"},
    {NewItemKind::kTextDocument,
     {"New Text Document.txt", "New Text Document1.txt"},
     "New Text Document2.txt"},
    // Other kinds' names do not count.
    {NewItemKind::kTextDocument,
     {"New Folder", "New Rich Text Document.rtf"},
     "New Text Document.txt"},
    {NewItemKind::kRichTextDocument, {}, "New Rich Text Document.rtf"},
    {NewItemKind::kRichTextDocument, {"New Rich Text Document.rtf"}, "New Rich Text Document1.rtf"},
};

TEST(NewItemNameTest, FirstFreeNameOfEachKind) {
  for (const NameCase& c : kNameCases) {
    const std::string name = NewItemName(
        c.kind, [&](const std::string& candidate) { return c.present.contains(candidate); });
    EXPECT_EQ(name, c.expected) << "expected " << c.expected;
  }
}

TEST(NewItemNameTest, NothingWhenEveryNameIsTaken) {
  // The predicate answers true for every name, so the call must stop on its own and return an
  // empty name rather than search forever.
  EXPECT_EQ(NewItemName(NewItemKind::kFolder, [](const std::string&) { return true; }), "");
}

}  // namespace
}  // namespace kavo::window
