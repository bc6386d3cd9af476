/*
 * Seals script text with AES-GCM under a key derived by PBKDF2 from a password, and opens it
 * again. The layout is magic, a big-endian iteration count, salt, nonce, ciphertext and tag.
 * seal_text writes the header first and passes it as associated data. open_sealed_text reads the
 * count, salt and nonce back from those same bytes, so a change to any of them is refused. Key and
 * SecretText wipe their secret bytes when they go, and is_sealed_script_name decides from the file
 * name alone whether a path is treated as sealed.
 */
#include "tools/sealed_text.h"

#include "platform/crypto.h"

#include <cstdint>
#include <cstring>

namespace kesta {

namespace {

constexpr char kMagic[4] = { 'K', 'S', 'X', '1' };
constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = platform::kGcmNonceSize;
constexpr size_t kTagSize = platform::kGcmTagSize;
constexpr size_t kKeySize = platform::kAesKeySize;
// The magic, the 4-byte count, the salt and the nonce; with the 12-byte nonce this comes to 36
// bytes.
constexpr size_t kHeaderSize = sizeof kMagic + 4 + kSaltSize + kNonceSize;
// More than this would let a file make the loader spin for minutes.
constexpr unsigned kMaxIterations = 10000000;

// A derived key, wiped when it goes out of scope.
struct Key {
    unsigned char bytes[kKeySize];
    // Wiping in the destructor clears the key on every return path of seal_text and
    // open_sealed_text.
    ~Key() { platform::wipe_secret(bytes, sizeof bytes); }
};

bool derive_key(std::string_view password, const unsigned char* salt, unsigned iterations, Key& key)
{
    return platform::derive_key_pbkdf2(password, salt, kSaltSize, iterations, key.bytes, kKeySize);
}

// Lets the crypto calls read and write the string's storage directly.
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

} // namespace

// make_unique<char[]> zero-fills, so the extra byte ends the text with a NUL. m_given is true even
// for an empty text, which keeps an empty password apart from none at all.
SecretText::SecretText(std::string_view text)
    : m_bytes(std::make_unique<char[]>(text.size() + 1))
    , m_size(text.size())
    , m_given(true)
{
    std::memcpy(m_bytes.get(), text.data(), text.size());
}

SecretText::SecretText(SecretText&& other) noexcept
    : m_bytes(std::move(other.m_bytes))
    , m_size(other.m_size)
    , m_given(other.m_given)
{
    // The source is left with no buffer, size 0 and not given, so its own wipe then does nothing.
    other.m_size = 0;
    other.m_given = false;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept
{
    if (this != &other) {
        // The secret this object holds is wiped before it takes over the other one's buffer.
        wipe();
        m_bytes = std::move(other.m_bytes);
        m_size = other.m_size;
        m_given = other.m_given;
        other.m_size = 0;
        other.m_given = false;
    }
    return *this;
}

void SecretText::wipe()
{
    // m_size + 1 also covers the terminating byte that the constructor allocated.
    if (m_bytes)
        platform::wipe_secret(m_bytes.get(), m_size + 1);
    m_bytes.reset();
    m_size = 0;
    m_given = false;
}

bool seal_text(std::string_view plain, std::string_view password, std::string& sealed, unsigned iterations)
{
    // Keeps the sealed total within INT32_MAX, so plain can be at most INT32_MAX minus the header
    // and tag sizes.
    if (plain.size() > static_cast<size_t>(INT32_MAX) - kHeaderSize - kTagSize)
        return false;
    // Sized to the full result up front: the ciphertext is written at the header offset and the
    // tag right after it.
    sealed.assign(kHeaderSize + plain.size() + kTagSize, '\0');
    unsigned char* out = bytes_of(sealed);
    std::memcpy(out, kMagic, sizeof kMagic);
    // Big-endian: 600000 (0x000927C0) is stored as the bytes 00 09 27 C0.
    out[4] = static_cast<unsigned char>(iterations >> 24);
    out[5] = static_cast<unsigned char>(iterations >> 16);
    out[6] = static_cast<unsigned char>(iterations >> 8);
    out[7] = static_cast<unsigned char>(iterations);
    unsigned char* salt = out + 8;
    unsigned char* nonce = salt + kSaltSize;
    // A fresh random salt and nonce for each seal, so sealing the same text twice gives different
    // bytes.
    if (!platform::random_bytes(salt, kSaltSize) || !platform::random_bytes(nonce, kNonceSize))
        return false;
    Key key;
    std::string_view header(sealed.data(), kHeaderSize);
    bool ok = derive_key(password, salt, iterations, key)
        && platform::aes_gcm_seal(key.bytes, nonce, header, plain, out + kHeaderSize, out + kHeaderSize + plain.size());
    // Cleared so that a failed derivation or seal hands out no partial output.
    if (!ok)
        sealed.clear();
    return ok;
}

int open_sealed_text(std::string& text, std::string_view password)
{
    std::string sealed;
    // The swap empties the caller's text at once, so every failure return below leaves it empty.
    sealed.swap(text);
    if (sealed.size() < kHeaderSize + kTagSize || std::memcmp(sealed.data(), kMagic, sizeof kMagic) != 0)
        return SealedNotSealed;
    if (sealed.size() > static_cast<size_t>(INT32_MAX))
        return SealedNotSealed;
    const unsigned char* in = bytes_of(sealed);
    unsigned iterations
        = (unsigned(in[4]) << 24) | (unsigned(in[5]) << 16) | (unsigned(in[6]) << 8) | unsigned(in[7]);
    // A zero count or one above kMaxIterations is rejected before any key derivation runs,
    // whatever the password.
    if (iterations == 0 || iterations > kMaxIterations)
        return SealedBadParameters;
    // The password is checked after the layout, so a file that is not sealed reports
    // SealedNotSealed even when no password is given.
    if (password.empty())
        return SealedNoPassword;
    const unsigned char* salt = in + 8;
    const unsigned char* nonce = salt + kSaltSize;
    size_t cipher_size = sealed.size() - kHeaderSize - kTagSize;
    // The text is decrypted into this separate buffer, which reaches the caller only when the tag
    // checks out.
    std::string plain(cipher_size, '\0');
    Key key;
    if (!derive_key(password, salt, iterations, key))
        return SealedCipherFailure;
    std::string_view header(sealed.data(), kHeaderSize);
    std::string_view cipher(sealed.data() + kHeaderSize, cipher_size);
    switch (platform::aes_gcm_open(key.bytes, nonce, header, cipher, in + kHeaderSize + cipher_size, bytes_of(plain))) {
    case platform::GcmOpen::Opened: break;
    case platform::GcmOpen::Refused: return SealedRefused; // nothing of an unproven text is kept
    case platform::GcmOpen::Failed: return SealedCipherFailure;
    }
    text.swap(plain);
    return SealedOk;
}

bool is_sealed_script_name(std::string_view path)
{
    // Both separators are accepted, so "dir\\a.KSX" and "dir/a.ksx" both reduce to their last
    // part.
    size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() < 4)
        return false;
    std::string_view extension = name.substr(name.size() - 4);
    static constexpr char kExtension[] = ".ksx";
    // ASCII letters are compared without case, so "A.KSX" matches; a name that is exactly ".ksx"
    // matches as well.
    for (size_t i = 0; i < 4; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kExtension[i])
            return false;
    }
    return true;
}

} // namespace kesta
