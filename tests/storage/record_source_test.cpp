// The record store gives the same answers, and writes the same bytes, whether its files are
// in the program folder or held in memory.
#include "storage/record_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "storage/ezio.h"
#include "storage/record_set_files.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;

// Pads or cuts each text to 45 characters and adds CR LF, so every info line is 47 bytes long.
std::string InfoLine(std::string text) {
  text.resize(45, ' ');
  return text + "\r\n";
}

// An image-like set: a dictionary, root values, a folder going on over a continuation line,
// a Windows-1252 line, prefixes that count info lines.
const std::string kRecords =
    "|C:|Docs|M\xFCll\r\n"
    "2   :_Root_:>root value|a.txt>1|\r\n"
    "2   Docs>folder|b.txt>two[NWL>}lines|c.txt>{#\xC2\xA6\\}|\r\n"
    "1   Docs>+|d.txt>4|\r\n"
    "1   2\\Old>|e.txt>5|\r\n"
    "1   3\\caf\xE9>cr\xE8me|\r\n"
    "1   Other>|\r\n\r\n";
// An empty first line, then one padded line named after each entry of kRecords, in the same order.
const std::string kInfo = "\r\n" + InfoLine("root") + InfoLine("a.txt") + InfoLine("Docs") +
                          InfoLine("b.txt") + InfoLine("c.txt") + InfoLine("d.txt") +
                          InfoLine("Old") + InfoLine("e.txt") + InfoLine("cafe") +
                          InfoLine("Other");

// Flattens a listing into one comparable note: the result, the entries count, then each List,
// Value and FVal triple; the three vectors are read at the same index, so Value and FVal must be
// at least as long as List.
std::string Shown(const FolderListing& listing, int result) {
  std::string text = std::to_string(result) + " entries=" + std::to_string(listing.entries);
  for (std::size_t i = 0; i < listing.List.size(); ++i) {
    text += " [" + listing.List[i] + "|" + listing.Value[i] + "|" + listing.FVal[i] + "]";
  }
  return text;
}

// Runs the same reads and writes over a store and notes every answer. `writeOutside` replaces
// a file as another process would; `fileBytes` reads one back.
struct Script {
  std::function<void(const std::string& name, const std::string& bytes)> writeOutside;
  std::function<std::string(const std::string& name)> fileBytes;

  // Order matters: the files are written before the first SetStreamAs, the reads run again after
  // Writes so the second pass reads the saved set, and the later steps test a reload, an absent
  // set, a created set and a Record that reaches it.
  std::vector<std::string> Run(EzIO& store) const {
    std::vector<std::string> notes;
    writeOutside("img.nvi", kRecords);
    writeOutside("img-Info.nvi", kInfo);
    // Each SetStreamAs result is kept as a number, so both stores must return the same code, not
    // only the same truthiness.
    notes.push_back("select " + std::to_string(store.SetStreamAs("img")));
    Reads(store, notes);
    Writes(store, notes);
    Reads(store, notes);  // now from the saved file
    notes.push_back(fileBytes("img.nvi"));

    // The outside writer replaces the whole set with one root value; a.txt reads "outside" only if
    // the reload picks up the replaced file, and the test checks for that note.
    writeOutside("img.nvi", "|C:\r\n    :_Root_:>|a.txt>outside|\r\n\r\n");
    notes.push_back("reload " + std::to_string(store.SetStreamAs("img", kStreamReload)));
    notes.push_back(store.GetValue("a.txt"));
    // absent.nvi is never written; the test's last check makes sure the memory store did not
    // create it either.
    notes.push_back("absent " + std::to_string(store.SetStreamAs("absent")));
    notes.push_back("fresh " + std::to_string(store.SetStreamAs("fresh", kStreamCreate)));
    // The bytes of the newly created set before any record is added, then again right after a
    // Record whose third argument is true.
    notes.push_back(fileBytes("fresh.nvi"));
    store.Record("k", "v", true);
    notes.push_back(fileBytes("fresh.nvi"));
    return notes;
  }

  static void Reads(EzIO& store, std::vector<std::string>& notes) {
    struct Lookup {
      std::string path;
      int index;
    };
    // The lookups cover case-insensitive keys, a folder read at several indexes, including ones
    // past its values, a nested folder, a non-ASCII folder pair, the empty root path, and paths
    // that exist only after the Move or never.
    const Lookup lookups[] = {{"a.txt", 0},
                              {"Docs\\b.txt", 0},
                              {"DOCS\\C.TXT", 0},
                              {"Docs\\d.txt", 0},
                              {"Docs", -1},
                              {"Docs", 1},
                              {"Docs", 3},
                              {"Docs", 9},
                              {"Docs\\Old\\e.txt", 0},
                              {"M\u00FCll\\caf\u00E9", -1},
                              {"", -1},
                              {"Moved\\Docs\\new", 0},
                              {"Missing\\x", 0}};
    for (const Lookup& lookup : lookups) {
      // Starts at -7 so a call that never writes through the pointer leaves -7 in the note, as the
      // Windows-1252 folder lookup does.
      int got = -7;
      // The default, index and out pointer are passed on every lookup, so both stores see
      // identical calls.
      const std::string value = store.GetValue(lookup.path, "spare", lookup.index, {}, &got);
      notes.push_back(value + " #" + std::to_string(got));
    }
    // Six folders, each listed under all four combinations of the two flags with the last argument
    // fixed at true: 24 listings per pass.
    for (const char* folder : {"", "Docs", "Docs\\Old", "Other", "Moved", "Missing"}) {
      for (const bool allFolders : {false, true}) {
        for (const bool restrictScan : {false, true}) {
          FolderListing listing;
          const int result = store.ListAll(folder, listing, allFolders, restrictScan, true);
          notes.push_back(Shown(listing, result));
        }
      }
    }
    // Codes that appear in kRecords, one number (9) that names no folder there, and the root mark.
    for (const char* code : {"2\\Old>", "3\\caf\u00E9>", "9\\x>", ":_Root_:>"}) {
      notes.push_back(store.DecodeFolder(code));
    }
  }

  // Writes go through Record with different index and flag arguments, then Move and SaveRecords;
  // only the returns of the index-2 and index-5 Records, the Move and the save are noted, while
  // the rest show up in the second pass of Reads and in the saved bytes.
  static void Writes(EzIO& store, std::vector<std::string>& notes) {
    // The value holds a pipe and CR LF, which must survive the save so that the second pass reads
    // back "v|1\r\n"; the test searches the notes for it.
    store.Record("Docs\\new", "v|1\r\n");
    store.Record("Docs", "changed", false, -1);
    notes.push_back("beyond " + std::to_string(store.Record("Docs\\ins", "2", false, 2)));
    notes.push_back("beyond " + std::to_string(store.Record("Other\\z", "9", false, 5)));
    store.Record("Docs\\Old", "", false, 1, true);
    // Docs moves to Moved\Docs, so in the second pass the new record is found at Moved\Docs\new.
    notes.push_back("move " + std::to_string(store.Move("Docs", "Moved\\Docs")));
    store.Record("Other", "", false, -2);
    notes.push_back("saved " + std::to_string(store.SaveRecords()));
  }
};

class RecordSourceTest : public ::testing::Test {
 protected:
  TempHome home_;
  ScriptedPrompter prompter_;
};

TEST_F(RecordSourceTest, MemoryAndFilesGiveTheSameAnswersAndBytes) {
  EzIO onDisk(prompter_, "tester");
  // step makes each outside write one second later than the previous one, so a store that compares
  // modification times sees every replacement as newer.
  int step = 0;
  const Script diskScript{
      [&](const std::string& name, const std::string& bytes) {
        home_.WriteHostFile(name, bytes);
        // Another writer's file has a time of its own, as it would a moment later.
        fs::last_write_time(home_.HostPath() + "/" + name,
                            fs::file_time_type::clock::now() + std::chrono::seconds(++step));
      },
      [&](const std::string& name) {
        return fs::exists(home_.HostPath() + "/" + name) ? home_.ReadHostFile(name) : "none";
      }};

  // The store takes ownership through the unique_ptr; memory is a reference kept for Put and Find,
  // valid as long as inMemory lives.
  auto owned = std::make_unique<MemoryRecordSource>();
  MemoryRecordSource& memory = *owned;
  EzIO inMemory(prompter_, "tester", std::move(owned));
  // Names are joined to the source's Folder(), so a name such as img.nvi lands where the store
  // looks for that set.
  const auto memoryPath = [&](const std::string& name) { return memory.Folder() + "\\" + name; };
  const Script memoryScript{[&](const std::string& name, const std::string& bytes) {
                              memory.Put(memoryPath(name), bytes);
                            },
                            [&](const std::string& name) {
                              const std::string* bytes = memory.Find(memoryPath(name));
                              return bytes ? *bytes : "none";
                            }};

  // The disk script writes into the temp home and the memory script only into the
  // MemoryRecordSource, so neither run sees the other's files.
  const std::vector<std::string> fromDisk = diskScript.Run(onDisk);
  const std::vector<std::string> fromMemory = memoryScript.Run(inMemory);
  // Sizes are asserted first so the loop below cannot index past the shorter list.
  ASSERT_EQ(fromDisk.size(), fromMemory.size());
  for (std::size_t i = 0; i < fromDisk.size(); ++i) {
    EXPECT_EQ(fromMemory[i], fromDisk[i]) << "answer " << i;
  }
  // The script reaches real records, not only spares and empty listings.
  EXPECT_EQ(fromMemory[1], "1 #1");
  EXPECT_EQ(fromMemory[2], "two\r\nlines #1");
  EXPECT_EQ(fromMemory[9], "5 #1");
  EXPECT_EQ(fromMemory[10], "cr\u00E8me #-7");
  const auto has = [&](const std::string& text) {
    return std::find(fromMemory.begin(), fromMemory.end(), text) != fromMemory.end();
  };
  EXPECT_TRUE(has("v|1\r\n #1")) << "the moved folder's new record, read from the saved set";
  EXPECT_TRUE(has("outside")) << "a reload sees the file another writer replaced";
  EXPECT_TRUE(std::any_of(fromMemory.begin(), fromMemory.end(), [](const std::string& note) {
    return note.starts_with("|C:|Docs|M\u00FCll|Moved|");
  })) << "the saved set's dictionary";
  // Looking up the absent set must leave no empty file behind in memory.
  EXPECT_EQ(memory.Find(memoryPath("absent.nvi")), nullptr);
}

TEST_F(RecordSourceTest, MemorySourceFilesAndTimes) {
  MemoryRecordSource memory("C:\\Mem");
  std::error_code ec;
  EXPECT_FALSE(memory.Exists("C:\\Mem\\a.nvi"));
  // Reading a missing path gives empty text and sets ec to no_such_file_or_directory, as a failed
  // file read would.
  EXPECT_EQ(memory.Read("C:\\Mem\\a.nvi", ec).Text(), "");
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_EQ(memory.Load("C:\\Mem\\a.nvi"), "");
  EXPECT_FALSE(memory.ModifiedTime("C:\\Mem\\a.nvi"));

  const std::string_view parts[] = {"head\r\n", "body"};
  // Save joins the parts and adds a final CR LF: "head\r\n" and "body" read back as
  // "head\r\nbody\r\n".
  EXPECT_TRUE(memory.Save("C:\\Mem\\a.nvi", parts));
  const auto first = memory.ModifiedTime("C:\\Mem\\a.nvi");
  EXPECT_EQ(memory.Read("C:\\Mem\\a.nvi", ec).Text(), "head\r\nbody\r\n");
  EXPECT_FALSE(ec);
  // FirstLine stops before the LF but keeps the CR.
  EXPECT_EQ(memory.FirstLine("C:\\Mem\\a.nvi"), "head\r");
  EXPECT_EQ(memory.FirstLine("C:\\Mem\\missing.nvi"), "");
  // Put stores the bytes exactly as given, without the CR LF that Save adds, and gives the file a
  // later modified time.
  memory.Put("C:\\Mem\\a.nvi", "no line break");
  EXPECT_EQ(memory.FirstLine("C:\\Mem\\a.nvi"), "no line break");
  EXPECT_GT(*memory.ModifiedTime("C:\\Mem\\a.nvi"), *first);
  EXPECT_FALSE(memory.Exists("c:\\mem\\A.nvi")) << "paths are exact, as on a case-sensitive disk";
}

// The first line and the first bytes come out alike from a file and from memory: a line
// break or none, an empty file, a missing one, and a file large enough to be mapped whose
// first line is longer than any block.
TEST_F(RecordSourceTest, FirstLineAndFirstBytesAgree) {
  // The memory source takes the file source's folder, so both are asked about the same paths.
  FileRecordSource files(prompter_);
  MemoryRecordSource memory(files.Folder());
  const std::string longLine(300000, 'n');
  // The last content has a 300000-byte first line followed by 2 MiB (2 << 20 bytes) of x.
  const std::vector<std::string> contents = {"CS|a|b\r\n    rest\r\n", "no line break", "", "\r\n",
                                             longLine + "\r\n" + std::string(2 << 20, 'x')};
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::string name = "set" + std::to_string(i) + ".nvi";
    home_.WriteHostFile(name, contents[i]);
    const std::string path = files.Folder() + "\\" + name;
    memory.Put(path, contents[i]);
    // The expected line ends before the LF and keeps any CR; with no LF, find gives npos and
    // substr keeps the whole text, and the empty content gives "".
    const std::string line = contents[i].substr(0, contents[i].find('\n'));
    EXPECT_EQ(files.FirstLine(path), line) << i;
    EXPECT_EQ(memory.FirstLine(path), line) << i;
    // The first four bytes, or fewer for a short file: "" gives "" and "\r\n" gives "\r\n".
    EXPECT_EQ(files.FirstBytes(path, 4), contents[i].substr(0, 4)) << i;
    EXPECT_EQ(memory.FirstBytes(path, 4), contents[i].substr(0, 4)) << i;
  }
  const std::string missing = files.Folder() + "\\missing.nvi";
  EXPECT_EQ(files.FirstLine(missing), "");
  EXPECT_EQ(files.FirstBytes(missing, 4), "");
  EXPECT_EQ(memory.FirstBytes(missing, 4), "");
}

}  // namespace
}  // namespace kavo
