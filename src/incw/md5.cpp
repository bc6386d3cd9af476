/*
 * Computes a string's MD5 digest in one pass through nettle's init, update and digest calls.
 */
#include "incw/md5.h"

#include <nettle/md5.h>

namespace kesta {

Md5Digest md5(std::string_view data)
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
    Md5Digest digest;
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

} // namespace kesta
