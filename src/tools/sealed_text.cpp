#include "tools/sealed_text.h"

#include <nettle/pbkdf2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstring>

namespace kesta {

namespace {

constexpr char kMagic[4] = { 'K', 'S', 'X', '1' };
constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kHeaderSize = sizeof kMagic + 4 + kSaltSize + kNonceSize;
// More than this would let a file make the loader spin for minutes.
constexpr unsigned kMaxIterations = 10000000;

// A derived key, wiped when it goes out of scope.
struct Key {
    unsigned char bytes[kKeySize];
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// Nettle's PBKDF2 allocates nothing per round (the crypto library's copies a context each
// round, which costs several times as much under the sanitizers the tests run with).
bool derive_key(std::string_view password, const unsigned char* salt, unsigned iterations, Key& key)
{
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations,
        kSaltSize, salt, kKeySize, key.bytes);
    return true;
}

struct CipherContext {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(context); }
};

const unsigned char* bytes_of(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

} // namespace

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
    other.m_size = 0;
    other.m_given = false;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept
{
    if (this != &other) {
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
    if (m_bytes)
        OPENSSL_cleanse(m_bytes.get(), m_size + 1);
    m_bytes.reset();
    m_size = 0;
    m_given = false;
}

bool seal_text(std::string_view plain, std::string_view password, std::string& sealed, unsigned iterations)
{
    if (plain.size() > static_cast<size_t>(INT32_MAX) - kHeaderSize - kTagSize)
        return false;
    sealed.assign(kHeaderSize + plain.size() + kTagSize, '\0');
    unsigned char* out = bytes_of(sealed);
    std::memcpy(out, kMagic, sizeof kMagic);
    out[4] = static_cast<unsigned char>(iterations >> 24);
    out[5] = static_cast<unsigned char>(iterations >> 16);
    out[6] = static_cast<unsigned char>(iterations >> 8);
    out[7] = static_cast<unsigned char>(iterations);
    unsigned char* salt = out + 8;
    unsigned char* nonce = salt + kSaltSize;
    if (RAND_bytes(salt, kSaltSize) != 1 || RAND_bytes(nonce, kNonceSize) != 1)
        return false;
    Key key;
    CipherContext cipher;
    int length = 0;
    bool ok = cipher.context && derive_key(password, salt, iterations, key)
        && EVP_EncryptInit_ex(cipher.context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(cipher.context, nullptr, nullptr, key.bytes, nonce) == 1
        && EVP_EncryptUpdate(cipher.context, nullptr, &length, out, kHeaderSize) == 1
        && EVP_EncryptUpdate(
               cipher.context, out + kHeaderSize, &length, bytes_of(plain), static_cast<int>(plain.size()))
            == 1
        && EVP_EncryptFinal_ex(cipher.context, out + kHeaderSize + length, &length) == 1
        && EVP_CIPHER_CTX_ctrl(
               cipher.context, EVP_CTRL_GCM_GET_TAG, kTagSize, out + kHeaderSize + plain.size())
            == 1;
    if (!ok)
        sealed.clear();
    return ok;
}

int open_sealed_text(std::string& text, std::string_view password)
{
    std::string sealed;
    sealed.swap(text);
    if (sealed.size() < kHeaderSize + kTagSize || std::memcmp(sealed.data(), kMagic, sizeof kMagic) != 0)
        return SealedNotSealed;
    if (sealed.size() > static_cast<size_t>(INT32_MAX))
        return SealedNotSealed;
    const unsigned char* in = bytes_of(sealed);
    unsigned iterations
        = (unsigned(in[4]) << 24) | (unsigned(in[5]) << 16) | (unsigned(in[6]) << 8) | unsigned(in[7]);
    if (iterations == 0 || iterations > kMaxIterations)
        return SealedBadParameters;
    if (password.empty())
        return SealedNoPassword;
    const unsigned char* salt = in + 8;
    const unsigned char* nonce = salt + kSaltSize;
    size_t cipher_size = sealed.size() - kHeaderSize - kTagSize;
    unsigned char tag[kTagSize];
    std::memcpy(tag, in + kHeaderSize + cipher_size, kTagSize);
    std::string plain(cipher_size, '\0');
    Key key;
    CipherContext cipher;
    if (!cipher.context || !derive_key(password, salt, iterations, key))
        return SealedCipherFailure;
    int length = 0;
    bool ready = EVP_DecryptInit_ex(cipher.context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(cipher.context, nullptr, nullptr, key.bytes, nonce) == 1
        && EVP_DecryptUpdate(cipher.context, nullptr, &length, in, kHeaderSize) == 1
        && EVP_DecryptUpdate(
               cipher.context, bytes_of(plain), &length, in + kHeaderSize, static_cast<int>(cipher_size))
            == 1
        && EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1;
    if (!ready) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return SealedCipherFailure;
    }
    // The tag is checked only here: until then the plain text is unproven and is wiped on failure.
    if (EVP_DecryptFinal_ex(cipher.context, bytes_of(plain) + length, &length) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return SealedRefused;
    }
    text.swap(plain);
    return SealedOk;
}

bool is_sealed_script_name(std::string_view path)
{
    size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() < 4)
        return false;
    std::string_view extension = name.substr(name.size() - 4);
    static constexpr char kExtension[] = ".ksx";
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
