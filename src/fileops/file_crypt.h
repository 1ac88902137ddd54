// File encryption. New files are enciphered with a key derived from the password by Argon2id
// and XChaCha20-Poly1305 in chunks; a trailer ending with the mark "{Cr?pted" carries the
// salt, the key derivation limits and the stream header, never the password. Files of the
// older layout (RC4 with a 31-byte trailer) are still recognised and decrypted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/progress.h"
#include "storage/prompter.h"

namespace kavo {

class EzIO;

namespace fileops {

inline constexpr std::string_view kCryptMark = "{Cr?pted";
inline constexpr std::uint64_t kMinCryptSize = 15;  // shorter files are refused
inline constexpr std::size_t kLegacyTrailerSize = 31;
inline constexpr std::size_t kLegacyBlockSize = 23;  // NUL + reversed password + NULs

inline constexpr std::string_view kAlreadyEncryptedText = "This file is already encrypted.";

enum class CryptLayout { kPlain, kLegacy, kSecret };

// How a file is encrypted, judged from its trailer.
CryptLayout DetectCryptLayout(std::string_view path);
inline bool IsEncryptedFile(std::string_view path) {
  return DetectCryptLayout(path) != CryptLayout::kPlain;
}

// The fixed trailer key and the no-password sentinel of the older layout. They come from the
// settings so that files written with other values can still be opened.
struct LegacyCryptKeys {
  std::string trailerKey = "TXZ";
  std::string sentinel = "R3$kz!";
};
inline constexpr std::string_view kTrailerKeySetting = "CryptTrailerKey";
inline constexpr std::string_view kSentinelSetting = "CryptSentinel";
// The keys from the current record set (the user's settings), defaults where unset.
LegacyCryptKeys ReadLegacyCryptKeys(EzIO& settings);

enum class CryptResult {
  kDone,
  kRefused,        // a system file, a file too short, encrypted already, or not encrypted
  kCancelled,      // the person cancelled a question
  kWrongPassword,  // the file is unchanged
  kDamaged,        // authentication failed after the first chunk, or a broken trailer
  kForeign,        // an older-layout file marked as another user's
  kStopped,        // a stop was requested; the file is unchanged
  kFailed          // reading or writing failed; ec says why, the file is unchanged
};

// Encrypts `path` with `password` (an empty password still derives a key, but anyone can
// decrypt such a file). A file that is encrypted already is refused. The result goes to a
// temp file beside it and is renamed over it.
CryptResult EncryptFileWith(std::string_view path, std::string_view password, Progress& progress,
                            std::error_code& ec);
// Decrypts a file of either layout with `password`. A wrong password changes nothing.
CryptResult DecryptFileWith(std::string_view path, std::string_view password,
                            const LegacyCryptKeys& keys, Progress& progress, std::error_code& ec);
// Whether decrypting `path` needs a password at all: a file encrypted without one does not.
bool NeedsPassword(std::string_view path, const LegacyCryptKeys& keys);

// The menu command on a file: refusals, the password questions, then EncryptFileWith.
// `itemText` is the item's text in the list, shown in the title of the password box.
CryptResult EncryptFile(Prompter& prompter, std::string_view path, std::string_view itemText,
                        Progress& progress);
// The menu command on an encrypted file: asks the password (unless none is needed), then
// DecryptFileWith; the messages of a wrong password or a damaged file are shown.
CryptResult DecryptFile(Prompter& prompter, std::string_view path, const LegacyCryptKeys& keys,
                        Progress& progress);

// --- Older layout (file_crypt_legacy.cpp) --------------------------------------------------

// The RC4 state; the keystream continues between calls to Crypt.
class Rc4 {
 public:
  void SetKey(std::string_view key);  // key bytes as stored (ANSI)
  void Crypt(char* data, std::size_t size);

 private:
  std::uint8_t s_[256] = {};
  std::uint8_t i_ = 0;
  std::uint8_t j_ = 0;
};

// The password stored in a file of the older layout (its ANSI bytes), read from its trailer;
// the cipher `state` is left where the trailer block ended.
bool ReadLegacyPassword(std::string_view path, const LegacyCryptKeys& keys, std::string& password,
                        Rc4& state, std::error_code& ec);
CryptResult DecryptLegacy(std::string_view path, std::string_view answer,
                          const LegacyCryptKeys& keys, Progress& progress, std::error_code& ec);

// Streams the first `readBytes` of `path`, `chunkSize` at a time, through `transform` into a
// temp file beside it, appends `suffix`, and renames the temp file over `path`. Any failure
// removes the temp file and leaves `path` as it was. Shared by both layouts.
using ChunkTransform = std::function<CryptResult(std::string_view in, bool last, std::string& out)>;
CryptResult RewriteFile(std::string_view path, std::uint64_t readBytes, std::size_t chunkSize,
                        const ChunkTransform& transform, std::string_view suffix,
                        Progress& progress, std::error_code& ec);

// libsodium initialised (once per process); false when it cannot be.
bool SodiumReady();

}  // namespace fileops
}  // namespace kavo
