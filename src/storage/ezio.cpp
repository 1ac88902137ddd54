// Selecting record sets, the set cache, saving, and the folder codes.
#include "storage/ezio.h"

#include <charconv>

#include "platform/program_folder.h"
#include "platform/utf8.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"
#include "storage/text.h"

namespace kavo {

namespace rl = record_layout;

namespace {

std::vector<std::string> SplitHeader(std::string_view header) {
  const std::vector<std::string_view> names = record_lines::Split(header, '|');
  return {names.begin(), names.end()};
}

bool HeaderMarksCase(std::string_view header) {
  return header.substr(0, header.find('|')) == rl::kCaseSensitiveMark;
}

// The header as text, taken over as it is when it is UTF-8 already (an image's header holds
// every folder name).
std::string FirstLineText(RecordSource& source, std::string_view path) {
  std::string line = source.FirstLine(path);
  if (line.ends_with('\r')) line.pop_back();
  if (utf8::IsValid(line)) return line;
  return text::TextToUtf8(line);
}

// The case mark leads the header: its first bytes are enough.
bool MarksCase(RecordSource& source, std::string_view path) {
  const std::string head = source.FirstBytes(path, rl::kCaseSensitiveMark.size() + 2);
  std::string_view first = std::string_view(head).substr(0, head.find('\n'));
  if (first.ends_with('\r')) first.remove_suffix(1);
  return HeaderMarksCase(first);
}

// The header and the body go to the source as they are: an image's body is tens of
// megabytes, and joining them would hold another copy at once.
bool SaveSet(RecordSource& source, std::string_view header, std::string_view body,
             const std::string& path) {
  const std::string_view parts[] = {header, body};
  return source.Save(path, parts);
}

bool SaveEmptySet(RecordSource& source, const std::string& path) {
  const std::string_view parts[] = {rl::kCrLf};
  return source.Save(path, parts);
}

}  // namespace

EzIO::EzIO(Prompter& prompter, std::string userName)
    : EzIO(prompter, std::move(userName), std::make_unique<FileRecordSource>(prompter)) {}

EzIO::EzIO(Prompter& prompter, std::string userName, std::unique_ptr<RecordSource> source)
    : prompter_(prompter), source_(std::move(source)), userName_(std::move(userName)) {}

std::string EzIO::RecordFilePath(std::string_view recName) {
  std::string path = platform::ProgramFolder();
  path.push_back(rl::kFolderSeparator);
  path.append(recName).append(rl::kFileExtension);
  return path;
}

std::string EzIO::SetFilePath(std::string_view recName) const {
  std::string path = source_->Folder();
  path.push_back(rl::kFolderSeparator);
  path.append(recName).append(rl::kFileExtension);
  return path;
}

EzIO::SetRow* EzIO::CurrentRow() {
  const auto it = setIndex_.find(recName_);
  return it == setIndex_.end() ? nullptr : &sets_[it->second];
}

bool EzIO::IsDirty(std::string_view recName) const {
  const auto it = setIndex_.find(recName);
  return it != setIndex_.end() && sets_[it->second].dirty;
}

void EzIO::ReadUnreadHeader() const {
  if (unreadHeaderPath_.empty()) return;
  pendingHeader_ = FirstLineText(*source_, unreadHeaderPath_);
  headerStarts_.clear();
  unreadHeaderPath_.clear();
}

std::vector<std::string>& EzIO::Dictionary() const {
  ReadUnreadHeader();
  if (pendingHeader_) {
    dictionary_ = SplitHeader(*pendingHeader_);
    pendingHeader_.reset();
    headerStarts_.clear();
  }
  return dictionary_;
}

// While the header is text, a name is found through the offsets of the fields, which one pass
// over it gives: a search decodes a few folders and needs a few of thousands of names.
std::optional<std::string_view> EzIO::DictionaryName(std::size_t index) const {
  ReadUnreadHeader();
  if (!pendingHeader_) {
    if (index >= dictionary_.size()) return std::nullopt;
    return dictionary_[index];
  }
  const std::string_view header = *pendingHeader_;
  if (headerStarts_.empty()) {
    headerStarts_.push_back(0);
    for (std::size_t at = header.find('|'); at != std::string_view::npos;
         at = header.find('|', at + 1)) {
      headerStarts_.push_back(at + 1);
    }
    headerStarts_.push_back(header.size() + 1);
  }
  if (index >= headerStarts_.size() - 1) return std::nullopt;  // index + 1 may wrap
  return header.substr(headerStarts_[index], headerStarts_[index + 1] - headerStarts_[index] - 1);
}

std::string EzIO::HeaderText() const {
  ReadUnreadHeader();
  if (pendingHeader_) return *pendingHeader_;
  std::string header;
  for (std::size_t i = 0; i < dictionary_.size(); ++i) {
    if (i > 0) header.push_back('|');
    header.append(dictionary_[i]);
  }
  return header;
}

// The live state of the current set goes back into its row, so switching back needs no file.
void EzIO::StashCurrent() {
  SetRow* row = CurrentRow();
  if (row == nullptr) return;
  // A header never read stays in the file, which is read again on return (an empty header
  // means just that), unless records were loaded with it.
  if (!unreadHeaderPath_.empty() && body_.empty()) {
    row->header.clear();
  } else if (pendingHeader_) {
    row->header = std::move(*pendingHeader_);  // the dictionary is reset next
  } else {
    row->header = HeaderText();
  }
  row->body = std::move(body_);
  body_.clear();
}

void EzIO::ResetDictionary() {
  dictionaryReady_ = false;
  caseSensitive_ = false;
  dictionary_.assign(1, std::string());
  pendingHeader_.reset();
  headerStarts_.clear();
  unreadHeaderPath_.clear();
}

void EzIO::SetCaseSensitive(bool caseSensitive) {
  Dictionary()[0] = caseSensitive ? std::string(rl::kCaseSensitiveMark) : std::string();
  caseSensitive_ = caseSensitive;
  dictionaryReady_ = false;  // the index is keyed by the mode's names
  if (SetRow* row = CurrentRow()) row->dirty = true;
}

std::string EzIO::DictionaryKey(std::string_view name) const {
  return caseSensitive_ ? std::string(name) : text::Fold(name);
}

bool EzIO::SetStreamAs(std::string_view newRecName, int flag) {
  if (locked_) return false;
  std::string name(newRecName.empty() ? userName_ + std::string(rl::kDefaultSetSuffix)
                                      : std::string(newRecName));
  if ((flag & (kStreamClear | kStreamReload)) == 0 && dataPath_ == SetFilePath(name)) {
    return false;
  }
  if ((flag & kStreamReload) != 0) {
    const std::optional<platform::FileTime> time = source_->ModifiedTime(dataPath_);
    if (time && savedFileTime_ && *time == *savedFileTime_) return false;
    flag = 4;  // neither create nor clear: select the current set again
    name = recName_.empty() ? name : recName_;
  }
  dataPath_ = SetFilePath(name);
  source_->Settle(dataPath_);  // an image whose move a crash cut short is completed first
  const bool exists = source_->Exists(dataPath_);
  if (!exists && (flag & kStreamCreate) == 0) return true;

  StashCurrent();
  ResetDictionary();
  if ((flag & kStreamClear) != 0 && exists) SaveEmptySet(*source_, dataPath_);

  const auto it = setIndex_.find(name);
  if (it != setIndex_.end()) {
    SetRow& row = sets_[it->second];
    recName_ = row.name;
    if ((flag & kStreamClear) != 0) {
      row.header.clear();
      row.body.clear();
    } else {
      body_ = std::move(row.body);
      row.body.clear();
    }
    if (!row.header.empty()) {
      pendingHeader_ = std::move(row.header);
      headerStarts_.clear();
      row.header.clear();
      caseSensitive_ = HeaderMarksCase(*pendingHeader_);
      return false;
    }
  }
  if (exists) {
    unreadHeaderPath_ = dataPath_;
    caseSensitive_ = MarksCase(*source_, dataPath_);
  } else {
    SaveEmptySet(*source_, dataPath_);
  }
  if (it == setIndex_.end()) {
    setIndex_.emplace(name, sets_.size());
    sets_.push_back(SetRow{name, {}, {}, false});
    recName_ = name;
  }
  return false;
}

bool EzIO::SaveRecords(std::string_view records, bool keep) {
  if (locked_) return true;
  std::vector<std::size_t> rows;
  if (records.empty()) {
    for (std::size_t i = 0; i < sets_.size(); ++i) rows.push_back(i);
  } else {
    for (const std::string& name : SplitHeader(records)) {
      const auto it = setIndex_.find(name);
      if (it != setIndex_.end()) rows.push_back(it->second);
    }
  }
  bool allWritten = true;
  for (const std::size_t i : rows) {
    SetRow& row = sets_[i];
    const bool current = row.name == recName_;
    const std::string& body = current ? body_ : row.body;
    const std::string path = SetFilePath(row.name);
    bool written = false;
    if (row.dirty && body.size() > rl::kMaxUnwrittenBody) {
      const std::string header = current ? HeaderText() : row.header;
      written = SaveSet(*source_, header, body, path);
      allWritten = written && allWritten;
    }
    if (current) {
      if (auto time = source_->ModifiedTime(path)) savedFileTime_ = time;
    }
    row.dirty = false;
    if (!keep) {
      std::string().swap(row.header);
      std::string().swap(row.body);
      // The current set's records are in its file now and are read back before the next
      // write; an image's records would otherwise stay in memory for the rest of the build.
      if (current && written) std::string().swap(body_);
    }
  }
  return allWritten;
}

void EzIO::SaveIfDirty() {
  if (IsDirty(recName_)) SaveRecords(recName_, false);
}

void EzIO::SetData(std::string newData) {
  body_ = std::move(newData);
  if (SetRow* row = CurrentRow()) row->dirty = true;
}

std::string EzIO::EncFolder(std::string_view folder, int fStart) {
  if (folder.empty() || folder == "\\") return std::string(rl::kRootCode);
  std::vector<std::string>& dictionary = Dictionary();
  if (!dictionaryReady_) {
    dictionaryIndex_.clear();
    for (std::size_t k = 1; k < dictionary.size(); ++k) {
      dictionaryIndex_.emplace(DictionaryKey(dictionary[k]), static_cast<int>(k));
    }
    dictionaryReady_ = true;
  }
  std::vector<std::string_view> parts = record_lines::Split(folder, rl::kFolderSeparator);
  if (!parts.back().empty()) parts.emplace_back();  // the folder is made to end with "\"
  const int m = static_cast<int>(parts.size()) - 1;
  if (fStart >= m) return std::string(rl::kRootCode);
  std::string code;
  for (int i = fStart; i <= m - 2; ++i) {
    auto [it, added] =
        dictionaryIndex_.try_emplace(DictionaryKey(parts[i]), static_cast<int>(dictionary.size()));
    if (added) dictionary.emplace_back(parts[i]);
    code.append(std::to_string(it->second)).push_back(rl::kFolderSeparator);
  }
  code.append(parts[m - 1]).push_back(rl::kCodeEnd);
  return code;
}

std::string EzIO::DecodeFolder(std::string_view code) const {
  const std::size_t end = code.rfind(rl::kCodeEnd);
  if (end != std::string_view::npos) code = code.substr(0, end);
  if (code.empty() || code == rl::kRootCode.substr(0, rl::kRootCode.size() - 1)) return {};
  std::string folder;
  // Every part before the last is a dictionary number; a search decodes one folder per row
  // group, so the parts are walked in place rather than listed.
  std::size_t start = 0;
  for (std::size_t end = code.find(rl::kFolderSeparator); end != std::string_view::npos;
       start = end + 1, end = code.find(rl::kFolderSeparator, start)) {
    std::size_t index = 0;
    const std::string_view part = code.substr(start, end - start);
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
    const std::optional<std::string_view> name =
        ec == std::errc() && ptr == part.data() + part.size() && index != 0
            ? DictionaryName(index)
            : std::nullopt;
    if (!name) return folder;
    folder.append(*name).push_back(rl::kFolderSeparator);
  }
  folder.append(code.substr(start)).push_back(rl::kFolderSeparator);
  return folder;
}

std::string EzIO::Escape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '|') {
      out.append(rl::kPipeEscape);
    } else if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
      out.append(rl::kCrLfEscape);
      ++i;
    } else if (c == '\r') {
      out.append(rl::kCrEscape);
    } else if (c == '\n') {
      out.append(rl::kLfEscape);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string EzIO::Unescape(std::string_view stored) {
  struct Token {
    std::string_view stored;
    std::string_view plain;
  };
  static constexpr Token kTokens[] = {{rl::kPipeEscape, "|"},
                                      {rl::kCrLfEscape, "\r\n"},
                                      {rl::kCrEscape, "\r"},
                                      {rl::kLfEscape, "\n"}};
  std::string out;
  out.reserve(stored.size());
  std::size_t i = 0;
  while (i < stored.size()) {
    const std::size_t next = stored.find_first_of("{[", i);
    out.append(stored.substr(i, next - i));
    if (next == std::string_view::npos) break;
    i = next;
    const std::string_view rest = stored.substr(i);
    const Token* hit = nullptr;
    for (const Token& token : kTokens) {
      if (rest.starts_with(token.stored)) hit = &token;
    }
    out.append(hit ? hit->plain : rest.substr(0, 1));
    i += hit ? hit->stored.size() : 1;
  }
  return out;
}

}  // namespace kavo
