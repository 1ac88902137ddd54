// Treats arbitrary bytes as a record file (and as its info file) and runs the record store's
// readers and writers over it: lookups by name and by index, listings with and without the
// info lines, writes, saves, a folder move and a reload. The files live in memory, so the
// store parses and edits exactly as over disk without a file written per input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ezio.h"
#include "storage/prompter.h"
#include "storage/record_set_files.h"
#include "storage/record_source.h"

namespace {

constexpr std::string_view kSetName = "Fuzz";
constexpr std::size_t kFoldersTried = 4;

// The folder paths of the first folder lines, decoded by the store itself, and the first
// entry name of each: keys that exist in the input.
struct Key {
  std::string folder;
  std::string entry;
};

std::vector<Key> KeysOf(kavo::EzIO& store, std::string_view text) {
  std::vector<Key> keys;
  std::size_t at = text.find('\n');
  while (at != std::string_view::npos && keys.size() < kFoldersTried) {
    std::string_view line = text.substr(at + 1);
    line = line.substr(0, line.find('\n'));
    at = text.find('\n', at + 1);
    if (line.size() <= 4) continue;
    const std::string_view body = line.substr(4);
    const std::size_t codeEnd = body.find('>');
    if (codeEnd == std::string_view::npos) continue;
    const std::size_t entriesAt = body.find('|', codeEnd);
    const std::string_view entries =
        entriesAt == std::string_view::npos ? std::string_view() : body.substr(entriesAt + 1);
    keys.push_back({store.DecodeFolder(body.substr(0, codeEnd + 1)),
                    std::string(entries.substr(0, entries.find('>')))});
  }
  keys.push_back({"C:\\Windows", "x"});
  keys.push_back({"", "pm"});
  return keys;
}

void Reads(kavo::EzIO& store, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    const std::string path = key.folder.empty() ? key.entry : key.folder + "\\" + key.entry;
    int index = 0;
    store.GetValue(path, "spare", 0, {}, &index);
    store.GetValue(key.folder, "spare", -1);
    store.GetValue(key.folder, "spare", 1);
    store.GetValue(key.folder, "spare", 1000);
    for (const bool allFolders : {false, true}) {
      for (const bool restrictScan : {false, true}) {
        kavo::FolderListing listing;
        store.ListAll(key.folder, listing, allFolders, restrictScan);
      }
    }
  }
}

void Writes(kavo::EzIO& store, const std::vector<Key>& keys) {
  const Key& key = keys.front();
  store.Record(key.folder + "\\fz", "v|a\r\nl\rm\n{#\xC2\xA6\\}");
  store.Record(key.folder, "folder value", false, -1);
  store.Record(key.folder + "\\ins", "at two", false, 2);
  store.Record(key.folder + "\\x", "", false, 1, true);
  store.SaveRecords({}, true);
  store.Move(key.folder, "C:\\Moved\\Here");
  store.Record(keys.back().entry, "root value");
  store.SaveRecords();
  store.SetStreamAs(kSetName, kavo::kStreamReload);
  store.GetValue("C:\\Moved\\Here\\fz");
  store.Record("C:\\Moved\\Here", "", false, -2);
  store.SaveRecords();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kavo::SilentPrompter prompter;
  auto files = std::make_unique<kavo::MemoryRecordSource>();
  kavo::MemoryRecordSource& memory = *files;
  kavo::EzIO store(prompter, "fuzz", std::move(files));
  const std::string recordPath = store.SetFilePath(kSetName);
  memory.Put(recordPath, std::string(bytes));
  memory.Put(kavo::InfoFileOf(recordPath), std::string(bytes));
  store.SetStreamAs(kSetName);
  const std::vector<Key> keys = KeysOf(store, bytes);
  Reads(store, keys);
  Writes(store, keys);
  return 0;
}
