// Nettle for the digest and the key derivation (neither allocates per call or per round, which
// matters for the hash table and under the sanitizers), OpenSSL's libcrypto for the cipher and
// the random source.

#include "platform/crypto.h"

#include <nettle/md5.h>
#include <nettle/pbkdf2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace kesta::platform {

Md5Digest md5(std::string_view data)
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
    Md5Digest digest;
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

struct Md5Stream::State {
    md5_ctx context;
};

Md5Stream::Md5Stream()
    : m_state(std::make_unique<State>())
{
    md5_init(&m_state->context);
}

Md5Stream::~Md5Stream() = default;

void Md5Stream::update(std::string_view bytes)
{
    md5_update(&m_state->context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

bool Md5Stream::finish(Md5Digest& digest)
{
    md5_digest(&m_state->context, digest.size(), digest.data());
    return true;
}

bool derive_key_pbkdf2(std::string_view password, const unsigned char* salt, size_t salt_size,
    unsigned iterations, unsigned char* key, size_t key_size)
{
    if (iterations == 0)
        return false;
    ::pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()), iterations,
        salt_size, salt, key_size, key);
    return true;
}

namespace {

    struct CipherContext {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        ~CipherContext() { EVP_CIPHER_CTX_free(context); }
    };

    const unsigned char* bytes_of(std::string_view text)
    {
        return reinterpret_cast<const unsigned char*>(text.data());
    }

    bool fits_int(std::string_view a, std::string_view b)
    {
        return a.size() <= static_cast<size_t>(INT_MAX) && b.size() <= static_cast<size_t>(INT_MAX);
    }

} // namespace

bool aes_gcm_seal(const unsigned char* key, const unsigned char* nonce, std::string_view associated,
    std::string_view plain, unsigned char* cipher, unsigned char* tag)
{
    if (!fits_int(associated, plain))
        return false;
    CipherContext c;
    int length = 0;
    return c.context && EVP_EncryptInit_ex(c.context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.context, EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(c.context, nullptr, nullptr, key, nonce) == 1
        && EVP_EncryptUpdate(c.context, nullptr, &length, bytes_of(associated), static_cast<int>(associated.size()))
            == 1
        && EVP_EncryptUpdate(c.context, cipher, &length, bytes_of(plain), static_cast<int>(plain.size())) == 1
        && EVP_EncryptFinal_ex(c.context, cipher + length, &length) == 1
        && EVP_CIPHER_CTX_ctrl(c.context, EVP_CTRL_GCM_GET_TAG, kGcmTagSize, tag) == 1;
}

GcmOpen aes_gcm_open(const unsigned char* key, const unsigned char* nonce, std::string_view associated,
    std::string_view cipher, const unsigned char* tag, unsigned char* plain)
{
    if (!fits_int(associated, cipher))
        return GcmOpen::Failed;
    CipherContext c;
    unsigned char expected[kGcmTagSize];
    for (size_t i = 0; i < kGcmTagSize; ++i)
        expected[i] = tag[i];
    int length = 0;
    bool ready = c.context && EVP_DecryptInit_ex(c.context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.context, EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(c.context, nullptr, nullptr, key, nonce) == 1
        && EVP_DecryptUpdate(c.context, nullptr, &length, bytes_of(associated), static_cast<int>(associated.size()))
            == 1
        && EVP_DecryptUpdate(c.context, plain, &length, bytes_of(cipher), static_cast<int>(cipher.size())) == 1
        && EVP_CIPHER_CTX_ctrl(c.context, EVP_CTRL_GCM_SET_TAG, kGcmTagSize, expected) == 1;
    if (!ready) {
        OPENSSL_cleanse(plain, cipher.size());
        return GcmOpen::Failed;
    }
    // The tag is checked only here: until then the plain text is unproven.
    if (EVP_DecryptFinal_ex(c.context, plain + length, &length) != 1) {
        OPENSSL_cleanse(plain, cipher.size());
        return GcmOpen::Refused;
    }
    return GcmOpen::Opened;
}

bool random_bytes(unsigned char* out, size_t size)
{
    return size <= static_cast<size_t>(INT_MAX) && RAND_bytes(out, static_cast<int>(size)) == 1;
}

void wipe_secret(void* data, size_t size)
{
    if (data && size)
        OPENSSL_cleanse(data, size);
}

} // namespace kesta::platform
