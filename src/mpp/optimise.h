#pragma once
// The preprocessor's second stage: bracketed `expr` and `calc` groups rewritten at load time.

#include "core/kesta.h"

#include <string>
#include <string_view>

namespace kesta::mpp {

// How rewriting changed the balance of braces and brackets in the text.
struct BalanceChange {
    long braces = 0;
    long brackets = 0;
};

// Rewrites every "[expr ...]", "{expr ...}", "[calc ...]" and "{calc ...}" group in `text`.
// False after reporting "Bad preprocessor expression ..." through interp's error report; the
// text is then unchanged.
bool optimise_expressions(Interp* interp, std::string& text, BalanceChange& change);

// One expression: `expr` text parenthesised, or `calc` text turned into prefix commands
// (folded to a constant where it can be). False when the expression engine refused it.
bool rewrite_expression(Interp* interp, bool calc, std::string_view expression, std::string& out);

} // namespace kesta::mpp
