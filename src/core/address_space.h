#pragma once
// The checked address space: every address a script gives to a raw-memory command must lie in a
// block that an interpreter of this process handed out and that is still alive: a block from
// `malloc`, a struct's block, storage a pointer variable owns, or the value bytes of a variable
// whose address a script asked for. A number outside them is refused, never dereferenced.
// Addresses are the blocks' real addresses, given to scripts in decimal.

#include "core/kesta.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kesta {

enum class BlockKind : std::uint8_t {
    Heap, // from `malloc`, released by `free`
    Struct, // a struct's block, released with the struct
    Owned, // storage a pointer variable owns, released with it
    Variable, // a variable's value bytes, alive while the variable keeps that text
};

// A new zero-filled block of `length` bytes (at least 1); 0 when the memory cannot be had.
std::uint64_t allocate_block(Interp* interp, std::uint64_t length, BlockKind kind);
// Releases the live block of that kind that starts exactly at `address`; false for anything else
// (a freed block, an address inside one, a block of another kind).
bool release_block(std::uint64_t address, BlockKind kind);
// A number that tells this block from any later one at the same address (0: no live block of
// that kind starts there).
std::uint64_t block_serial(std::uint64_t address, BlockKind kind);
// release_block for the block of that serial only.
bool release_block_serial(std::uint64_t address, BlockKind kind, std::uint64_t serial);
// Releases every block `interp` handed out (when it is torn down).
void release_blocks_of(Interp* interp);
// The length of the live block that starts exactly at `address` and is of that kind, else 0.
std::uint64_t block_length(std::uint64_t address, BlockKind kind);

// The address of `var`'s value bytes. The value is unshared from any other holder first, so
// that a write there changes this variable alone. The address stays valid while the variable
// lives and keeps that text in place: a later assignment that moves the text ends it.
std::uint64_t expose_variable(Interp* interp, const std::shared_ptr<Var>& var);

// The bytes [address, address + length) when all of them lie in one live block, else null
// (a length of 0 asks only that the address lies inside a block).
const std::byte* checked_bytes(Interp* interp, std::uint64_t address, std::uint64_t length);
// The same for writing. A variable's bytes are writable only while the variable alone holds
// its text (a result that shares it lets go); its internal form is dropped.
std::byte* checked_writable_bytes(Interp* interp, std::uint64_t address, std::uint64_t length);
// The bytes from `address` to the end of its live block; empty when it lies in none.
std::span<const std::byte> bytes_from(Interp* interp, std::uint64_t address);

// Variable records as `addressof` names them: a number that leads back to the record while it
// lives. Records are not bytes: checked_bytes refuses their addresses.
std::uint64_t record_address(const std::shared_ptr<Var>& var);
// The live record at that address, or null.
std::shared_ptr<Var> record_at(std::uint64_t address);

// Keeps a block alive for as long as its holder lives (a struct variable's layout, a pointer
// variable's storage): the block is released with the holder unless released before.
class BlockHolder {
public:
    BlockHolder(std::uint64_t address, BlockKind kind)
        : m_address(address)
        , m_serial(block_serial(address, kind))
        , m_kind(kind)
    {
    }
    BlockHolder(const BlockHolder&) = delete;
    BlockHolder& operator=(const BlockHolder&) = delete;
    ~BlockHolder() { release(); }
    std::uint64_t address() const { return m_address; }
    void release()
    {
        if (m_address) // its interpreter may have released it, and the address gone to another
            release_block_serial(m_address, m_kind, m_serial);
        m_address = 0;
    }

private:
    std::uint64_t m_address;
    std::uint64_t m_serial;
    BlockKind m_kind;
};

} // namespace kesta
