#include "core/address_space.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace kesta {

namespace {

struct FreeBytes {
    void operator()(std::byte* bytes) const { std::free(bytes); }
};

struct Block {
    std::uint64_t length = 0; // for a variable's bytes, the length when exposed (see live_length)
    BlockKind kind = BlockKind::Heap;
    Interp* owner = nullptr;
    std::unique_ptr<std::byte, FreeBytes> bytes; // owned storage (not for a variable's bytes)
    std::weak_ptr<Var> var; // whose value bytes these are
    std::uint64_t serial = 0;
};

// Blocks by their first byte's address. Live blocks never overlap; an entry for a variable's
// bytes may outlive them (the variable gave up that text), and is dropped when next met.
class AddressSpace {
public:
    std::map<std::uint64_t, Block> blocks;
    std::map<std::uint64_t, std::weak_ptr<Var>> records;
    size_t variable_entries = 0;
    std::uint64_t last_serial = 0;
    size_t sweep_variables_at = 64;
    size_t sweep_records_at = 64;

    // The length of the bytes a variable's entry stands for, or nothing when they are gone.
    static bool live_length(std::uint64_t start, const Block& block, std::uint64_t& length)
    {
        if (block.kind != BlockKind::Variable) {
            length = block.length;
            return true;
        }
        std::shared_ptr<Var> var = block.var.lock();
        if (!var || var->type != VarAuto || var->is_pointer || var->is_constant || var->value.empty())
            return false;
        if (reinterpret_cast<std::uintptr_t>(var->value.data()) != start)
            return false;
        length = var->value.size();
        return true;
    }

    void erase(std::map<std::uint64_t, Block>::iterator it)
    {
        if (it->second.kind == BlockKind::Variable)
            --variable_entries;
        blocks.erase(it);
    }

    // The live block holding `address`, with its length; blocks.end() when there is none.
    std::map<std::uint64_t, Block>::iterator find(std::uint64_t address, std::uint64_t& length)
    {
        for (;;) {
            auto it = blocks.upper_bound(address);
            if (it == blocks.begin())
                return blocks.end();
            --it;
            if (!live_length(it->first, it->second, length)) {
                erase(it); // a variable's old text: an older block may still hold the address
                continue;
            }
            if (address - it->first < length)
                return it;
            return blocks.end();
        }
    }

    void sweep_variables()
    {
        std::uint64_t length;
        for (auto it = blocks.begin(); it != blocks.end();) {
            auto next = std::next(it);
            if (it->second.kind == BlockKind::Variable && !live_length(it->first, it->second, length))
                erase(it);
            it = next;
        }
        sweep_variables_at = std::max<size_t>(64, variable_entries * 2);
    }

    void sweep_records()
    {
        std::erase_if(records, [](const auto& entry) { return entry.second.expired(); });
        sweep_records_at = std::max<size_t>(64, records.size() * 2);
    }
};

// Never destroyed: blocks are released by destructors of variables that may run after any other
// static's. One thread runs the interpreters.
AddressSpace& space()
{
    static AddressSpace& instance = *new AddressSpace;
    return instance;
}

// Blocks larger than the longest text a variable can hold are not handed out.
constexpr std::uint64_t kLargestBlock = 2147483647;

std::uint64_t address_of(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

} // namespace

std::uint64_t allocate_block(Interp* interp, std::uint64_t length, BlockKind kind)
{
    if (length == 0 || length > kLargestBlock || kind == BlockKind::Variable)
        return 0;
    auto* bytes = static_cast<std::byte*>(std::calloc(static_cast<size_t>(length), 1));
    if (!bytes)
        return 0;
    AddressSpace& s = space();
    std::uint64_t address = address_of(bytes);
    // An entry at the same address can only be a variable's old text: the memory is new.
    if (auto it = s.blocks.find(address); it != s.blocks.end())
        s.erase(it);
    Block& block = s.blocks[address];
    block.length = length;
    block.kind = kind;
    block.owner = interp;
    block.bytes.reset(bytes);
    block.serial = ++s.last_serial;
    return address;
}

bool release_block(std::uint64_t address, BlockKind kind)
{
    AddressSpace& s = space();
    auto it = s.blocks.find(address);
    if (it == s.blocks.end() || it->second.kind != kind || kind == BlockKind::Variable)
        return false;
    s.erase(it);
    return true;
}

std::uint64_t block_serial(std::uint64_t address, BlockKind kind)
{
    AddressSpace& s = space();
    auto it = s.blocks.find(address);
    return it != s.blocks.end() && it->second.kind == kind ? it->second.serial : 0;
}

bool release_block_serial(std::uint64_t address, BlockKind kind, std::uint64_t serial)
{
    return serial != 0 && block_serial(address, kind) == serial && release_block(address, kind);
}

void release_blocks_of(Interp* interp)
{
    AddressSpace& s = space();
    for (auto it = s.blocks.begin(); it != s.blocks.end();) {
        auto next = std::next(it);
        if (it->second.owner == interp)
            s.erase(it);
        it = next;
    }
}

std::uint64_t block_length(std::uint64_t address, BlockKind kind)
{
    AddressSpace& s = space();
    auto it = s.blocks.find(address);
    if (it == s.blocks.end() || it->second.kind != kind)
        return 0;
    std::uint64_t length = 0;
    if (!AddressSpace::live_length(it->first, it->second, length))
        return 0;
    return length;
}

std::uint64_t expose_variable(Interp* interp, const std::shared_ptr<Var>& var)
{
    if (interp->result.same(var->value))
        interp->result.reset();
    var->value.edit(); // alone with its text from here on (and never without a text)
    AddressSpace& s = space();
    std::uint64_t address = address_of(var->value.data());
    std::uint64_t length;
    auto it = s.blocks.find(address);
    if (it != s.blocks.end() && AddressSpace::live_length(it->first, it->second, length)) {
        if (it->second.kind == BlockKind::Variable && it->second.var.lock() == var)
            return address;
    }
    if (it != s.blocks.end())
        s.erase(it);
    if (s.variable_entries >= s.sweep_variables_at)
        s.sweep_variables();
    Block& block = s.blocks[address];
    block.length = var->value.size();
    block.kind = BlockKind::Variable;
    block.owner = interp;
    block.var = var;
    var->exposed = true;
    ++s.variable_entries;
    return address;
}

const std::byte* checked_bytes(Interp*, std::uint64_t address, std::uint64_t length)
{
    AddressSpace& s = space();
    std::uint64_t block_length = 0;
    auto it = s.find(address, block_length);
    if (it == s.blocks.end())
        return nullptr;
    std::uint64_t offset = address - it->first;
    if (length > block_length - offset)
        return nullptr;
    return reinterpret_cast<const std::byte*>(static_cast<std::uintptr_t>(address));
}

std::byte* checked_writable_bytes(Interp* interp, std::uint64_t address, std::uint64_t length)
{
    AddressSpace& s = space();
    std::uint64_t block_length = 0;
    auto it = s.find(address, block_length);
    if (it == s.blocks.end() || length > block_length - (address - it->first))
        return nullptr;
    if (it->second.kind == BlockKind::Variable) {
        std::shared_ptr<Var> var = it->second.var.lock();
        if (interp->result.same(var->value))
            interp->result.reset();
        if (var->value.shared())
            return nullptr; // another holder would see the change
        var->value.drop_form();
        var->changed = 1;
    }
    return reinterpret_cast<std::byte*>(static_cast<std::uintptr_t>(address));
}

std::span<const std::byte> bytes_from(Interp*, std::uint64_t address)
{
    AddressSpace& s = space();
    std::uint64_t block_length = 0;
    auto it = s.find(address, block_length);
    if (it == s.blocks.end())
        return {};
    std::uint64_t offset = address - it->first;
    auto* first = reinterpret_cast<const std::byte*>(static_cast<std::uintptr_t>(address));
    return { first, static_cast<size_t>(block_length - offset) };
}

std::uint64_t record_address(const std::shared_ptr<Var>& var)
{
    AddressSpace& s = space();
    std::uint64_t address = address_of(var.get());
    if (s.records.size() >= s.sweep_records_at)
        s.sweep_records();
    s.records[address] = var;
    var->exposed = true;
    return address;
}

std::shared_ptr<Var> record_at(std::uint64_t address)
{
    AddressSpace& s = space();
    auto it = s.records.find(address);
    if (it == s.records.end())
        return nullptr;
    std::shared_ptr<Var> var = it->second.lock();
    if (!var)
        s.records.erase(it);
    return var;
}

} // namespace kesta
