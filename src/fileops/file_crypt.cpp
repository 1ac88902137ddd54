/*
 * Encrypts and decrypts files in place. New files are read in 64 KiB chunks, and a libsodium
 * secretstream seals each chunk with a key that Argon2id derives from the password. A trailer
 * holding the salt, limits, stream header and flags is then appended. DetectCryptLayout uses the
 * bytes at the end of a file to tell this layout from the older one and from plain files. Both
 * directions pass a chunk transform to RewriteFile, which writes a temp file beside the original
 * and renames it over the original only when every step succeeded. EncryptFile and DecryptFile
 * wrap this work in the password questions and messages shown through a Prompter.
 */
#include "fileops/file_crypt.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "storage/ezio.h"

namespace kavo::fileops {

namespace {

// Plain bytes per sealed chunk. Each chunk grows by kAuthSize in the file, and the size is stored
// in the trailer so that decryption reads along the same boundaries.
constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::size_t kSaltSize = crypto_pwhash_SALTBYTES;
constexpr std::size_t kHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr std::size_t kKeySize = crypto_secretstream_xchacha20poly1305_KEYBYTES;
constexpr std::size_t kAuthSize = crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr std::string_view kSecretTag = "KVSC";
constexpr char kSecretVersion = 1;
// Only NeedsPassword reads this flag; the key is still derived from the empty password.
constexpr std::uint8_t kFlagNoPassword = 1;  // anyone may decrypt: no question is asked
// Appended to the file's own path, so "a.txt" is rewritten through "a.txtTemp.Crypt".
constexpr std::string_view kTempSuffix = "Temp.Crypt";

// salt, stream header, opslimit, memlimit, chunk size, flags, tag, version, mark.
constexpr std::size_t kSecretTrailerSize =
    kSaltSize + kHeaderSize + 8 + 8 + 4 + 1 + kSecretTag.size() + 1 + kCryptMark.size();

// The fields in the order EncodeTrailer writes them, followed by tag, version and mark. With
// libsodium's 16-byte salt and 24-byte header and the 8-byte mark, the trailer is
// 16+24+8+8+4+1+4+1+8 = 74 bytes.
struct SecretTrailer {
  std::array<unsigned char, kSaltSize> salt{};
  std::array<unsigned char, kHeaderSize> header{};
  std::uint64_t opsLimit = 0;
  std::uint64_t memLimit = 0;
  std::uint32_t chunkSize = 0;
  std::uint8_t flags = 0;
};

// Appends the low `bytes` bytes of value, least significant first: PutNumber(out, 0x0102, 2)
// appends 0x02 then 0x01.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The reverse of PutNumber, advancing pos past the bytes read. The caller must make sure `bytes`
// bytes remain at pos, since no bound is checked here.
std::uint64_t GetNumber(std::string_view in, std::size_t& pos, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(in[pos++])} << (8 * i);
  }
  return value;
}

// The output serves both as the file's suffix and as the additional data of the first chunk, so
// decryption must see exactly these bytes again.
std::string EncodeTrailer(const SecretTrailer& trailer) {
  std::string out(reinterpret_cast<const char*>(trailer.salt.data()), kSaltSize);
  out.append(reinterpret_cast<const char*>(trailer.header.data()), kHeaderSize);
  PutNumber(out, trailer.opsLimit, 8);
  PutNumber(out, trailer.memLimit, 8);
  PutNumber(out, trailer.chunkSize, 4);
  PutNumber(out, trailer.flags, 1);
  out += kSecretTag;
  out += kSecretVersion;
  out += kCryptMark;
  return out;
}

// Limits outside what the key derivation accepts, or chunks beyond reason, mean a broken
// trailer, not a password to try.
bool PlausibleTrailer(const SecretTrailer& trailer) {
  // Keeping memLimit within the library's sensitive bound caps the memory Argon2id is asked for
  // when a trailer comes from a file. The chunk size may be up to 16 MiB (1 << 24).
  return trailer.opsLimit >= crypto_pwhash_OPSLIMIT_MIN &&
         trailer.opsLimit <= crypto_pwhash_OPSLIMIT_SENSITIVE &&
         trailer.memLimit >= crypto_pwhash_MEMLIMIT_MIN &&
         trailer.memLimit <= crypto_pwhash_MEMLIMIT_SENSITIVE && trailer.chunkSize > 0 &&
         trailer.chunkSize <= (1u << 24);
}

// Only the fields are decoded here; the tag, version and mark are checked before this by
// DetectCryptLayout and HasSecretTrailer. A tail of the wrong length, as ReadTail gives for a
// short file, yields nullopt.
std::optional<SecretTrailer> DecodeTrailer(std::string_view bytes) {
  if (bytes.size() != kSecretTrailerSize) return std::nullopt;
  SecretTrailer trailer;
  std::memcpy(trailer.salt.data(), bytes.data(), kSaltSize);
  std::memcpy(trailer.header.data(), bytes.data() + kSaltSize, kHeaderSize);
  std::size_t pos = kSaltSize + kHeaderSize;
  trailer.opsLimit = GetNumber(bytes, pos, 8);
  trailer.memLimit = GetNumber(bytes, pos, 8);
  trailer.chunkSize = static_cast<std::uint32_t>(GetNumber(bytes, pos, 4));
  trailer.flags = static_cast<std::uint8_t>(GetNumber(bytes, pos, 1));
  if (!PlausibleTrailer(trailer)) return std::nullopt;
  return trailer;
}

// The last `count` bytes of the file (fewer when it is shorter).
std::string ReadTail(std::string_view path, std::size_t count, std::uint64_t& size,
                     std::error_code& ec) {
  // Callers test ec, not the length. An open or size failure returns an empty string, and a short
  // read shrinks the result to the bytes actually read.
  platform::File file = platform::File::Open(path, platform::OpenMode::kRead, ec);
  if (!file.IsOpen()) return {};
  const std::optional<std::uint64_t> length = file.Size(ec);
  if (!length) return {};
  // size is handed back so the caller learns the file's length from this one open. A 10-byte file
  // asked for 74 bytes yields all 10.
  size = *length;
  std::string tail(static_cast<std::size_t>(std::min<std::uint64_t>(count, size)), '\0');
  tail.resize(file.ReadAt(size - tail.size(), tail, ec));
  return tail;
}

// The tag and one version byte sit right before the mark. For a 74-byte tail the view starts at 74
// - 8 - 1 - 4 = 61, its first four bytes must be the tag, and byte 65 must be the version. The
// caller checks the mark itself.
bool HasSecretTrailer(std::string_view tail) {
  if (tail.size() < kSecretTrailerSize) return false;
  const std::string_view end = tail.substr(tail.size() - kCryptMark.size() - 1 - kSecretTag.size());
  return end.substr(0, kSecretTag.size()) == kSecretTag && end[kSecretTag.size()] == kSecretVersion;
}

bool DeriveKey(std::string_view password, const SecretTrailer& trailer,
               std::array<unsigned char, kKeySize>& key) {
  // Fails when Argon2id cannot run with these limits; callers report that as not_enough_memory.
  return crypto_pwhash(key.data(), key.size(), password.data(), password.size(),
                       trailer.salt.data(), trailer.opsLimit, trailer.memLimit,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// Keeps the key out of swap and wipes it when the operation ends.
struct SecretKey {
  SecretKey() { sodium_mlock(bytes.data(), bytes.size()); }
  ~SecretKey() { sodium_munlock(bytes.data(), bytes.size()); }
  // Copying is deleted so the key bytes live in one locked place only.
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  std::array<unsigned char, kKeySize> bytes{};
};

}  // namespace

bool SodiumReady() {
  // A function-local static, so sodium_init runs once even with concurrent first calls. Its result
  // of 1 for an already initialised library also counts as ready.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

CryptLayout DetectCryptLayout(std::string_view path) {
  std::error_code ec;
  std::uint64_t size = 0;
  const std::string tail = ReadTail(path, kSecretTrailerSize, size, ec);
  // To count as encrypted at all, a file needs the mark and at least kLegacyTrailerSize + 1 bytes.
  // Read errors count as plain.
  if (ec || size < kLegacyTrailerSize + 1 || !tail.ends_with(kCryptMark)) {
    return CryptLayout::kPlain;
  }
  // The newer layout also needs room for at least one sealed chunk after the trailer, plus the tag
  // and version before the mark. Anything else that ends in the mark is treated as the older
  // layout.
  if (size >= kSecretTrailerSize + kAuthSize && HasSecretTrailer(tail)) return CryptLayout::kSecret;
  return CryptLayout::kLegacy;
}

LegacyCryptKeys ReadLegacyCryptKeys(EzIO& settings) {
  LegacyCryptKeys keys;
  // The defaults in LegacyCryptKeys are passed as fallback values, so unset settings keep them.
  keys.trailerKey = settings.GetValue(kTrailerKeySetting, keys.trailerKey);
  keys.sentinel = settings.GetValue(kSentinelSetting, keys.sentinel);
  return keys;
}

CryptResult RewriteFile(std::string_view path, std::uint64_t readBytes, std::size_t chunkSize,
                        const ChunkTransform& transform, std::string_view suffix,
                        Progress& progress, std::error_code& ec) {
  platform::File source = platform::File::Open(path, platform::OpenMode::kRead, ec);
  if (!source.IsOpen()) return CryptResult::kFailed;
  // The temp file lies in the same folder as the file it replaces.
  const std::string tempPath = std::string(path) + std::string(kTempSuffix);
  if (platform::Exists(tempPath)) {  // someone's own file of that name is never overwritten
    ec = std::make_error_code(std::errc::file_exists);
    return CryptResult::kFailed;
  }
  platform::File target = platform::File::Open(tempPath, platform::OpenMode::kWriteTruncate, ec);
  if (!target.IsOpen()) return CryptResult::kFailed;
  // The result takes the file's own access rights before anything is written into it.
  if (!platform::CopyPermissions(path, tempPath, ec)) {
    // The half-made temp file is closed and removed; the original is untouched.
    target.Close();
    std::error_code ignored;
    platform::RemoveFile(tempPath, ignored);
    return CryptResult::kFailed;
  }
  CryptResult result = CryptResult::kDone;
  std::string in(chunkSize, '\0');
  std::string out;
  std::uint64_t done = 0;
  std::uint64_t written = 0;
  // With readBytes 0 the loop still runs once. want is 0, the transform gets an empty chunk with
  // last true (done == readBytes), and the break at the end stops the loop, so an empty stream
  // still gets its final chunk.
  while (result == CryptResult::kDone && (done < readBytes || readBytes == 0)) {
    // A stop request is honoured only between chunks, and kStopped leads to the temp file being
    // removed below.
    if (progress.Yield()) {
      result = CryptResult::kStopped;
      break;
    }
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, readBytes - done));
    const std::size_t got = source.ReadAt(done, std::span<char>(in.data(), want), ec);
    if (ec || got != want) {
      if (!ec) ec = std::make_error_code(std::errc::io_error);  // the file shrank meanwhile
      result = CryptResult::kFailed;
      break;
    }
    // done advances before the transform, so `last` is true exactly for the chunk that reaches
    // readBytes.
    done += got;
    out.clear();
    // A transform result other than kDone, such as a wrong password or damage, ends the loop
    // through the while condition before anything of that chunk is written.
    result = transform(std::string_view(in.data(), got), done == readBytes, out);
    if (result == CryptResult::kDone && !target.WriteAt(written, out, ec))
      result = CryptResult::kFailed;
    written += out.size();
    progress.AddDone(0, got);
    if (readBytes == 0) break;
  }
  // The suffix is the encryption trailer, or empty when decrypting.
  if (result == CryptResult::kDone && !target.WriteAt(written, suffix, ec))
    result = CryptResult::kFailed;
  if (result == CryptResult::kDone && !target.Sync(ec)) result = CryptResult::kFailed;
  // Both handles are closed before the rename, so neither file is held open while it is replaced.
  target.Close();
  source.Close();
  if (result == CryptResult::kDone && !platform::RenameReplacing(tempPath, path, ec)) {
    result = CryptResult::kFailed;
  }
  // Any outcome but kDone drops the temp file; the original changes only through the successful
  // rename.
  if (result != CryptResult::kDone) {
    std::error_code ignored;
    platform::RemoveFile(tempPath, ignored);
  }
  return result;
}

CryptResult EncryptFileWith(std::string_view path, std::string_view password, Progress& progress,
                            std::error_code& ec) {
  if (!SodiumReady()) return CryptResult::kFailed;
  // Refuses any file whose end already shows either layout, so a file is never sealed twice.
  if (IsEncryptedFile(path)) return CryptResult::kRefused;
  const std::optional<std::uint64_t> size = platform::FileSize(path);
  if (!size) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return CryptResult::kFailed;
  }
  SecretTrailer trailer;
  // A fresh random salt per file gives each file its own key, even under the same password.
  randombytes_buf(trailer.salt.data(), trailer.salt.size());
  trailer.opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  trailer.memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  trailer.chunkSize = kChunkSize;
  // An empty password still goes through Argon2id. The flag only lets NeedsPassword skip the
  // question, and decryption derives the key from "" again.
  trailer.flags = password.empty() ? kFlagNoPassword : 0;
  SecretKey key;
  if (!DeriveKey(password, trailer, key.bytes)) {
    ec = std::make_error_code(std::errc::not_enough_memory);
    return CryptResult::kFailed;
  }
  crypto_secretstream_xchacha20poly1305_state state;
  // init_push writes the random stream header into the trailer, so EncodeTrailer must come after
  // it for the header to be stored.
  crypto_secretstream_xchacha20poly1305_init_push(&state, trailer.header.data(), key.bytes.data());
  const std::string trailerBytes = EncodeTrailer(trailer);
  bool first = true;
  const ChunkTransform seal = [&](std::string_view in, bool last, std::string& out) {
    // Each sealed chunk is kAuthSize bytes longer than its input: 65536 plain bytes become 65553.
    out.resize(in.size() + kAuthSize);
    // The trailer is authenticated with the first chunk: its limits and flags cannot be
    // changed without the password.
    const std::string_view extra = first ? std::string_view(trailerBytes) : std::string_view();
    first = false;
    // The final tag marks the chunk RewriteFile flagged as last; DecryptSecret checks that it is
    // there and nowhere else.
    crypto_secretstream_xchacha20poly1305_push(
        &state, reinterpret_cast<unsigned char*>(out.data()), nullptr,
        reinterpret_cast<const unsigned char*>(in.data()), in.size(),
        reinterpret_cast<const unsigned char*>(extra.data()), extra.size(),
        last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
    return CryptResult::kDone;
  };
  // For example, a 150000-byte file ends as three sealed chunks of 65553, 65553 and 18945 bytes,
  // followed by the 74-byte trailer.
  const CryptResult result = RewriteFile(path, *size, kChunkSize, seal, trailerBytes, progress, ec);
  // The stream state is wiped whatever the outcome; the key is wiped when `key` goes out of scope.
  sodium_memzero(&state, sizeof state);
  return result;
}

namespace {

CryptResult DecryptSecret(std::string_view path, std::string_view password, Progress& progress,
                          std::error_code& ec) {
  std::uint64_t size = 0;
  // Reads the trailer-sized tail again; DetectCryptLayout in DecryptFileWith has already judged
  // the layout.
  const std::string tail = ReadTail(path, kSecretTrailerSize, size, ec);
  if (ec) return CryptResult::kFailed;
  const std::optional<SecretTrailer> trailer = DecodeTrailer(tail);
  // A broken trailer counts as damage, not as a wrong password, so no key derivation is tried.
  if (!trailer) return CryptResult::kDamaged;
  SecretKey key;
  if (!DeriveKey(password, *trailer, key.bytes)) {
    ec = std::make_error_code(std::errc::not_enough_memory);
    return CryptResult::kFailed;
  }
  crypto_secretstream_xchacha20poly1305_state state;
  if (crypto_secretstream_xchacha20poly1305_init_pull(&state, trailer->header.data(),
                                                      key.bytes.data()) != 0) {
    return CryptResult::kDamaged;
  }
  bool first = true;
  const ChunkTransform open = [&](std::string_view in, bool last, std::string& out) {
    // A sealed chunk shorter than its tag cannot be opened, which can only be a cut-off last
    // chunk.
    if (in.size() < kAuthSize) return CryptResult::kDamaged;
    out.resize(in.size() - kAuthSize);
    // The whole tail read from the file is the additional data, matching trailerBytes at
    // encryption. A trailer altered in any byte therefore fails on the first chunk. Since the key
    // depends on the salt and limits, that failure shows as a wrong password.
    const std::string_view extra = first ? std::string_view(tail) : std::string_view();
    unsigned char tag = 0;
    const int failed = crypto_secretstream_xchacha20poly1305_pull(
        &state, reinterpret_cast<unsigned char*>(out.data()), nullptr, &tag,
        reinterpret_cast<const unsigned char*>(in.data()), in.size(),
        reinterpret_cast<const unsigned char*>(extra.data()), extra.size());
    // The first chunk is where a wrong key shows; later failures are damage.
    if (failed != 0) return first ? CryptResult::kWrongPassword : CryptResult::kDamaged;
    first = false;
    // A final tag anywhere but at the end, or none at the end, means cut or spliced data.
    const bool final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    return final == last ? CryptResult::kDone : CryptResult::kDamaged;
  };
  // Reading chunkSize + kAuthSize per step follows the sealed chunk boundaries. For the
  // 150125-byte result of the example, readBytes is 150125 - 74 = 150051, read as 65553, 65553 and
  // 18945.
  const CryptResult result = RewriteFile(path, size - kSecretTrailerSize,
                                         trailer->chunkSize + kAuthSize, open, {}, progress, ec);
  sodium_memzero(&state, sizeof state);
  return result;
}

}  // namespace

CryptResult DecryptFileWith(std::string_view path, std::string_view password,
                            const LegacyCryptKeys& keys, Progress& progress, std::error_code& ec) {
  // Only the newer layout needs libsodium initialised; a plain file is refused.
  switch (DetectCryptLayout(path)) {
    case CryptLayout::kSecret:
      if (!SodiumReady()) return CryptResult::kFailed;
      return DecryptSecret(path, password, progress, ec);
    case CryptLayout::kLegacy:
      return DecryptLegacy(path, password, keys, progress, ec);
    case CryptLayout::kPlain:
      break;
  }
  return CryptResult::kRefused;
}

bool NeedsPassword(std::string_view path, const LegacyCryptKeys& keys) {
  std::error_code ec;
  std::uint64_t size = 0;
  switch (DetectCryptLayout(path)) {
    case CryptLayout::kSecret: {
      const std::optional<SecretTrailer> trailer =
          DecodeTrailer(ReadTail(path, kSecretTrailerSize, size, ec));
      // An unreadable newer trailer still asks for a password, and decryption then reports the
      // damage.
      return !trailer || (trailer->flags & kFlagNoPassword) == 0;
    }
    case CryptLayout::kLegacy: {
      std::string stored;
      Rc4 state;
      // This tests equality with the sentinel, unlike the prefix test in DecryptLegacy. A stored
      // value longer than the sentinel still asks for a password, and DecryptLegacy then answers
      // kForeign.
      return !ReadLegacyPassword(path, keys, stored, state, ec) || stored != keys.sentinel;
    }
    case CryptLayout::kPlain:
      break;
  }
  return false;
}

namespace {

constexpr std::string_view kNoPasswordQuestion =
    "Do you want to encrypt this file without a password? A file encrypted without a password "
    "is not protected: anyone can decrypt it.";

void Warn(Prompter& prompter, std::string text, MsgIcon icon = MsgIcon::kWarning) {
  // Shows the text with a single OK button; the answer is ignored.
  prompter.Show(Message{std::move(text), {}, icon, MsgButtons::kOk});
}

std::optional<std::string> AskSecret(Prompter& prompter, std::string prompt, std::string title) {
  return prompter.Input(InputRequest{std::move(prompt), std::move(title), {}, true});
}

// The system bit and the minimum size; a message says why a file is refused.
bool MayEncrypt(Prompter& prompter, std::string_view path, std::error_code& ec) {
  // A failed status leaves ec set and shows no message; EncryptFile turns that into kFailed with
  // the error's text.
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  if (!status) return false;
  if ((status->attributes & platform::kAttrSystem) != 0) {
    Warn(prompter, "Cannot encrypt a system file.");
    return false;
  }
  if (status->size < kMinCryptSize) {
    Warn(prompter,
         "Sorry but encryption is not possible for files containing less than 15 characters.");
    return false;
  }
  // A second layer would make the file need two decryptions and look plain after the first.
  if (IsEncryptedFile(path)) {
    Warn(prompter, std::string(kAlreadyEncryptedText));
    return false;
  }
  return true;
}

// The password typed twice, "" for no password, or nothing when the person cancelled.
std::optional<std::string> AskNewPassword(Prompter& prompter, std::string_view itemText) {
  while (true) {
    std::optional<std::string> password = AskSecret(
        prompter, "Please enter a password", "Encryption Password for " + std::string(itemText));
    if (!password) return std::nullopt;
    // An empty answer asks whether to go on without a password. Yes returns "", No asks for the
    // password again, and Cancel or any other answer ends with nullopt.
    if (password->empty()) {
      const MsgAnswer answer = prompter.Show(Message{
          std::string(kNoPasswordQuestion), {}, MsgIcon::kQuestion, MsgButtons::kYesNoCancel});
      if (answer == MsgAnswer::kYes) return std::string();
      if (answer == MsgAnswer::kNo) continue;
      return std::nullopt;
    }
    const std::optional<std::string> again = AskSecret(
        prompter, "Please confirm the encryption of this file with the following password:",
        "Password Confirmation");
    if (!again) return std::nullopt;
    if (*again == *password) return password;
    // After a mismatch both passwords are asked again from the start.
    Warn(prompter, "The two passwords are not the same. Please type them again.");
  }
}

void ReportFailure(Prompter& prompter, CryptResult result, const std::error_code& ec) {
  // kDone, kRefused, kCancelled and kStopped show nothing here; refusals show their own message in
  // MayEncrypt or DecryptFile.
  switch (result) {
    case CryptResult::kWrongPassword:
      Warn(prompter, "Wrong password");
      break;
    case CryptResult::kForeign:
      Warn(prompter, "This file was encrypted by another user.");
      break;
    case CryptResult::kDamaged:
      Warn(prompter, "The encrypted file is damaged and cannot be decrypted.", MsgIcon::kCritical);
      break;
    case CryptResult::kFailed:
      // Without an error code a generic text is shown.
      Warn(prompter, ec ? ec.message() : "The file could not be rewritten.", MsgIcon::kCritical);
      break;
    default:
      break;
  }
}

}  // namespace

CryptResult EncryptFile(Prompter& prompter, std::string_view path, std::string_view itemText,
                        Progress& progress) {
  std::error_code ec;
  if (!MayEncrypt(prompter, path, ec)) {
    // A refusal has already shown its message and ReportFailure adds none; a status failure shows
    // the error's text.
    ReportFailure(prompter, ec ? CryptResult::kFailed : CryptResult::kRefused, ec);
    return ec ? CryptResult::kFailed : CryptResult::kRefused;
  }
  const std::optional<std::string> password = AskNewPassword(prompter, itemText);
  if (!password) return CryptResult::kCancelled;
  // The status text appears only after every question is answered.
  prompter.Status("Encrypting File... Please Wait");
  const CryptResult result = EncryptFileWith(path, *password, progress, ec);
  ReportFailure(prompter, result, ec);
  return result;
}

CryptResult DecryptFile(Prompter& prompter, std::string_view path, const LegacyCryptKeys& keys,
                        Progress& progress) {
  if (!IsEncryptedFile(path)) {
    Warn(prompter, "This file is not encrypted.");
    return CryptResult::kRefused;
  }
  std::string password;
  // A file that needs no password is decrypted with the empty password, the same one a
  // passwordless newer file's key was derived from.
  if (NeedsPassword(path, keys)) {
    std::optional<std::string> answer =
        AskSecret(prompter, "Please enter the password below.", "Password Required");
    if (!answer) return CryptResult::kCancelled;
    password = std::move(*answer);
  }
  prompter.Status("Decrypting File... Please Wait");
  std::error_code ec;
  const CryptResult result = DecryptFileWith(path, password, keys, progress, ec);
  ReportFailure(prompter, result, ec);
  return result;
}

}  // namespace kavo::fileops
