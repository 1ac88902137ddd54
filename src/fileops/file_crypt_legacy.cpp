// The older layout: the content XORed with the RC4 keystream of the password, then a 23-byte
// block (NUL, the reversed password, NULs) enciphered with the fixed trailer key, then the
// mark. Only decryption is kept; new files always use the newer layout.
#include <algorithm>
#include <utility>

#include "fileops/file_crypt.h"
#include "platform/file_system.h"
#include "storage/text.h"

namespace kavo::fileops {

namespace {

constexpr std::size_t kLegacyChunk = 64 * 1024;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

void Rc4::SetKey(std::string_view key) {
  for (int k = 0; k < 256; ++k) s_[k] = static_cast<std::uint8_t>(k);
  std::uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    const auto keyByte = key.empty() ? 0 : static_cast<std::uint8_t>(key[i % key.size()]);
    j = static_cast<std::uint8_t>(j + s_[i] + keyByte);
    std::swap(s_[i], s_[j]);
  }
  i_ = 0;
  j_ = 0;
}

void Rc4::Crypt(char* data, std::size_t size) {
  for (std::size_t k = 0; k < size; ++k) {
    i_ = static_cast<std::uint8_t>(i_ + 1);
    j_ = static_cast<std::uint8_t>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    data[k] = static_cast<char>(data[k] ^ s_[static_cast<std::uint8_t>(s_[i_] + s_[j_])]);
  }
}

bool ReadLegacyPassword(std::string_view path, const LegacyCryptKeys& keys, std::string& password,
                        Rc4& state, std::error_code& ec) {
  platform::File file = platform::File::Open(path, platform::OpenMode::kRead, ec);
  if (!file.IsOpen()) return false;
  const std::optional<std::uint64_t> size = file.Size(ec);
  if (!size || *size < kLegacyTrailerSize + 1) return false;
  std::string block(kLegacyBlockSize, '\0');
  if (file.ReadAt(*size - kLegacyTrailerSize, block, ec) != block.size()) return false;
  state.SetKey(keys.trailerKey);
  state.Crypt(block.data(), block.size());
  std::erase(block, '\0');
  std::reverse(block.begin(), block.end());
  password = std::move(block);
  return true;
}

CryptResult DecryptLegacy(std::string_view path, std::string_view answer,
                          const LegacyCryptKeys& keys, Progress& progress, std::error_code& ec) {
  std::string stored;
  Rc4 state;
  if (!ReadLegacyPassword(path, keys, stored, state, ec)) return CryptResult::kFailed;
  if (!StartsWith(stored, keys.sentinel)) {
    // The stored bytes are ANSI; the answer is UTF-8.
    if (text::Cp1252ToUtf8(stored) != answer) return CryptResult::kWrongPassword;
  } else if (stored.size() > keys.sentinel.size()) {
    return CryptResult::kForeign;
  }
  // An empty stored password means the content went on with the trailer key's keystream.
  if (!stored.empty()) state.SetKey(stored);
  const std::optional<std::uint64_t> size = platform::FileSize(path);
  if (!size) return CryptResult::kFailed;
  const ChunkTransform decipher = [&state](std::string_view in, bool, std::string& out) {
    out.assign(in);
    state.Crypt(out.data(), out.size());
    return CryptResult::kDone;
  };
  return RewriteFile(path, *size - kLegacyTrailerSize, kLegacyChunk, decipher, {}, progress, ec);
}

}  // namespace kavo::fileops
