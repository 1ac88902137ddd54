// The window's tools: split, recover, folder lock and encryption run on a worker, ask their
// questions through the window's prompter, and leave every file as it was when stopped or
// given a wrong password.

#include "window/main_menus.h"
#include "window/selection_update.h"
#include "window/tool_flows.h"

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "fileops/file_crypt.h"
#include "fileops/recovery.h"
#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "storage/gen_run.h"
#include "support/scripted_prompter.h"
#include "window/browser_window.h"

using kavo::MsgAnswer;
using kavo::MsgButtons;
using kavo::platform::testing_env::ScopedDrives;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;
using kavo::window::ToolFlows;
using kavo::window::WindowStart;
namespace fs = std::filesystem;

namespace {

// Bytes that differ from place to place, so a fragment or block out of order shows.
std::string Pattern(std::size_t size) {
  // A linear congruential generator with a fixed seed, so every run gives the same bytes. Each
  // byte is bits 16 to 23 of the state, so neighbouring blocks differ and a shifted or reordered
  // fragment compares unequal.
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    // Unsigned arithmetic wraps modulo 2^32, so the product's overflow is defined.
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

// Reads the whole file in binary mode, so byte comparisons see exactly what was written.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parent folders are created first, so paths like "disc/movie.avi" need no setup. The stream is a
// temporary, closed and flushed at the end of the statement.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Hands the answers of a script over, and asks for a stop once the answer with index
// `stopAfter` has reached the worker.
class StoppingPrompter final : public kavo::Prompter {
 public:
  // stopAfter is a 0-based index over every answer given, counting both Show and Input.
  StoppingPrompter(ScriptedPrompter& script, std::function<void()> stop, int stopAfter)
      : script_(script), stop_(std::move(stop)), stopAfter_(stopAfter) {}
  // The script's answer is passed on unchanged; it is counted after being taken, so the stop
  // follows the answer it is tied to.
  MsgAnswer Show(const kavo::Message& message) override {
    const MsgAnswer answer = script_.Show(message);
    Count();
    return answer;
  }
  std::optional<std::string> Input(const kavo::InputRequest& request) override {
    std::optional<std::string> answer = script_.Input(request);
    Count();
    return answer;
  }
  // Beep and Status go straight to the script and are not counted as answers.
  void Beep() override { script_.Beep(); }
  void Status(std::string_view text) override { script_.Status(text); }

 private:
  // Posted, so that the stop comes after the worker has the answer.
  void Count() {
    // The comparison uses the value before the increment. With stopAfter 1, answer 0 passes and
    // answer 1 posts the stop; in the split test that is the input "1" and then the Yes
    // confirmation.
    if (answered_++ == stopAfter_) QTimer::singleShot(0, stop_);
  }
  // A reference, so the script must outlive this prompter; each test keeps both alive for the
  // whole run.
  ScriptedPrompter& script_;
  std::function<void()> stop_;
  int stopAfter_;
  int answered_ = 0;
};

// A source file whose read at `gate` or beyond waits until the test lets it go on.
class GatedSource final : public kavo::fileops::RecoverySource {
 public:
  // The host file is read into memory once, and every ReadAt serves from that copy.
  GatedSource(fs::path host, std::uint64_t gate, std::atomic<bool>& reached,
              std::atomic<bool>& released)
      : bytes_(ReadBytes(host)), gate_(gate), reached_(reached), released_(released) {}
  std::optional<std::uint64_t> Open(std::error_code&) override { return bytes_.size(); }
  kavo::fileops::SourceRead ReadAt(std::uint64_t offset, std::span<char> out,
                                   kavo::fileops::RecoveryTime) override {
    // exchange(true) makes only the first read at or past the gate block, spinning in 1 ms steps
    // until released. Later reads, including those in a resumed copy, pass straight through.
    if (offset >= gate_ && !reached_.exchange(true)) {
      while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Clamped to the bytes left. With 200 000 bytes, offset 199 000 and a 4096-byte buffer this
    // gives 1000; an offset at or past the end gives 0.
    const std::size_t got =
        offset >= bytes_.size() ? 0 : std::min(out.size(), std::size_t(bytes_.size() - offset));
    std::copy_n(bytes_.data() + offset, got, out.data());
    return {got, {}};
  }
  // Always present, so the recovery never treats this source as gone.
  bool Present() override { return true; }

 private:
  std::string bytes_;
  std::uint64_t gate_;
  std::atomic<bool>& reached_;
  std::atomic<bool>& released_;
};


}  // namespace

// init points KAVO_HOME at a temporary folder and maps D: to another one. Each test then builds
// its window with MakeWindow.
class ToolFlowsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void SplitPartsJoinBackByteForByte();
  void SplitDeclinedOrStoppedLeavesNoFragments();
  void RecoverCopiesAHealthyFileExactly();
  void RecoverStoppedKeepsAnExactPrefixAndResumes();
  void RecoverSeveralGoesOnPastOneThatCannotBeRead();
  void LockThenUnlockRestoresTheFolder();
  void EncryptDecryptRoundTripsAndAWrongPasswordChangesNothing();
  void EncryptStoppedLeavesTheFileAsItWas();
  void ClosingWhileAQuestionWaitsEndsTheToolUnchanged();
  void MenuEntriesFollowTheSelection();

 private:
  // Uses prompter_ unless another prompter is given. ToolFlows is found as a child of the window,
  // so it lives only as long as window_.
  void MakeWindow(kavo::Prompter* prompter = nullptr) {
    WindowStart start;
    start.prompter = prompter ? prompter : &prompter_;
    window_ = std::make_unique<BrowserWindow>(std::move(start));
    flows_ = window_->findChild<ToolFlows*>();
    QVERIFY(flows_ != nullptr);
  }
  // Runs one tool to its end; its result.
  template <typename Start>
  bool Run(Start start) {
    // The spy exists before the tool starts, so a quick Finished is not missed.
    QSignalSpy finished(flows_, &ToolFlows::Finished);
    // Returns false if the tool refuses to start or does not finish within 60 s; otherwise returns
    // Finished's first argument.
    if (!start()) return false;
    if (!finished.wait(60000)) return false;
    return finished.at(0).at(0).toBool();
  }
  // Host path under the D: folder; for example, "data.bin" becomes drive_/data.bin, which the
  // window sees as D:\data.bin.
  fs::path Host(const char* relative) const {
    return fs::path(drive_->path().toStdString()) / relative;
  }

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> drive_;
  // While it lives, ScopedDrives maps "D:" to drive_.
  std::unique_ptr<ScopedDrives> drives_;
  ScriptedPrompter prompter_;
  std::unique_ptr<BrowserWindow> window_;
  ToolFlows* flows_ = nullptr;
};

void ToolFlowsTest::init() {
  home_ = std::make_unique<QTemporaryDir>();
  drive_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && drive_->isValid());
  qputenv("KAVO_HOME", home_->path().toUtf8());
  drives_ = std::make_unique<ScopedDrives>("D:=" + drive_->path().toStdString());
  // A fresh script, so no answers or records carry over from the previous test.
  prompter_ = ScriptedPrompter();
}

void ToolFlowsTest::cleanup() {
  // The window goes first, while the drive mapping and folders it may still use exist; the rest is
  // undone in reverse order of init.
  window_.reset();
  drives_.reset();
  qunsetenv("KAVO_HOME");
  drive_.reset();
  home_.reset();
}

// 2500 bytes at 1000 bytes a part give parts of 1000, 1000 and 500, which joined again, and
// rebuilt by the join script, must equal the original.
void ToolFlowsTest::SplitPartsJoinBackByteForByte() {
  MakeWindow();
  const std::string original = Pattern(2500);
  WriteBytes(Host("data.bin"), original);
  prompter_.inputs = {"1"};                               // 1 KB = 1000 bytes
  prompter_.answers = {MsgAnswer::kYes, MsgAnswer::kNo};  // go on; do not open the folder
  QVERIFY(Run([&] { return flows_->Split("D:\\data.bin"); }));

  // Only the part size was asked for by input.
  QCOMPARE(prompter_.asked.size(), std::size_t(1));
  QCOMPARE(prompter_.asked[0].initial, std::string("2"));  // 2500 / 1026
  const fs::path folder = Host("data.bin - Split Files");
  const std::size_t sizes[] = {1000, 1000, 500};
  std::string joined;
  for (int i = 0; i < 3; ++i) {
    // Parts are numbered from data.bin_0001; this name building only covers the first nine parts,
    // which is enough here.
    const fs::path part = folder / ("data.bin_000" + std::to_string(i + 1));
    QCOMPARE(fs::file_size(part), std::uintmax_t(sizes[i]));
    joined += ReadBytes(part);
  }
  // No fourth part exists.
  QVERIFY(!fs::exists(folder / "data.bin_0004"));
  QVERIFY(joined == original);
  // The join script rebuilds the file beside the parts.
  QProcess sh;
  sh.setWorkingDirectory(QString::fromStdString(folder.string()));
  // sh runs the join script inside the parts folder, where it writes data.bin.
  sh.start(QStringLiteral("sh"), {QStringLiteral("Construct data.bin.sh")});
  QVERIFY(sh.waitForFinished(10000));
  QCOMPARE(sh.exitCode(), 0);
  QVERIFY(ReadBytes(folder / "data.bin") == original);
  // The source file itself is left untouched.
  QVERIFY(ReadBytes(Host("data.bin")) == original);
  QVERIFY(window_->CaptionField(1).isEmpty());  // the progress caption is put back
}

// A split declined at its question and a split stopped mid-write both leave the folder missing or
// empty.
void ToolFlowsTest::SplitDeclinedOrStoppedLeavesNoFragments() {
  WriteBytes(Host("big.bin"), Pattern(12'000'000));
  const fs::path folder = Host("big.bin - Split Files");
  // Declined at the question: nothing is written.
  MakeWindow();
  prompter_.inputs = {"1"};
  prompter_.answers = {MsgAnswer::kNo};
  // Run is false either because Split returns false or because Finished reports failure.
  QVERIFY(!Run([&] { return flows_->Split("D:\\big.bin"); }));
  QVERIFY(!fs::exists(folder) || fs::is_empty(folder));
  // Stopped once the writing began: 12 000 fragments of 1000 bytes take a while, and what was
  // written goes again.
  window_.reset();
  // Must be set before StoppingPrompter wraps it, since the wrapper holds a reference.
  prompter_ = ScriptedPrompter();
  prompter_.inputs = {"1"};
  prompter_.answers = {MsgAnswer::kYes};
  // Answer 0 is the part size and answer 1 the confirmation, so the stop is posted once writing
  // has been confirmed. The lambda reads flows_ when it runs, after MakeWindow has set it.
  StoppingPrompter stopping(
      prompter_, [this] { flows_->Stop(); }, 1);
  MakeWindow(&stopping);
  QVERIFY(!Run([&] { return flows_->Split("D:\\big.bin"); }));
  QCOMPARE(prompter_.answers.size(), std::size_t(0));  // the confirmation was given
  // LastDone is false after a stopped run.
  QVERIFY(!flows_->LastDone());
  QVERIFY(!fs::exists(folder) || fs::is_empty(folder));
  // The source keeps its full 12 000 000 bytes.
  QCOMPARE(fs::file_size(Host("big.bin")), std::uintmax_t(12'000'000));
}

void ToolFlowsTest::RecoverCopiesAHealthyFileExactly() {
  MakeWindow();
  // The header goes byte by byte, then blocks: a length that is no multiple of either.
  const std::string original = Pattern(300'001);
  WriteBytes(Host("disc/movie.avi"), original);
  // Source and target are given in drive form, and the target is new.
  QVERIFY(Run([&] { return flows_->Recover("D:\\disc\\movie.avi", "D:\\saved.avi"); }));
  QVERIFY(ReadBytes(Host("saved.avi")) == original);
  // Caption field 1 shows the completion text after a successful copy.
  QCOMPARE(window_->CaptionField(1), QStringLiteral("Operation Complete"));
  QVERIFY(prompter_.shown.empty());  // a new target asks nothing
}

// The gated source blocks at 100 000 bytes. Stop is clicked while the worker waits there, then the
// read is released; a second run resumes to the whole file.
void ToolFlowsTest::RecoverStoppedKeepsAnExactPrefixAndResumes() {
  MakeWindow();
  const std::string original = Pattern(200'000);
  WriteBytes(Host("movie.avi"), original);
  std::atomic<bool> reached{false};
  std::atomic<bool> released{false};
  // Replaces the source the recovery reads from; the path argument is ignored and the same gated
  // copy is always returned.
  flows_->SetSourceMaker([&](const std::string&) {
    return std::make_unique<GatedSource>(Host("movie.avi"), 100'000, reached, released);
  });
  prompter_.answers = {MsgAnswer::kCancel};  // the question the stop asks: stop the copy
  QSignalSpy finished(flows_, &ToolFlows::Finished);
  QVERIFY(flows_->Recover("D:\\movie.avi", "D:\\saved.avi"));
  // true once the worker is blocked inside ReadAt at the gate.
  QTRY_VERIFY_WITH_TIMEOUT(reached, 20000);
  QTRY_VERIFY(flows_->ProgressDialog() != nullptr);
  // The progress dialog's only push button is expected to be Stop.
  QPushButton* stop = flows_->ProgressDialog()->findChild<QPushButton*>();
  QVERIFY(stop != nullptr);
  QCOMPARE(stop->text(), QStringLiteral("&Stop"));
  // The click comes before the release, so the stop is requested before the worker reads on; its
  // question is then answered Cancel.
  stop->click();
  released = true;
  QVERIFY(finished.wait(20000));
  QVERIFY(!finished.at(0).at(0).toBool());
  QCOMPARE(prompter_.shown.size(), std::size_t(1));
  // The stop's question offers Retry and Cancel.
  QVERIFY(prompter_.shown[0].buttons == MsgButtons::kRetryCancel);
  QVERIFY(!window_->CaptionField(1).contains(QStringLiteral("Copying")));
  // What is there is the source's start, nothing else.
  const std::string partial = ReadBytes(Host("saved.avi"));
  // At least the 100 000 bytes read before the gate were written, and less than the whole file.
  QVERIFY(partial.size() >= 100'000 && partial.size() < original.size());
  QVERIFY(original.compare(0, partial.size(), partial) == 0);

  // Again, resuming: the copy goes on from there to the whole file.
  released = true;
  prompter_.answers = {MsgAnswer::kYes};
  prompter_.shown.clear();
  QVERIFY(Run([&] { return flows_->Recover("D:\\movie.avi", "D:\\saved.avi"); }));
  QCOMPARE(prompter_.shown.size(), std::size_t(1));
  // An existing partial target is met with a Yes/No/Cancel question, answered Yes here to resume.
  QVERIFY(prompter_.shown[0].buttons == MsgButtons::kYesNoCancel);
  QVERIFY(ReadBytes(Host("saved.avi")) == original);
}

// One of three sources is missing. The whole run reports failure, yet the other two are copied and
// a single message names the missing one.
void ToolFlowsTest::RecoverSeveralGoesOnPastOneThatCannotBeRead() {
  MakeWindow();
  WriteBytes(Host("disc/a.avi"), Pattern(5000));
  // A one-byte file is shorter than any block.
  WriteBytes(Host("disc/c.avi"), Pattern(1));
  fs::create_directories(Host("saved"));
  QVERIFY(!Run([&] {
    return flows_->RecoverFiles({{"D:\\disc\\a.avi", "D:\\saved\\a.avi"},
                                 {"D:\\disc\\gone.avi", "D:\\saved\\gone.avi"},
                                 {"D:\\disc\\c.avi", "D:\\saved\\c.avi"}});
  }));
  QVERIFY(ReadBytes(Host("saved/a.avi")) == Pattern(5000));
  QVERIFY(ReadBytes(Host("saved/c.avi")) == Pattern(1));
  QVERIFY(!fs::exists(Host("saved/gone.avi")));
  QCOMPARE(prompter_.shown.size(), std::size_t(1));
  // The message begins with "Cannot read" followed by the missing source's drive path.
  QVERIFY(prompter_.shown[0].text.starts_with("Cannot read D:\\disc\\gone.avi"));
}

// Locking renames the folder with kLockSuffix after two password inputs. A wrong password leaves
// it locked, and the right one restores it with only its own file.
void ToolFlowsTest::LockThenUnlockRestoresTheFolder() {
  MakeWindow();
  WriteBytes(Host("secret/notes.txt"), "dear diary");
  // The same locked folder in drive form, for the tools, and in host form, for file checks.
  const std::string locked = "D:\\secret" + std::string(kavo::kLockSuffix);
  const fs::path lockedHost = Host("secret").string() + std::string(kavo::kLockSuffix);
  prompter_.inputs = {"pw", "pw"};
  QVERIFY(Run([&] { return flows_->LockFolder("D:\\secret"); }));
  QVERIFY(!fs::exists(Host("secret")));
  QVERIFY(fs::is_directory(lockedHost));
  QCOMPARE(prompter_.asked.size(), std::size_t(2));
  // Each password was asked for as secret input.
  for (const kavo::InputRequest& request : prompter_.asked) QVERIFY(request.secret);

  prompter_.inputs = {"wrong"};
  QVERIFY(!Run([&] { return flows_->UnlockFolder(locked); }));
  QVERIFY(fs::is_directory(lockedHost));
  QVERIFY(ReadBytes(lockedHost / "notes.txt") == "dear diary");

  prompter_.inputs = {"pw"};
  QVERIFY(Run([&] { return flows_->UnlockFolder(locked); }));
  QVERIFY(!fs::exists(lockedHost));
  QVERIFY(ReadBytes(Host("secret/notes.txt")) == "dear diary");
  // Unlocking leaves no "Desktop .ini" behind, and exactly one entry remains.
  QVERIFY(!fs::exists(Host("secret/Desktop .ini")));
  QCOMPARE(std::distance(fs::directory_iterator(Host("secret")), fs::directory_iterator()),
           std::ptrdiff_t(1));
}

// Encryption works in place. The first 64 original bytes must not appear in the encrypted file.
void ToolFlowsTest::EncryptDecryptRoundTripsAndAWrongPasswordChangesNothing() {
  MakeWindow();
  const std::string original = Pattern(5000);
  WriteBytes(Host("plan.doc"), original);
  prompter_.inputs = {"open sesame", "open sesame"};
  QVERIFY(Run([&] { return flows_->Encrypt("D:\\plan.doc"); }));
  QVERIFY(kavo::fileops::IsEncryptedFile("D:\\plan.doc"));
  const std::string encrypted = ReadBytes(Host("plan.doc"));
  QVERIFY(encrypted.find(original.substr(0, 64)) == std::string::npos);
  QCOMPARE(prompter_.asked.size(), std::size_t(2));
  QVERIFY(prompter_.asked[0].secret && prompter_.asked[1].secret);

  // The right password plus "!" is wrong: the file stays byte for byte as encrypted and "Wrong
  // password" is shown.
  prompter_.inputs = {"open sesame!"};
  QVERIFY(!Run([&] { return flows_->Decrypt("D:\\plan.doc"); }));
  QVERIFY(ReadBytes(Host("plan.doc")) == encrypted);
  QVERIFY(!prompter_.shown.empty());
  QCOMPARE(prompter_.shown.back().text, std::string("Wrong password"));

  prompter_.inputs = {"open sesame"};
  QVERIFY(Run([&] { return flows_->Decrypt("D:\\plan.doc"); }));
  QVERIFY(ReadBytes(Host("plan.doc")) == original);
}

void ToolFlowsTest::EncryptStoppedLeavesTheFileAsItWas() {
  // 32 000 000 bytes make the encryption run long enough for the posted stop to arrive mid-write.
  const std::string original = Pattern(32'000'000);
  WriteBytes(Host("big.doc"), original);
  prompter_.inputs = {"pw", "pw"};
  // Answers 0 and 1 are the two passwords, so the stop is posted after the second one.
  StoppingPrompter stopping(
      prompter_, [this] { flows_->Stop(); }, 1);
  MakeWindow(&stopping);
  QVERIFY(!Run([&] { return flows_->Encrypt("D:\\big.doc"); }));
  // Both passwords were consumed, so the stop came after the questions.
  QCOMPARE(prompter_.inputs.size(), std::size_t(0));  // both passwords were given
  QVERIFY(ReadBytes(Host("big.doc")) == original);
  QVERIFY(!kavo::fileops::IsEncryptedFile("D:\\big.doc"));
  // Only big.doc remains in the drive's root.
  QCOMPARE(
      std::distance(fs::directory_iterator(drive_->path().toStdString()), fs::directory_iterator()),
      std::ptrdiff_t(1));  // no temp file left beside it
}

// For encryption and then splitting, the window is destroyed while the worker waits for its first
// answer; no answer is taken and both files stay as they were.
void ToolFlowsTest::ClosingWhileAQuestionWaitsEndsTheToolUnchanged() {
  const std::string original = Pattern(3000);
  WriteBytes(Host("plan.doc"), original);
  WriteBytes(Host("data.bin"), original);
  for (int tool = 0; tool < 2; ++tool) {
    MakeWindow();
    prompter_.inputs = {"pw", "pw", "1"};
    prompter_.answers = {MsgAnswer::kYes};
    // The worker waits for its first answer, which only the event loop would give.
    QVERIFY(tool == 0 ? flows_->Encrypt("D:\\plan.doc") : flows_->Split("D:\\data.bin"));
    QVERIFY(flows_->Running());
    window_.reset();  // must not hang
    // All three scripted inputs are still unused, so no question was answered.
    QCOMPARE(prompter_.inputs.size(), std::size_t(3));
  }
  QVERIFY(ReadBytes(Host("plan.doc")) == original);
  QVERIFY(!fs::exists(Host("data.bin - Split Files")));
  // Just plan.doc and data.bin remain, with no parts folder or temporary file.
  QCOMPARE(
      std::distance(fs::directory_iterator(drive_->path().toStdString()), fs::directory_iterator()),
      std::ptrdiff_t(2));
}

// The Lock and Encrypt entries change text, visibility and target with what is selected.
void ToolFlowsTest::MenuEntriesFollowTheSelection() {
  MakeWindow();
  WriteBytes(Host("docs/letter.txt"), Pattern(100));
  kavo::window::MainMenus* menus = window_->Menus();
  // Entry 30 of the Tool menu exists.
  QVERIFY(menus->Entry("Tool", 30) != nullptr);
  QAction* cryptEntry = menus->Entry("file", kavo::window::kFileCryptOrIcon);
  QAction* lockEntry = menus->Entry("file", kavo::window::kFileLock);

  // A folder selected: the lock entry locks it; entry 11 offers the folder icon instead.
  QVERIFY(OpenAndWait(*window_, "D:\\"));
  QVERIFY(window_->ItemList()->SelectKey(QStringLiteral("D:\\docs"), false));
  // Flush is called before every check so the entries reflect the selection just made.
  window_->Selection()->Flush();
  QVERIFY(lockEntry->isVisible() && lockEntry->isEnabled());
  QCOMPARE(lockEntry->text(), QString::fromLatin1(kavo::window::kLockCaption));
  QCOMPARE(cryptEntry->text(), QString::fromLatin1(kavo::window::kChangeIconCaption));
  // The lock target is the selected folder in drive form.
  QCOMPARE(flows_->SelectedFolder(), std::string("D:\\docs"));

  // A file selected: Encrypt acts on it, and asks with its name.
  QVERIFY(OpenAndWait(*window_, "D:\\docs\\letter.txt"));
  window_->Selection()->Flush();
  QVERIFY(cryptEntry->isVisible() && cryptEntry->isEnabled());
  QCOMPARE(cryptEntry->text(), QString::fromLatin1(kavo::window::kEncryptCaption));
  // With a file selected the lock entry is hidden.
  QVERIFY(!lockEntry->isVisible());
  prompter_.inputs = {"pw", "pw"};
  QSignalSpy finished(flows_, &ToolFlows::Finished);
  // trigger runs the entry as a click would; the encryption asks for two passwords.
  cryptEntry->trigger();
  QVERIFY(finished.wait(60000));
  QVERIFY(finished.at(0).at(0).toBool());
  // The first password question names the selected file.
  QCOMPARE(prompter_.asked[0].title, std::string("Encryption Password for letter.txt"));

  // Now encrypted: the same entry decrypts, and the caption says what the file is.
  QVERIFY(OpenAndWait(*window_, "D:\\docs\\letter.txt"));
  window_->Selection()->Flush();
  // Once the file is encrypted, the same entry offers decryption.
  QCOMPARE(cryptEntry->text(), QString::fromLatin1(kavo::window::kDecryptCaption));
  // The title says that the selected file is an encrypted one.
  QVERIFY(window_->windowTitle().contains(QStringLiteral("Encrypted File")));
}

// QTEST_MAIN builds the application and runs each private slot, with init before and cleanup after
// each one.
QTEST_MAIN(ToolFlowsTest)
#include "tool_flows_test.moc"
