// The system's cryptography API (BCrypt): MD5, PBKDF2-HMAC-SHA256, AES-256-GCM and the
// system's preferred random source. Each algorithm provider is opened once and kept.

#include "platform/crypto.h"

#include <windows.h>

#include <bcrypt.h>

#include <climits>
#include <cstring>

namespace kesta::platform {

namespace {

    // BCrypt reports a GCM tag that does not match with this status; aes_gcm_open compares against
    // it to tell a refused message from other failures.
    constexpr NTSTATUS kTagMismatch = static_cast<NTSTATUS>(0xC000A002L); // STATUS_AUTH_TAG_MISMATCH

    // Error and warning NTSTATUS codes have the high bit set and so are negative, so every
    // non-negative code counts as success here.
    bool succeeded(NTSTATUS status) { return status >= 0; }

    // A provider opened on first use and kept for the life of the process; null when the
    // system has none.
    BCRYPT_ALG_HANDLE provider(LPCWSTR algorithm, ULONG flags)
    {
        BCRYPT_ALG_HANDLE handle = nullptr;
        // A failed open returns null rather than a half-set handle, so callers only ever test the
        // handle for null.
        if (!succeeded(BCryptOpenAlgorithmProvider(&handle, algorithm, nullptr, flags)))
            return nullptr;
        return handle;
    }

    BCRYPT_ALG_HANDLE md5_provider()
    {
        // The static is initialised once, on first call, and C++ makes that initialisation
        // thread-safe. A failed open caches null for the rest of the process and is never retried.
        static BCRYPT_ALG_HANDLE handle = provider(BCRYPT_MD5_ALGORITHM, 0);
        return handle;
    }

    BCRYPT_ALG_HANDLE hmac_sha256_provider()
    {
        // The HMAC flag makes this a keyed SHA-256 provider, which is the form
        // BCryptDeriveKeyPBKDF2 needs.
        static BCRYPT_ALG_HANDLE handle = provider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
        return handle;
    }

    BCRYPT_ALG_HANDLE aes_gcm_provider()
    {
        // GCM is set once on the shared AES provider. If that fails, the provider is closed and
        // null is cached, so every later seal or open fails instead of running AES in another
        // mode. The property size is the wide literal's size, including its terminator.
        static BCRYPT_ALG_HANDLE handle = [] {
            BCRYPT_ALG_HANDLE aes = provider(BCRYPT_AES_ALGORITHM, 0);
            if (aes
                && !succeeded(BCryptSetProperty(aes, BCRYPT_CHAINING_MODE,
                    reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                    sizeof BCRYPT_CHAIN_MODE_GCM, 0))) {
                BCryptCloseAlgorithmProvider(aes, 0);
                aes = nullptr;
            }
            return aes;
        }();
        return handle;
    }

    PUCHAR bytes_of(std::string_view text)
    {
        // BCrypt takes non-const PUCHAR even for input buffers, so the view's constness is cast
        // away here only to pass it.
        return reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
    }

    // The digest's working memory lives here, so hashing one key allocates nothing.
    constexpr ULONG kHashObjectRoom = 1024;

    // Returns 0 when the size cannot be read. The stream constructor treats 0 the same as a size
    // too large for its buffer.
    ULONG hash_object_size(BCRYPT_ALG_HANDLE algorithm)
    {
        DWORD size = 0;
        ULONG written = 0;
        if (!succeeded(BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&size),
                sizeof size, &written, 0)))
            return 0;
        return size;
    }

    // A symmetric key for AES-GCM, destroyed with its scope.
    struct CipherKey {
        // The handle stays null when there is no GCM provider or key generation fails. Callers
        // must test it before use.
        BCRYPT_KEY_HANDLE handle = nullptr;
        // key must point to kAesKeySize bytes. A new key object is built for each seal or open and
        // destroyed when that call returns.
        explicit CipherKey(const unsigned char* key)
        {
            BCRYPT_ALG_HANDLE aes = aes_gcm_provider();
            if (aes
                && !succeeded(BCryptGenerateSymmetricKey(
                    aes, &handle, nullptr, 0, const_cast<PUCHAR>(key), static_cast<ULONG>(kAesKeySize), 0)))
                handle = nullptr;
        }
        ~CipherKey()
        {
            if (handle)
                BCryptDestroyKey(handle);
        }
        // Copying is deleted so that each handle is destroyed exactly once.
        CipherKey(const CipherKey&) = delete;
        CipherKey& operator=(const CipherKey&) = delete;
    };

    // Builds the per-call GCM parameters. tag must point to kGcmTagSize bytes: encryption writes
    // the tag there, and decryption checks against it. Empty associated data is passed as null
    // with length 0.
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO mode_info(
        const unsigned char* nonce, std::string_view associated, unsigned char* tag)
    {
        BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
        // The macro zeroes the structure and sets its size and version fields, which BCrypt
        // checks.
        BCRYPT_INIT_AUTH_MODE_INFO(info);
        info.pbNonce = const_cast<PUCHAR>(nonce);
        info.cbNonce = static_cast<ULONG>(kGcmNonceSize);
        info.pbAuthData = associated.empty() ? nullptr : bytes_of(associated);
        info.cbAuthData = static_cast<ULONG>(associated.size());
        info.pbTag = tag;
        info.cbTag = static_cast<ULONG>(kGcmTagSize);
        return info;
    }

    bool fits_ulong(std::string_view a, std::string_view b)
    {
        // Both lengths are later cast to ULONG. Bounding them by INT_MAX, which is below
        // ULONG_MAX, keeps that cast from truncating.
        return a.size() <= static_cast<size_t>(INT_MAX) && b.size() <= static_cast<size_t>(INT_MAX);
    }

} // namespace

Md5Digest md5(std::string_view data)
{
    // A one-shot digest is just a stream fed once. If the stream failed at any stage, finish
    // reports it.
    Md5Stream stream;
    stream.update(data);
    Md5Digest digest {};
    if (!stream.finish(digest))
        digest.fill(0); // only when the system has no MD5 at all: every key then folds alike
    return digest;
}

// Holds the BCrypt hash handle, a sticky success flag, and the memory BCrypt uses for the hash
// object.
struct Md5Stream::State {
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = false;
    // Aligned so that BCrypt can use the buffer directly as its hash object memory.
    alignas(16) unsigned char object[kHashObjectRoom];
};

Md5Stream::Md5Stream()
    : m_state(std::make_unique<State>())
{
    BCRYPT_ALG_HANDLE algorithm = md5_provider();
    if (!algorithm)
        return;
    // Measured once per process, by the first stream that finds a provider.
    static const ULONG object_size = hash_object_size(algorithm);
    // If the size is unknown or larger than the buffer, null and 0 are passed, and BCrypt then
    // allocates the object itself.
    bool room = object_size != 0 && object_size <= kHashObjectRoom;
    m_state->ok = succeeded(BCryptCreateHash(algorithm, &m_state->hash, room ? m_state->object : nullptr,
        room ? object_size : 0, nullptr, 0, 0));
    // Clearing the handle keeps the destructor from destroying a handle that was never created.
    if (!m_state->ok)
        m_state->hash = nullptr;
}

Md5Stream::~Md5Stream()
{
    if (m_state->hash)
        BCryptDestroyHash(m_state->hash);
}

void Md5Stream::update(std::string_view bytes)
{
    // Once any call fails, ok stays false, so later updates and finish do nothing and the failure
    // reaches finish.
    while (m_state->ok && !bytes.empty()) {
        // Each call gets at most 2^30 bytes so that its length fits the ULONG parameter. A 3 GiB
        // view, for example, goes in as three 1 GiB pieces.
        size_t piece = bytes.size() > 0x40000000u ? 0x40000000u : bytes.size();
        m_state->ok = succeeded(BCryptHashData(m_state->hash, bytes_of(bytes), static_cast<ULONG>(piece), 0));
        bytes.remove_prefix(piece);
    }
}

bool Md5Stream::finish(Md5Digest& digest)
{
    // BCryptFinishHash needs an output exactly as long as the digest, and it ends the hash. After
    // a successful finish, the stream cannot take more data.
    m_state->ok = m_state->ok
        && succeeded(BCryptFinishHash(m_state->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    return m_state->ok;
}

bool derive_key_pbkdf2(std::string_view password, const unsigned char* salt, size_t salt_size,
    unsigned iterations, unsigned char* key, size_t key_size)
{
    BCRYPT_ALG_HANDLE hmac = hmac_sha256_provider();
    // Zero iterations and any length that could not survive the cast to ULONG are refused before
    // BCrypt is called.
    if (!hmac || iterations == 0 || password.size() > ULONG_MAX || salt_size > ULONG_MAX || key_size > ULONG_MAX)
        return false;
    // An empty password is passed as null with length 0, not as a pointer into an empty view.
    return succeeded(BCryptDeriveKeyPBKDF2(hmac, password.empty() ? nullptr : bytes_of(password),
        static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt), static_cast<ULONG>(salt_size),
        iterations, key, static_cast<ULONG>(key_size), 0));
}

bool aes_gcm_seal(const unsigned char* key, const unsigned char* nonce, std::string_view associated,
    std::string_view plain, unsigned char* cipher, unsigned char* tag)
{
    if (!fits_ulong(associated, plain))
        return false;
    // The caller must supply a key of kAesKeySize bytes, a nonce of kGcmNonceSize bytes, a cipher
    // buffer as long as plain, and kGcmTagSize bytes for the tag.
    CipherKey k(key);
    if (!k.handle)
        return false;
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = mode_info(nonce, associated, tag);
    ULONG written = 0;
    // GCM output is exactly as long as its input, so success also needs written to equal plain's
    // size. With empty plain, both buffers are null and only the associated data is authenticated
    // into the tag.
    return succeeded(BCryptEncrypt(k.handle, plain.empty() ? nullptr : bytes_of(plain),
               static_cast<ULONG>(plain.size()), &info, nullptr, 0, plain.empty() ? nullptr : cipher,
               static_cast<ULONG>(plain.size()), &written, 0))
        && written == plain.size();
}

GcmOpen aes_gcm_open(const unsigned char* key, const unsigned char* nonce, std::string_view associated,
    std::string_view cipher, const unsigned char* tag, unsigned char* plain)
{
    if (!fits_ulong(associated, cipher))
        return GcmOpen::Failed;
    CipherKey k(key);
    if (!k.handle)
        return GcmOpen::Failed;
    // The caller's tag is const, but the mode info takes a non-const pointer, so a local copy is
    // passed instead.
    unsigned char expected[kGcmTagSize];
    std::memcpy(expected, tag, kGcmTagSize);
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = mode_info(nonce, associated, expected);
    ULONG written = 0;
    NTSTATUS status = BCryptDecrypt(k.handle, cipher.empty() ? nullptr : bytes_of(cipher),
        static_cast<ULONG>(cipher.size()), &info, nullptr, 0, cipher.empty() ? nullptr : plain,
        static_cast<ULONG>(cipher.size()), &written, 0);
    if (succeeded(status) && written == cipher.size())
        return GcmOpen::Opened;
    // On any failure, whatever BCrypt may have written into plain is erased, so no unverified
    // bytes are left there.
    wipe_secret(plain, cipher.size());
    // Refused means the tag did not match the key, nonce, associated data and cipher text. Failed
    // covers every other error.
    return status == kTagMismatch ? GcmOpen::Refused : GcmOpen::Failed;
}

bool random_bytes(unsigned char* out, size_t size)
{
    while (size > 0) {
        // Like the hash stream, this uses pieces of at most 2^30 bytes to fit ULONG. A null
        // algorithm handle with the system-preferred flag selects the system's random source.
        ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        if (!succeeded(BCryptGenRandom(nullptr, out, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return false;
        out += piece;
        size -= piece;
    }
    return true;
}

void wipe_secret(void* data, size_t size)
{
    // Does nothing for null or zero size. SecureZeroMemory is used because an ordinary memset of a
    // buffer that is never read again may be optimised away.
    if (data && size)
        SecureZeroMemory(data, size);
}

} // namespace kesta::platform
