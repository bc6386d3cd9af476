#pragma once
// What the system commands share with `info`.

#include "core/kesta.h"

#include <string_view>

namespace kesta {

// Answers a network query: words[0] is the query ("hostname", "domain", "adapter_count",
// "ip_address", ...), words[1], when given, the adapter's number from 0.
int answer_network_query(Interp* interp, int count, char** words);
// The kind of value a text holds: "empty", "float", "hexint", "binary", "octal", "integer",
// "int64", "list", "sci" or "string".
const char* value_kind(std::string_view text);
// The running system described for `info`: "Linux [6.1.0] 64 bit", or as a list
// ("{Linux} 6.1.0 64"), or only the version number; empty when it is not known.
std::string system_description(bool as_list, bool version_only, bool true_version);

} // namespace kesta
