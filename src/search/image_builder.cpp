#include "search/image_builder.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <thread>

#include "platform/drive_facts.h"
#include "platform/file_lock.h"
#include "platform/process.h"
#include "search/entry_comments.h"
#include "search/folder_read_ahead.h"
#include "search/image_facts.h"
#include "search/image_layout.h"
#include "search/search_index.h"
#include "storage/record_layout.h"

namespace kavo::search {

namespace il = image_layout;
namespace rl = record_layout;

namespace {

constexpr std::chrono::milliseconds kSlowFolderDeadline{2000};
constexpr std::chrono::milliseconds kLockRetry{50};
constexpr std::string_view kLabelQuestion = "How do you want to label this new image?";
constexpr std::string_view kLabelTitle = "Snapshot completed";
constexpr std::string_view kOverwriteQuestion =
    "This image already exists, do you want to overwrite it?";
constexpr std::string_view kNameForbidden = "\\/:*?\"<>|";

// Makes the Temp files: an emptied record set selected in `zio`, and info and preview files
// holding one CR LF each. The set keeps letter case when the drive's file system does, before
// the walk codes the first folder.
bool StartTempFiles(EzIO& zio, const ImageFiles& temp, AppendFile& records, AppendFile& info,
                    bool caseSensitive) {
  std::error_code ec;
  zio.SetStreamAs(il::kTempImage, kStreamCreate | kStreamClear);
  zio.SetCaseSensitive(caseSensitive);
  for (const std::string& path : {temp.Info(), temp.Preview()}) {
    if (!platform::ReplaceFile(path, rl::kCrLf, ec)) return false;
  }
  return records.Open(temp.Record(), ec) && info.Open(temp.Info(), ec);
}

void RecordFacts(EzIO& zio, const platform::DriveFacts& facts) {
  zio.Record(il::kFactSerial, std::to_string(facts.serial));
  zio.Record(il::kFactType, platform::KindCode(facts.kind));
  zio.Record(il::kFactFileSystem, facts.fileSystem);
  zio.Record(il::kFactSize, std::to_string(facts.totalBytes));
  zio.Record(il::kFactFree, std::to_string(facts.freeBytes));
}

// The folder lines were appended to the Temp record file; the store puts the dictionary it
// gathered in front of them, then the drive's facts line.
// The Temp record file after a line break, read straight into one string: the records are
// tens of megabytes, and a joined copy would double what the build holds at this point.
std::string RecordsAfterLineBreak(const std::string& path) {
  std::error_code ec;
  const platform::File file = platform::File::Open(path, platform::OpenMode::kRead, ec);
  const std::uint64_t size = file.IsOpen() ? file.Size(ec).value_or(0) : 0;
  std::string data(rl::kCrLf.size() + size, '\0');
  std::copy(rl::kCrLf.begin(), rl::kCrLf.end(), data.begin());
  const std::size_t read =
      size == 0 ? 0 : file.ReadAt(0, std::span<char>(data).subspan(rl::kCrLf.size()), ec);
  data.resize(rl::kCrLf.size() + read);
  return data;
}

// One write: the facts go into the records in memory (tens of megabytes are written once).
void FinishTempRecordSet(EzIO& zio, const ImageFiles& temp, const platform::DriveFacts& facts) {
  zio.SetData(RecordsAfterLineBreak(temp.Record()));
  RecordFacts(zio, facts);
  zio.SaveRecords(il::kTempImage, false);
}

// The label of an image of a drive that is not fixed, asked until it names a new image or
// the person agrees to overwrite; nothing when cancelled.
std::optional<std::string> AskLabel(Prompter& prompter, const std::string& kindFolder,
                                    const std::string& volumeName,
                                    const std::optional<std::string>& given) {
  for (;;) {
    std::string label;
    if (given) {
      label = *given;
    } else {
      std::optional<std::string> answer =
          prompter.Input({std::string(kLabelQuestion), std::string(kLabelTitle), volumeName});
      if (!answer) return std::nullopt;
      label = *answer;
    }
    if (label.empty()) return std::nullopt;
    if (const std::optional<std::string> problem = LabelProblem(label)) {
      if (given) return std::nullopt;  // the caller checks a label it gives
      prompter.Show({"This label cannot be used: " + *problem + ".", std::string(kLabelTitle),
                     MsgIcon::kWarning, MsgButtons::kOk});
      continue;
    }
    const std::string name = kindFolder + "\\" + label;
    if (!platform::Exists(ImageFiles::Named(name).Record())) return name;
    const MsgAnswer overwrite = prompter.Show(
        {std::string(kOverwriteQuestion), "", MsgIcon::kQuestion, MsgButtons::kYesNo});
    if (overwrite == MsgAnswer::kYes) return name;
    if (given) return std::nullopt;  // a label given up front is not asked for again
  }
}

class Build {
 public:
  Build(EzIO& zio, UtilityContext& context, const ImageBuildOptions& options, Progress& progress)
      : zio_(zio), context_(context), options_(options), progress_(progress) {}

  ImageBuildResult Run(char letter);

 private:
  ImageBuildResult Finish(const platform::DriveFacts& facts);
  ImageBuildResult Failed(std::string why) {
    result_.outcome = ImageBuildOutcome::kFailed;
    result_.error = std::move(why);
    return result_;
  }

  EzIO& zio_;
  UtilityContext& context_;
  const ImageBuildOptions& options_;
  Progress& progress_;
  ImageFiles temp_ = ImageFiles::Named(il::kTempImage);
  ImageBuildResult result_;
};

// Waits while another process builds an image through the same Temp files; false when
// stopped first.
bool WaitForTempFiles(platform::FileLock& lock, const Progress& progress) {
  while (!lock.TryTake()) {
    if (progress.Yield()) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
  return true;
}

ImageBuildResult Build::Run(char letter) {
  const std::string drive{letter, ':'};
  platform::FileLock tempLock(temp_.base + ".lock");
  if (!WaitForTempFiles(tempLock, progress_)) {
    result_.outcome = ImageBuildOutcome::kStopped;
    return result_;
  }
  AppendFile records;
  AppendFile info;
  const std::optional<platform::DriveFacts> before = platform::ReadDriveFacts(letter);
  const bool caseSensitive = !before || platform::IsCaseSensitiveFileSystem(before->fileSystem);
  if (!StartTempFiles(zio_, temp_, records, info, caseSensitive)) {
    return Failed("cannot write " + temp_.base);
  }
  progress_.SetStatus("Refreshing Image for " + drive);
  platform::SetPriority(platform::kPriorityClassIdle, platform::kThreadPriorityIdle);
  // Opening a folder of a drive that may sleep (removable, network) gets a deadline.
  const bool fixed =
      platform::DriveKindValue(drive) == static_cast<int>(platform::DriveKind::kFixed);
  const std::chrono::milliseconds deadline = fixed ? platform::kNoDeadline : kSlowFolderDeadline;
  const std::string root = drive + "\\";
  std::optional<FolderReadAhead> readAhead;
  if (ShouldReadAhead(options_.oneThread)) readAhead.emplace(options_.listFolder, root, deadline);
  ImageWalk walk(zio_, context_, progress_, records, info, deadline,
                 readAhead ? readAhead->Lister() : options_.listFolder, options_.readArchive);
  std::error_code ec;
  const auto rootStatus = platform::Status(root, ec);
  walk.ListFile(root, rootStatus ? rootStatus->modified : platform::FileTime{});
  readAhead.reset();  // a stopped walk leaves the reader waiting for room
  platform::SetPriority(platform::kPriorityClassNormal, platform::kThreadPriorityNormal);
  result_.counters = walk.Counters();
  result_.unreadableFolders = walk.UnreadableFolders();
  result_.damagedArchives = walk.DamagedArchives();
  // The record file is saved again (and flushed) when the image is finished; the info file
  // is moved as it is.
  const bool written = records.Close() && info.CloseDurably();

  const std::optional<platform::DriveFacts> facts = platform::ReadDriveFacts(letter);
  if (!facts || !facts->ready) {
    context_.prompter.Show(
        {"Drive " + drive + "\\ is not ready.", "", MsgIcon::kWarning, MsgButtons::kOk});
    result_.outcome = ImageBuildOutcome::kNotReady;
  } else if (progress_.Yield()) {
    result_.outcome = ImageBuildOutcome::kStopped;
  } else if (!written) {
    Failed("cannot write " + temp_.base);
  } else {
    Finish(*facts);
  }
  zio_.SetStreamAs({}, kStreamCreate);
  if (platform::Exists(temp_.Record())) DeleteImage(temp_);  // stopped, cancelled, or failed
  return result_;
}

ImageBuildResult Build::Finish(const platform::DriveFacts& facts) {
  FinishTempRecordSet(zio_, temp_, facts);
  const std::string kindCode(platform::KindCode(facts.kind));
  const std::string kindFolder = std::string(il::kArchivesFolder) + "\\" + kindCode;
  std::error_code ec;
  platform::CreateFolder(ImageFiles::Named(kindFolder).base, ec);
  std::string name = kindFolder + "\\" + std::string(1, facts.letter);
  if (facts.kind != platform::DriveKind::kFixed) {
    const std::optional<std::string> labelled =
        AskLabel(context_.prompter, kindFolder, facts.volumeName, options_.label);
    if (!labelled) {
      result_.outcome = ImageBuildOutcome::kCancelled;
      return result_;
    }
    name = *labelled;
  }
  CopyImageFacts(context_.prompter, name, il::kTempImage);
  CopyEntryComments(context_.prompter, name, il::kTempImage);
  if (facts.kind != platform::DriveKind::kFixed) {
    // Forget any cached copy of the old image before its files are replaced.
    zio_.SetStreamAs(name, kStreamClear);
    zio_.SetStreamAs({}, 0);
  }
  if (!MoveImage(temp_, ImageFiles::Named(name), ec)) return Failed(ec.message());
  platform::ReleaseFreeMemory();  // the saved records' buffers, before the index's own
  // Without its index the image is still searched, only slower (and the search writes it).
  WriteSearchIndex(ImageFiles::Named(name).Record(), ec);
  result_.outcome = ImageBuildOutcome::kDone;
  result_.imageName = name;
  return result_;
}

// "N folders could not be read: A, B, C and 2 more".
std::string ProblemLine(const std::vector<std::string>& items, std::string_view one,
                        std::string_view many, std::size_t named) {
  std::string line =
      std::to_string(items.size()) + " " + std::string(items.size() == 1 ? one : many) + ": ";
  const std::size_t shown = std::min(named, items.size());
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) line += ", ";
    line += items[i];
  }
  if (shown < items.size()) line += " and " + std::to_string(items.size() - shown) + " more";
  return line;
}

// A path on a drive that is there, naming nothing: a typing error, not the drive.
bool NamesNothing(std::string_view place) {
  constexpr std::size_t kRootChars = 3;  // "D:\"
  const std::string root = std::string(place.substr(0, 2)) + "\\";
  return place.size() > kRootChars && platform::Exists(root) && !platform::Exists(place);
}

}  // namespace

std::optional<std::string> LabelProblem(std::string_view label) {
  if (label.empty()) return "the label is empty";
  if (label == "." || label == "..") return "the label cannot be \".\" or \"..\"";
  if (label.find_first_of(kNameForbidden) != std::string_view::npos) {
    return "a label cannot hold any of \\ / : * ? \" < > |";
  }
  if (std::any_of(label.begin(), label.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return "a label cannot hold control characters";
  }
  return std::nullopt;
}

std::vector<std::string> BuildProblemLines(const ImageBuildResult& result, std::size_t named) {
  std::vector<std::string> lines;
  if (!result.unreadableFolders.empty()) {
    lines.push_back(ProblemLine(result.unreadableFolders, "folder could not be read",
                                "folders could not be read", named));
  }
  if (!result.damagedArchives.empty()) {
    lines.push_back(ProblemLine(result.damagedArchives, "archive is damaged or incomplete",
                                "archives are damaged or incomplete", named));
  }
  return lines;
}

ImageBuildResult BuildImage(EzIO& zio, UtilityContext& context, std::string_view place,
                            const ImageBuildOptions& options, Progress& progress) {
  if (place.size() < 2 || place[1] != ':' || !platform::ReadDriveFacts(place[0])) {
    ImageBuildResult result;
    result.error = "'" + std::string(place) + "' is on no drive";
    return result;
  }
  if (NamesNothing(place)) {
    ImageBuildResult result;
    result.outcome = ImageBuildOutcome::kNoSuchPlace;
    result.error = "no such place: " + std::string(place);
    return result;
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(place[0])));
  return Build(zio, context, options, progress).Run(letter);
}

}  // namespace kavo::search
