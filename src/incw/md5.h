#pragma once
// MD5 digests for the hash table, which folds one for every key it touches. nettle's digest is
// called directly: the crypto library's general digest interface costs several times the digest
// itself on a short key (and pulls its configuration in at start-up).

#include <array>
#include <cstdint>
#include <string_view>

namespace kesta {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest md5(std::string_view data);

} // namespace kesta
