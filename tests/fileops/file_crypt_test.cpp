/*
 * Encrypts and decrypts files in place through drive D:, which is mapped onto a temp folder. It
 * covers the current sealed layout, the older RC4-based layout that these tests build themselves,
 * and the menu commands that prompt. The fixture writes host files, hands the logical `D:\` paths
 * to EncryptFileWith, DecryptFileWith, DetectCryptLayout and NeedsPassword, and then reads the
 * host bytes back to compare them. Failure cases demand that the file stays byte-identical and
 * that no `Temp.Crypt` file is left beside it. Menu commands run against a ScriptedPrompter, which
 * consumes its scripted answers and inputs in order and records what it showed and asked.
 */
#include "fileops/file_crypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform_env.h"
#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::fileops {
namespace {

using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;

// Reads the whole file as raw bytes; if the file cannot be opened, the stream yields nothing and
// the result is an empty string.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteHost(const std::string& path, const std::string& bytes) {
  // Truncates first, so a shorter write replaces all earlier content; the tamper and cut tests
  // rely on this when they write altered bytes back.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every byte value, repeated and shifted, so that NULs, high bytes and the mark's characters
// all occur in the content.
std::string BinaryContent(std::size_t size) {
  std::string bytes(size, '\0');
  // Byte i is (7·i + i/256) & 0xFF, so the pattern shifts after every 256 bytes. For example, byte
  // 1 is 7 and byte 256 is (1792 + 1) & 0xFF = 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

class FileCryptTest : public ::testing::Test {
 protected:
  // Members are initialized in declaration order, so folder_ already exists here and its path can
  // be mapped as drive D:.
  FileCryptTest() : drives_("D:=" + folder_.Path()) {}

  // The logical path of a host file written with `bytes`.
  std::string Put(const std::string& name, const std::string& bytes) {
    WriteHost(Host(name), bytes);
    // The caller gets the logical path with drive letter and backslash; Host gives the matching
    // host path for reading back.
    return "D:\\" + name;
  }
  std::string Host(const std::string& name) const { return folder_.Path() + "/" + name; }

  TempFolder folder_;
  ScopedDrives drives_;
  // A default Progress carries no stop request; StoppedDecryptionLeavesTheFile builds its own
  // stopped one instead.
  Progress progress_;
  // Receives the error code from the *With calls; the tests print it on failure and compare it
  // against errc values.
  std::error_code ec_;
};

struct RoundTripCase {
  const char* name;
  std::string content;
  std::string password;
};

// Each RoundTripCase runs the full encrypt, inspect and decrypt sequence once.
class CryptRoundTripTest : public FileCryptTest,
                           public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CryptRoundTripTest, EncryptsThenRestoresEveryByte) {
  const RoundTripCase& c = GetParam();
  const std::string path = Put("f.bin", c.content);

  // Everything below depends on a sealed file, so a failed encryption aborts the case here.
  ASSERT_EQ(EncryptFileWith(path, c.password, progress_, ec_), CryptResult::kDone) << ec_.message();
  const std::string sealed = ReadHost(Host("f.bin"));
  // A sealed file ends with kCryptMark, and DetectCryptLayout must then report the current layout
  // rather than the legacy one.
  EXPECT_TRUE(sealed.ends_with(kCryptMark));
  EXPECT_EQ(DetectCryptLayout(path), CryptLayout::kSecret);
  // Neither the content nor a non-empty password may appear anywhere in the sealed bytes as a
  // plain substring.
  EXPECT_EQ(sealed.find(c.content), std::string::npos) << "the content is still readable";
  if (!c.password.empty()) {
    EXPECT_EQ(sealed.find(c.password), std::string::npos) << "the password is stored";
  }
  // Only a file sealed with a non-empty password needs one to open; the `{}` keys argument is the
  // default legacy key set.
  EXPECT_EQ(NeedsPassword(path, {}), !c.password.empty());

  // Decrypting with the same password must restore the exact bytes and leave a plain file behind.
  ASSERT_EQ(DecryptFileWith(path, c.password, {}, progress_, ec_), CryptResult::kDone);
  EXPECT_EQ(ReadHost(Host("f.bin")), c.content);
  EXPECT_EQ(DetectCryptLayout(path), CryptLayout::kPlain);
  // The work file is named after the file with `Temp.Crypt` appended, and it must be gone once
  // decryption has finished.
  EXPECT_FALSE(std::filesystem::exists(Host("f.binTemp.Crypt")));
}

// Passwords are long enough that random ciphertext cannot hold one by chance (a 3-byte
// password turned up in 200 KB of ciphertext about once in a hundred runs).
const RoundTripCase kRoundTrips[] = {
    {"minimum size", "fifteen bytes!!", "secret"},
    {"empty password", "no password given here", ""},
    {"long password", "a text file with a long password",
     "this password is far longer than twenty-two characters \xC3\xA9\xE2\x82\xAC"},
    {"binary over several chunks", BinaryContent(3 * 65536 + 5), "binary pass"},
    {"exact chunk multiple", BinaryContent(2 * 65536), "even chunks"},
    {"content ending with the mark", "looks encrypted {Cr?pted", "mark pass"},
};

// Each instance is named from its case description through CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, CryptRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.name);
                         });

TEST_F(FileCryptTest, TwoEncryptionsOfOneFileDiffer) {
  // A fresh salt and header each time: equal files with equal passwords do not look equal.
  const std::string a = Put("a.txt", "the same content in both");
  const std::string b = Put("b.txt", "the same content in both");
  ASSERT_EQ(EncryptFileWith(a, "pw", progress_, ec_), CryptResult::kDone);
  ASSERT_EQ(EncryptFileWith(b, "pw", progress_, ec_), CryptResult::kDone);
  // Same content and same password, yet the two sealed files differ.
  EXPECT_NE(ReadHost(Host("a.txt")), ReadHost(Host("b.txt")));
}

TEST_F(FileCryptTest, EncryptedAndDecryptedFilesKeepTheirAccessRights) {
  // A private file must not become readable by others on its way through the temp file.
  const std::string path = Put("private.txt", "only for its owner, please");
  namespace fs = std::filesystem;
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(Host("private.txt"), ownerOnly);
  ASSERT_EQ(EncryptFileWith(path, "pw", progress_, ec_), CryptResult::kDone);
  // Masking with perms::all drops any bits other than the permission bits before the comparison.
  EXPECT_EQ(fs::status(Host("private.txt")).permissions() & fs::perms::all, ownerOnly);
  ASSERT_EQ(DecryptFileWith(path, "pw", {}, progress_, ec_), CryptResult::kDone);
  EXPECT_EQ(fs::status(Host("private.txt")).permissions() & fs::perms::all, ownerOnly);
}

TEST_F(FileCryptTest, WrongPasswordLeavesTheFileByteIdentical) {
  const std::string path = Put("f.txt", "some private content here");
  ASSERT_EQ(EncryptFileWith(path, "right", progress_, ec_), CryptResult::kDone);
  const std::string sealed = ReadHost(Host("f.txt"));
  // The three wrong answers are a different word, an empty password and a prefix of the right one;
  // each must be rejected without touching the sealed bytes.
  for (const std::string& wrong : {std::string("wrong"), std::string(), std::string("righ")}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(DecryptFileWith(path, wrong, {}, progress_, ec_), CryptResult::kWrongPassword);
    EXPECT_EQ(ReadHost(Host("f.txt")), sealed);
  }
  // Even after three rejected attempts, no work file may remain.
  EXPECT_FALSE(std::filesystem::exists(Host("f.txtTemp.Crypt")));
}

struct TamperCase {
  const char* name;
  // A negative offset counts back from the end of the sealed file, so -74 is the 74th byte from
  // the end.
  long offset;  // from the start; negative: from the end
};

class CryptTamperTest : public FileCryptTest, public ::testing::WithParamInterface<TamperCase> {};

TEST_P(CryptTamperTest, ChangedByteIsDetectedAndNothingIsWritten) {
  const std::string path = Put("f.bin", BinaryContent(2 * 65536 + 100));
  ASSERT_EQ(EncryptFileWith(path, "pw", progress_, ec_), CryptResult::kDone);
  std::string sealed = ReadHost(Host("f.bin"));
  // With the 74-byte trailer that the cut test assumes, -80 lands six bytes before the trailer,
  // inside the last sealed chunk.
  const long at = GetParam().offset >= 0 ? GetParam().offset
                                         : static_cast<long>(sealed.size()) + GetParam().offset;
  // Flipping the lowest bit changes exactly one byte and leaves the length as it was.
  sealed[static_cast<std::size_t>(at)] ^= 0x01;
  WriteHost(Host("f.bin"), sealed);

  const CryptResult result = DecryptFileWith(path, "pw", {}, progress_, ec_);
  // Either result counts as detection; the case only demands that decryption does not succeed.
  EXPECT_TRUE(result == CryptResult::kDamaged || result == CryptResult::kWrongPassword);
  // A rejected file must stay exactly as the tampered bytes were written.
  EXPECT_EQ(ReadHost(Host("f.bin")), sealed);
}

// The offset 65536 + 17 + 10 is ten bytes into the second sealed chunk, provided each full chunk
// takes 65536 + 17 bytes, as CutOffLastChunkIsDetected also assumes.
const TamperCase kTampers[] = {
    {"first chunk", 10}, {"second chunk", 65536 + 17 + 10}, {"last chunk", -80},
    {"salt", -74},       {"no password flag", -14},
};

INSTANTIATE_TEST_SUITE_P(Cases, CryptTamperTest, ::testing::ValuesIn(kTampers),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.name);
                         });

TEST_F(FileCryptTest, CutOffLastChunkIsDetected) {
  // 2·65536 + 100 bytes make two full chunks and a last chunk of 100 content bytes.
  const std::string path = Put("f.bin", BinaryContent(2 * 65536 + 100));
  ASSERT_EQ(EncryptFileWith(path, "pw", progress_, ec_), CryptResult::kDone);
  const std::string sealed = ReadHost(Host("f.bin"));
  const std::size_t trailer = 74;
  const std::size_t lastChunk = 100 + 17;
  // The last chunk (100 + 17 bytes) is cut out while the 74-byte trailer is kept. The result still
  // ends in a well-formed trailer after two whole chunks, so only a check that the chunk sequence
  // is complete can catch the loss.
  const std::string cut = sealed.substr(0, sealed.size() - trailer - lastChunk) +
                          sealed.substr(sealed.size() - trailer);
  WriteHost(Host("f.bin"), cut);
  EXPECT_EQ(DecryptFileWith(path, "pw", {}, progress_, ec_), CryptResult::kDamaged);
  EXPECT_EQ(ReadHost(Host("f.bin")), cut);
}

// A file already holding the work name makes encryption fail with file_exists before anything is
// written; both files keep their bytes.
TEST_F(FileCryptTest, ExistingTempNameIsNeitherOverwrittenNorRemoved) {
  const std::string path = Put("f.txt", "content long enough to encrypt");
  Put("f.txtTemp.Crypt", "somebody's own file");
  EXPECT_EQ(EncryptFileWith(path, "pw", progress_, ec_), CryptResult::kFailed);
  EXPECT_EQ(ec_, std::errc::file_exists);
  EXPECT_EQ(ReadHost(Host("f.txt")), "content long enough to encrypt");
  EXPECT_EQ(ReadHost(Host("f.txtTemp.Crypt")), "somebody's own file");
}

TEST_F(FileCryptTest, StoppedDecryptionLeavesTheFile) {
  const std::string path = Put("f.txt", "content long enough to encrypt");
  ASSERT_EQ(EncryptFileWith(path, "pw", progress_, ec_), CryptResult::kDone);
  const std::string sealed = ReadHost(Host("f.txt"));
  // The stop is requested before the call, so decryption sees a stopped token from the start and
  // must still leave the sealed file as it was.
  std::stop_source stop;
  stop.request_stop();
  Progress stopped(stop.get_token());
  EXPECT_EQ(DecryptFileWith(path, "pw", {}, stopped, ec_), CryptResult::kStopped);
  EXPECT_EQ(ReadHost(Host("f.txt")), sealed);
}

TEST_F(FileCryptTest, ShortOrUnmarkedFilesAreNotEncrypted) {
  // Four kinds of file must not count as encrypted: the mark alone, 23 bytes followed by the mark,
  // plain text, and a missing file. Decrypting a plain file is refused.
  EXPECT_EQ(DetectCryptLayout(Put("mark.txt", std::string(kCryptMark))), CryptLayout::kPlain);
  EXPECT_EQ(DetectCryptLayout(Put("short.txt", std::string(23, 'x') + std::string(kCryptMark))),
            CryptLayout::kPlain);
  EXPECT_EQ(DetectCryptLayout(Put("plain.txt", std::string(200, 'x'))), CryptLayout::kPlain);
  EXPECT_EQ(DetectCryptLayout("D:\\missing.txt"), CryptLayout::kPlain);
  EXPECT_EQ(DecryptFileWith("D:\\plain.txt", "", {}, progress_, ec_), CryptResult::kRefused);
}

// --- Older layout, built here from its definition --------------------------------------------

std::string Rc4Stream(const std::string& key, std::size_t skip, std::string data) {
  unsigned char s[256];
  for (int k = 0; k < 256; ++k) s[k] = static_cast<unsigned char>(k);
  for (int i = 0, j = 0; i < 256; ++i) {
    // The key repeats cyclically over the 256 schedule steps.
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) % 256;
    std::swap(s[i], s[j]);
  }
  int i = 0;
  int j = 0;
  auto next = [&] {
    i = (i + 1) % 256;
    j = (j + s[i]) % 256;
    std::swap(s[i], s[j]);
    return s[(s[i] + s[j]) % 256];
  };
  // The skipped bytes still advance i, j and s, so the data takes the keystream from position
  // `skip` on.
  for (std::size_t k = 0; k < skip; ++k) next();
  for (char& c : data) c = static_cast<char>(c ^ next());
  return data;
}

// content ^ RC4(password), then the 23-byte block under the trailer key, then the mark. An
// empty password enciphers the content with the trailer key's keystream from byte 23 on.
std::string LegacyFile(const std::string& content, const std::string& password,
                       const std::string& trailerKey = "TXZ") {
  // The 23-byte block is a NUL, then the password reversed, then NUL padding. For "hunter2" it is
  // a NUL, "2retnuh" and 15 NULs. A 22-character password fills the block exactly, and resize cuts
  // off anything longer.
  std::string block(1, '\0');
  block.append(password.rbegin(), password.rend());
  block.resize(23, '\0');
  const std::string body =
      password.empty() ? Rc4Stream(trailerKey, 23, content) : Rc4Stream(password, 0, content);
  // The layout is body, then block, then mark, so the block always sits immediately before the
  // mark.
  return body + Rc4Stream(trailerKey, 0, block) + std::string(kCryptMark);
}

struct LegacyCase {
  const char* name;
  std::string password;  // as stored (ANSI)
  std::string answer;
  CryptResult expected;
  // These keys are passed to DecryptFileWith, while trailerKeyUsed is the key that builds the
  // file. The two differ in meaning but agree in every case here.
  LegacyCryptKeys keys;
  std::string trailerKeyUsed = "TXZ";
};

class LegacyDecryptTest : public FileCryptTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyDecryptTest, DecryptsOrRefusesAndKeepsTheFile) {
  const LegacyCase& c = GetParam();
  const std::string content = "The plain text of an old file, 15+ bytes";
  // The same content goes through every case; only the stored password, the answer and the keys
  // vary.
  const std::string sealed = LegacyFile(content, c.password, c.trailerKeyUsed);
  const std::string path = Put("old.txt", sealed);
  ASSERT_EQ(DetectCryptLayout(path), CryptLayout::kLegacy);

  EXPECT_EQ(DecryptFileWith(path, c.answer, c.keys, progress_, ec_), c.expected);
  // Only a successful decryption may change the file; every other result leaves the sealed bytes.
  EXPECT_EQ(ReadHost(Host("old.txt")), c.expected == CryptResult::kDone ? content : sealed);
}

// With `{}` keys, files built with the default trailer key decrypt, and a stored password equal to
// the default sentinel opens them for any answer. The sentinel followed by one more character
// gives kForeign instead. The ANSI case stores the password in a single-byte encoding but answers
// with different, multi-byte bytes, and still succeeds.
const LegacyCase kLegacyCases[] = {
    {"password", "hunter2", "hunter2", CryptResult::kDone, {}, "TXZ"},
    {"wrong answer", "hunter2", "hunter3", CryptResult::kWrongPassword, {}, "TXZ"},
    {"twenty two characters",
     "abcdefghijklmnopqrstuv",
     "abcdefghijklmnopqrstuv",
     CryptResult::kDone,
     {},
     "TXZ"},
    {"ANSI password", "caf\xE9", "caf\xC3\xA9", CryptResult::kDone, {}, "TXZ"},
    {"sentinel takes any answer", "R3$kz!", "whatever", CryptResult::kDone, {}, "TXZ"},
    {"sentinel with more is foreign", "R3$kz!x", "R3$kz!x", CryptResult::kForeign, {}, "TXZ"},
    {"empty password continues the trailer keystream", "", "", CryptResult::kDone, {}, "TXZ"},
    {"trailer key from the settings", "pw", "pw", CryptResult::kDone, {"K3Y", "R3$kz!"}, "K3Y"},
    {"other sentinel from the settings", "NoPw", "", CryptResult::kDone, {"TXZ", "NoPw"}, "TXZ"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LegacyDecryptTest, ::testing::ValuesIn(kLegacyCases),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.name);
                         });

TEST_F(FileCryptTest, LegacyFileWithSentinelNeedsNoPassword) {
  // A stored password equal to the default sentinel means no password is needed; any other stored
  // password does need one.
  EXPECT_FALSE(NeedsPassword(Put("a.txt", LegacyFile("some old content here", "R3$kz!")), {}));
  EXPECT_TRUE(NeedsPassword(Put("b.txt", LegacyFile("some old content here", "pw")), {}));
}

TEST_F(FileCryptTest, LegacyKeysComeFromTheSettings) {
  testing_support::TempHome home;
  ScriptedPrompter prompter;
  EzIO settings(prompter, "tester");
  settings.SetStreamAs("", kStreamCreate);
  // Nothing is recorded yet, so ReadLegacyCryptKeys returns the defaults.
  const LegacyCryptKeys defaults = ReadLegacyCryptKeys(settings);
  EXPECT_EQ(defaults.trailerKey, "TXZ");
  EXPECT_EQ(defaults.sentinel, "R3$kz!");

  settings.Record(kTrailerKeySetting, "K3Y");
  settings.Record(kSentinelSetting, "S3nt", true);
  // Once both settings are recorded, the keys read back are the recorded values.
  const LegacyCryptKeys keys = ReadLegacyCryptKeys(settings);
  EXPECT_EQ(keys.trailerKey, "K3Y");
  EXPECT_EQ(keys.sentinel, "S3nt");
  const std::string path = Put("old.txt", LegacyFile("written with other keys", "S3nt", "K3Y"));
  // A file written with the recorded trailer key and sentinel opens with an empty answer once
  // those keys are passed in.
  EXPECT_EQ(DecryptFileWith(path, "", keys, progress_, ec_), CryptResult::kDone);
  EXPECT_EQ(ReadHost(Host("old.txt")), "written with other keys");
}

// --- The menu commands -----------------------------------------------------------------------

TEST_F(FileCryptTest, TooShortFileIsRefusedWithoutAQuestion) {
  const std::string path = Put("short.txt", "fourteen bytes");
  ScriptedPrompter prompter;
  // A 14-byte file is refused with one message and no question. The 15-byte round-trip case shows
  // that 15 bytes are accepted.
  EXPECT_EQ(EncryptFile(prompter, path, "short.txt", progress_), CryptResult::kRefused);
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].text,
            "Sorry but encryption is not possible for files containing less than 15 characters.");
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(ReadHost(Host("short.txt")), "fourteen bytes");
}

TEST_F(FileCryptTest, EncryptedFileOfEitherLayoutIsNotEncryptedAgain) {
  const std::string secret = Put("secret.txt", "content sealed once already");
  ASSERT_EQ(EncryptFileWith(secret, "pw", progress_, ec_), CryptResult::kDone);
  const std::string legacy = Put("old.txt", LegacyFile("an older encrypted file", "pw"));
  // Both the current and the legacy layout must be refused, by the prompting EncryptFile before
  // any password question and by EncryptFileWith as well.
  for (const auto& [path, name] :
       {std::pair{secret, std::string("secret.txt")}, std::pair{legacy, std::string("old.txt")}}) {
    SCOPED_TRACE(name);
    const std::string sealed = ReadHost(Host(name));
    ScriptedPrompter prompter;
    EXPECT_EQ(EncryptFile(prompter, path, name, progress_), CryptResult::kRefused);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "This file is already encrypted.");
    EXPECT_TRUE(prompter.asked.empty()) << "refused before any password question";
    EXPECT_EQ(EncryptFileWith(path, "pw", progress_, ec_), CryptResult::kRefused);
    EXPECT_EQ(ReadHost(Host(name)), sealed);
  }
  ASSERT_EQ(DecryptFileWith(secret, "pw", {}, progress_, ec_), CryptResult::kDone);
  // One decryption yields the original text, which shows that the refused attempts added no second
  // layer.
  EXPECT_EQ(ReadHost(Host("secret.txt")), "content sealed once already") << "one layer only";
}

TEST_F(FileCryptTest, PasswordIsAskedTwiceSecretlyAndNeverShown) {
  const std::string path = Put("f.txt", "content to protect here");
  ScriptedPrompter prompter;
  // The first pair does not match, so both questions come again; that makes four inputs in the
  // order password, confirmation, password, confirmation.
  prompter.inputs = {"first", "typo", "first", "first"};  // a mismatch asks both again
  ASSERT_EQ(EncryptFile(prompter, path, "f.txt", progress_), CryptResult::kDone);
  ASSERT_EQ(prompter.asked.size(), 4u);
  EXPECT_EQ(prompter.asked[0].title, "Encryption Password for f.txt");
  EXPECT_EQ(prompter.asked[1].title, "Password Confirmation");
  // Every password request hides the typed text and starts empty.
  for (const InputRequest& request : prompter.asked) {
    EXPECT_TRUE(request.secret);
    EXPECT_EQ(request.initial, "");
  }
  // No message shown during encryption may contain the password.
  for (const Message& message : prompter.shown) {
    EXPECT_EQ(message.text.find("first"), std::string::npos) << message.text;
  }

  ScriptedPrompter opener;
  opener.inputs = {"first"};
  // Decrypting through the prompting DecryptFile with the same password restores the text.
  EXPECT_EQ(DecryptFile(opener, path, {}, progress_), CryptResult::kDone);
  EXPECT_EQ(ReadHost(Host("f.txt")), "content to protect here");
}

struct EmptyPasswordCase {
  const char* name;
  std::vector<MsgAnswer> answers;
  std::vector<std::optional<std::string>> inputs;
  CryptResult expected;
  bool needsPassword;  // afterwards, when encrypted
};

class EmptyPasswordTest : public FileCryptTest,
                          public ::testing::WithParamInterface<EmptyPasswordCase> {};

TEST_P(EmptyPasswordTest, QuestionDecides) {
  const EmptyPasswordCase& c = GetParam();
  const std::string path = Put("f.txt", "the content of this file");
  ScriptedPrompter prompter;
  // The answers decide the empty-password question, and the inputs feed the password requests in
  // order.
  prompter.answers.assign(c.answers.begin(), c.answers.end());
  prompter.inputs.assign(c.inputs.begin(), c.inputs.end());
  EXPECT_EQ(EncryptFile(prompter, path, "f.txt", progress_), c.expected);
  ASSERT_FALSE(prompter.shown.empty());
  // The first message is the empty-password question, with yes, no and cancel as its choices.
  EXPECT_NE(prompter.shown[0].text.find("without a password"), std::string::npos);
  EXPECT_NE(prompter.shown[0].text.find("not protected"), std::string::npos);
  EXPECT_EQ(prompter.shown[0].buttons, MsgButtons::kYesNoCancel);
  // Unless encryption finished, the file keeps its plain content and the case ends here.
  if (c.expected != CryptResult::kDone) {
    EXPECT_EQ(ReadHost(Host("f.txt")), "the content of this file");
    return;
  }
  EXPECT_EQ(NeedsPassword(path, {}), c.needsPassword);
  ScriptedPrompter opener;
  opener.inputs = {"again"};
  EXPECT_EQ(DecryptFile(opener, path, {}, progress_), CryptResult::kDone);
  // A password request appears only when the file was sealed with a password; otherwise the
  // opener's input goes unused.
  EXPECT_EQ(opener.asked.size(), c.needsPassword ? 1u : 0u);
}

// "yes" seals the file without a password. "no" asks again, where "again" is typed twice, so a
// password is needed afterwards. "cancel" gives kCancelled and leaves the file plain.
const EmptyPasswordCase kEmptyPasswordCases[] = {
    {"yes encrypts unprotected", {MsgAnswer::kYes}, {""}, CryptResult::kDone, false},
    {"no asks again", {MsgAnswer::kNo}, {"", "again", "again"}, CryptResult::kDone, true},
    {"cancel stops", {MsgAnswer::kCancel}, {""}, CryptResult::kCancelled, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, EmptyPasswordTest, ::testing::ValuesIn(kEmptyPasswordCases),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.name);
                         });

TEST_F(FileCryptTest, DecryptShowsWrongPassword) {
  const std::string path = Put("f.txt", "content to protect here");
  ASSERT_EQ(EncryptFileWith(path, "right", progress_, ec_), CryptResult::kDone);
  ScriptedPrompter prompter;
  prompter.inputs = {"wrong"};
  // A wrong answer to the "Password Required" request gives kWrongPassword and one "Wrong
  // password" message.
  EXPECT_EQ(DecryptFile(prompter, path, {}, progress_), CryptResult::kWrongPassword);
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].text, "Wrong password");
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].title, "Password Required");
  EXPECT_TRUE(prompter.asked[0].secret);
}

}  // namespace
}  // namespace kavo::fileops
