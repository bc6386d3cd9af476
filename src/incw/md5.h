#pragma once
// MD5 digests computed in place. The hash table folds one for every key it touches, and the
// general digest interface of the crypto library costs several times the digest itself on a
// short key (and pulls the library's configuration in at start-up).

#include <array>
#include <cstdint>
#include <string_view>

namespace kesta {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest md5(std::string_view data);

} // namespace kesta
