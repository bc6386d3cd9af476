#pragma once
// Cryptography from the system's libraries: the MD5 digest, PBKDF2-HMAC-SHA256, AES-256-GCM,
// random bytes for keys, and wiping secrets from memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kesta::platform {

using Md5Digest = std::array<std::uint8_t, 16>;

// The digest of `data` in one call (the hash table folds one for every key it touches).
Md5Digest md5(std::string_view data);

// A digest fed piece by piece.
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    void update(std::string_view bytes);
    // The digest of everything fed; call once. False when the library failed at any step.
    bool finish(Md5Digest& digest);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// PBKDF2-HMAC-SHA256: fills `key` with `key_size` bytes derived from `password` and `salt`.
bool derive_key_pbkdf2(std::string_view password, const unsigned char* salt, size_t salt_size,
    unsigned iterations, unsigned char* key, size_t key_size);

inline constexpr size_t kAesKeySize = 32;
inline constexpr size_t kGcmNonceSize = 12;
inline constexpr size_t kGcmTagSize = 16;

// AES-256-GCM: `cipher` receives as many bytes as `plain` has, `tag` kGcmTagSize bytes;
// `associated` is authenticated but not encrypted. False when the library failed.
bool aes_gcm_seal(const unsigned char* key, const unsigned char* nonce, std::string_view associated,
    std::string_view plain, unsigned char* cipher, unsigned char* tag);

enum class GcmOpen {
    Opened,
    Refused, // the tag does not match: a wrong key, or changed bytes
    Failed, // the library failed
};
// The reverse of aes_gcm_seal into `plain` (as many bytes as `cipher`), which is wiped unless
// the tag proves it.
GcmOpen aes_gcm_open(const unsigned char* key, const unsigned char* nonce, std::string_view associated,
    std::string_view cipher, const unsigned char* tag, unsigned char* plain);

// Bytes from the system's secure random source; false when it cannot give them.
bool random_bytes(unsigned char* out, size_t size);

// Overwrites `size` bytes with zeros in a way the compiler may not drop.
void wipe_secret(void* data, size_t size);

} // namespace kesta::platform
