#pragma once
// Encrypted scripts (".ksx") and the text `encrypt` seals: AES-256-GCM under a key derived from
// a password with PBKDF2-HMAC-SHA256, a random salt and a random nonce.
// The layout:
//
//   "KSX1" | iterations (4 bytes, big-endian) | salt (16) | nonce (12) | ciphertext | tag (16)
//
// The first 36 bytes are authenticated with the ciphertext, so any changed byte is refused.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kesta {

// A password held only as long as needed: its bytes are wiped when it goes.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text);
    ~SecretText() { wipe(); }
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    std::string_view view() const { return { m_bytes.get(), m_size }; }
    bool given() const { return m_given; }
    void wipe();

private:
    std::unique_ptr<char[]> m_bytes;
    size_t m_size = 0;
    bool m_given = false;
};

// What opening a sealed text gives: 0, or a failure status (30 and above).
enum SealedStatus : int {
    SealedOk = 0,
    SealedNotSealed = 30, // too short, or not of this layout
    SealedBadParameters = 31, // an iteration count outside what is accepted
    SealedNoPassword = 32,
    SealedRefused = 33, // wrong password, or the text was changed
    SealedCipherFailure = 34, // the cipher library failed (out of memory, ...)
};

inline constexpr unsigned kSealIterations = 600000;

// The sealed bytes of `plain`, or false when the cipher library failed.
bool seal_text(std::string_view plain, std::string_view password, std::string& sealed,
    unsigned iterations = kSealIterations);
// Replaces `text` with the plain text it seals; on failure `text` is emptied and the status says
// why. Nothing of a refused text is ever handed out.
int open_sealed_text(std::string& text, std::string_view password);

// Whether a file name asks for decryption: its extension is ".ksx", in any letter case.
bool is_sealed_script_name(std::string_view path);

} // namespace kesta
