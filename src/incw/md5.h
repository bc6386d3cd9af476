#pragma once
// MD5 digests for the hash table, which folds one for every key it touches: the platform's
// one-call digest, which allocates nothing per key.

#include "platform/crypto.h"

#include <string_view>

namespace kesta {

using Md5Digest = platform::Md5Digest;

inline Md5Digest md5(std::string_view data) { return platform::md5(data); }

} // namespace kesta
