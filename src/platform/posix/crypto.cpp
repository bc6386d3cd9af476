// Cryptography from Nettle: the MD5 digest, PBKDF2-HMAC-SHA256 and AES-256-GCM (none of them
// allocates per call or per round, which matters for the hash table and under the sanitizers);
// random bytes from the kernel. One small library: a program that never seals a script does
// not pay for a large one at start-up.

#include "platform/crypto.h"

#include <nettle/gcm.h>
#include <nettle/md5.h>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace kesta::platform {

Md5Digest md5(std::string_view data)
{
    // A text short enough to share its one block with the padding (the hash tables' keys) is
    // padded here and given to the library's compression function once: the same digest
    // without the context's set-up and buffering, which cost more than the block itself.
    constexpr size_t kBlock = 64;
    constexpr size_t kLengthAt = kBlock - 8;
    if (data.size() < kLengthAt) {
        std::uint8_t block[kBlock] = {};
        std::memcpy(block, data.data(), data.size());
        block[data.size()] = 0x80;
        std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
        for (size_t i = 0; i < 8; ++i)
            block[kLengthAt + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        std::uint32_t state[4] = { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 };
        nettle_md5_compress(state, block);
        Md5Digest digest;
        for (size_t i = 0; i < 16; ++i)
            digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
        return digest;
    }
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

    // A cipher keyed and given its nonce and associated bytes; wiped when it goes.
    struct Gcm {
        gcm_aes256_ctx context;
        Gcm(const unsigned char* key, const unsigned char* nonce, std::string_view associated)
        {
            gcm_aes256_set_key(&context, key);
            gcm_aes256_set_iv(&context, kGcmNonceSize, nonce);
            gcm_aes256_update(&context, associated.size(), reinterpret_cast<const std::uint8_t*>(associated.data()));
        }
        ~Gcm() { wipe_secret(&context, sizeof context); }
        Gcm(const Gcm&) = delete;
        Gcm& operator=(const Gcm&) = delete;
    };

} // namespace

bool aes_gcm_seal(const unsigned char* key, const unsigned char* nonce, std::string_view associated,
    std::string_view plain, unsigned char* cipher, unsigned char* tag)
{
    Gcm gcm(key, nonce, associated);
    gcm_aes256_encrypt(&gcm.context, plain.size(), cipher, reinterpret_cast<const std::uint8_t*>(plain.data()));
    gcm_aes256_digest(&gcm.context, kGcmTagSize, tag);
    return true;
}

GcmOpen aes_gcm_open(const unsigned char* key, const unsigned char* nonce, std::string_view associated,
    std::string_view cipher, const unsigned char* tag, unsigned char* plain)
{
    Gcm gcm(key, nonce, associated);
    gcm_aes256_decrypt(&gcm.context, cipher.size(), plain, reinterpret_cast<const std::uint8_t*>(cipher.data()));
    std::uint8_t expected[kGcmTagSize];
    gcm_aes256_digest(&gcm.context, kGcmTagSize, expected);
    // Compared in constant time; until it matches the plain text is unproven.
    if (!memeql_sec(expected, tag, kGcmTagSize)) {
        wipe_secret(plain, cipher.size());
        return GcmOpen::Refused;
    }
    return GcmOpen::Opened;
}

bool random_bytes(unsigned char* out, size_t size)
{
    while (size > 0) {
        ssize_t got = ::getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void wipe_secret(void* data, size_t size)
{
    if (data && size)
        ::explicit_bzero(data, size);
}

} // namespace kesta::platform
