// The split-list cache: a fixed table of slots chosen by the text's hash. A slot holds one
// split list and the hash of the last text that missed it; that text, seen again, takes the
// slot over. When the kept lists grow past the byte limit, all are dropped at once. A small
// table keyed by the text's address and length finds the usual repeat (a command's word in a
// loop) without hashing, and is always checked against the content.

#include "core/list_cache.h"

#include "core/lists.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace kesta {

namespace {

constexpr std::size_t kSlots = 512;
constexpr std::size_t kLongestText = 64 << 10; // longer texts are split every time
constexpr std::size_t kMostBytes = 4 << 20;
constexpr std::size_t kMostBytesPerList = kMostBytes / 8;
constexpr std::size_t kRecentSlots = 64;

struct CachedList {
    std::string text; // the key
    ListElements elements;
};

std::size_t footprint(const CachedList& list)
{
    std::size_t bytes = sizeof(CachedList) + list.text.size() + list.elements.size() * sizeof(std::string);
    for (const std::string& element : list.elements)
        bytes += element.size();
    return bytes;
}

std::shared_ptr<const ListElements> split_alone(std::string_view text)
{
    auto elements = std::make_shared<ListElements>();
    split_list(text, *elements);
    return elements;
}

class ListCache {
public:
    bool enabled = std::getenv("KESTA_NO_CACHE") == nullptr;
    ListCacheStats stats;

    std::shared_ptr<const ListElements> find(std::string_view text)
    {
        if (!enabled || text.size() > kLongestText)
            return split_alone(text);
        Recent& recent = m_recent[recent_index(text)];
        if (recent.slot && recent.data == text.data() && recent.size == text.size() && recent.slot->list
            && recent.slot->list->text == text) {
            ++stats.hits;
            return { recent.slot->list, &recent.slot->list->elements };
        }
        std::size_t hash = std::hash<std::string_view> {}(text);
        Slot& slot = m_slots[hash % kSlots];
        if (slot.list && slot.hash == hash && slot.list->text == text) {
            ++stats.hits;
            recent = Recent { text.data(), text.size(), &slot };
            return { slot.list, &slot.list->elements };
        }
        ++stats.misses;
        if (slot.sighting != hash) {
            slot.sighting = hash;
            return split_alone(text); // first sight
        }
        auto list = std::make_shared<CachedList>();
        list->text.assign(text);
        split_list(list->text, list->elements);
        std::size_t size = footprint(*list);
        if (size > kMostBytesPerList)
            return { list, &list->elements };
        if (stats.bytes + size > kMostBytes)
            drop_lists();
        drop(slot);
        slot.hash = hash;
        slot.size = size;
        slot.list = list;
        stats.bytes += size;
        ++stats.lists;
        recent = Recent { text.data(), text.size(), &slot };
        return { slot.list, &slot.list->elements };
    }

    void clear()
    {
        std::fill(std::begin(m_slots), std::end(m_slots), Slot {});
        std::fill(std::begin(m_recent), std::end(m_recent), Recent {});
        stats = {};
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t size = 0;
        std::shared_ptr<const CachedList> list;
        std::size_t sighting = 0; // the hash of the last text that missed; a clash only delays caching
    };
    struct Recent {
        const char* data = nullptr;
        std::size_t size = 0;
        Slot* slot = nullptr; // the slot that answered; it may hold another list by now
    };

    static std::size_t recent_index(std::string_view text)
    {
        auto key
            = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text.data())) * 31 + text.size();
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 58) % kRecentSlots;
    }

    void drop(Slot& slot)
    {
        if (!slot.list)
            return;
        stats.bytes -= std::min(stats.bytes, slot.size);
        --stats.lists;
        slot.list.reset();
        slot.size = 0;
    }

    // Lists still in use keep their own reference.
    void drop_lists()
    {
        for (Slot& slot : m_slots)
            drop(slot);
    }

    Slot m_slots[kSlots];
    Recent m_recent[kRecentSlots];
};

ListCache& cache()
{
    static ListCache state;
    return state;
}

} // namespace

std::shared_ptr<const ListElements> cached_split_list(std::string_view text) { return cache().find(text); }

void set_list_cache(bool enabled)
{
    cache().enabled = enabled;
    cache().clear();
}

bool list_cache_enabled() { return cache().enabled; }

void clear_list_cache() { cache().clear(); }

ListCacheStats list_cache_stats() { return cache().stats; }

const ListForm* list_form(const Value& value, Splitter splitter)
{
    const ListForm* form = value.form_as<ListForm>();
    return form && form->splitter == splitter ? form : nullptr;
}

const ListElements& value_list(const Value& value, Splitter splitter, std::shared_ptr<const ListElements>& holder,
                               bool* quote_newline)
{
    if (const ListForm* form = list_form(value, splitter)) {
        holder = form->elements;
        if (quote_newline)
            *quote_newline = form->quote_newline;
        return *holder;
    }
    auto elements = std::make_shared<ListElements>();
    bool quote = false;
    if (splitter == Splitter::Plain)
        split_list(value, *elements);
    else
        split_list_ex(value, *elements, &quote, false, true);
    if (quote_newline)
        *quote_newline = quote;
    holder = elements;
    if (forms_enabled() && !value.empty()) {
        auto form = std::make_unique<ListForm>();
        form->splitter = splitter;
        form->quote_newline = quote;
        form->elements = std::move(elements);
        value.set_form(std::move(form));
    }
    return *holder;
}

} // namespace kesta
