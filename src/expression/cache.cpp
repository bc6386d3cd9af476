// Caches of converted expression texts. The key is the exact text and the value the immutable
// converted form, shared with whoever is using it; a value computed from variables or commands
// is never cached.

#include "expression/expression.h"
#include "expression/internal.h"

#include <cstdlib>
#include <unordered_map>

namespace kesta {

namespace {

class ConversionCache {
public:
    std::shared_ptr<const std::string> find(std::string_view key) const
    {
        auto it = m_entries.find(key);
        return it == m_entries.end() ? nullptr : it->second;
    }
    void store(std::string_view key, std::shared_ptr<const std::string> value)
    {
        if (key.size() > kLongestKey)
            return;
        if (m_entries.size() >= kMostEntries)
            m_entries.clear(); // a loop's few expressions are back in after one pass
        m_entries.emplace(std::string(key), std::move(value));
    }
    void clear() { m_entries.clear(); }

private:
    static constexpr size_t kLongestKey = 4096;
    static constexpr size_t kMostEntries = 512;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };
    std::unordered_map<std::string, std::shared_ptr<const std::string>, Hash, std::equal_to<>> m_entries;
};

struct Caches {
    bool enabled = std::getenv("KESTA_NO_CACHE") == nullptr;
    ConversionCache parenthesised;
    ConversionCache decomposed;
};

Caches& caches()
{
    static Caches state;
    return state;
}

} // namespace

void set_expression_cache(bool enabled)
{
    caches().enabled = enabled;
    clear_expression_cache();
}

bool expression_cache_enabled() { return caches().enabled; }

void clear_expression_cache()
{
    caches().parenthesised.clear();
    caches().decomposed.clear();
    clear_expression_plans(caches().enabled);
}

std::shared_ptr<const std::string> parenthesise_cached(std::string_view text)
{
    Caches& c = caches();
    if (!c.enabled)
        return std::make_shared<const std::string>(parenthesise(text));
    if (auto hit = c.parenthesised.find(text))
        return hit;
    auto converted = std::make_shared<const std::string>(parenthesise(text));
    c.parenthesised.store(text, converted);
    return converted;
}

namespace expression_detail {

std::shared_ptr<const std::string> find_decomposition(std::string_view text)
{
    Caches& c = caches();
    return c.enabled ? c.decomposed.find(text) : nullptr;
}

void store_decomposition(std::string_view text, std::string_view prefix)
{
    Caches& c = caches();
    if (c.enabled)
        c.decomposed.store(text, std::make_shared<const std::string>(prefix));
}

} // namespace expression_detail

} // namespace kesta
