// The checked address space: which ranges a block answers for, and when a block stops
// answering (released, its interpreter gone, its variable's text moved or shared).

#include "core/address_space.h"
#include "test_interp.h"

#include <cstdint>

namespace kesta {
namespace {

using kesta::testing::TestInterp;

// One probe of a block: an address given as an offset from the block's start, a length, and
// whether both checks should accept it.
struct RangeCase {
    const char* what;
    std::int64_t offset; // from the block's start
    std::uint64_t length;
    bool accepted;
};

TEST(AddressSpace, RangesOfABlock)
{
    TestInterp t;
    // A 16-byte heap block; a start of 0 would mean the allocation failed.
    std::uint64_t start = allocate_block(&t.interp, 16, BlockKind::Heap);
    ASSERT_NE(start, 0u);
    const RangeCase cases[] = {
        { "whole block", 0, 16, true },
        { "first byte", 0, 1, true },
        { "last byte", 15, 1, true },
        { "address only, inside", 15, 0, true },
        { "one past the end", 16, 1, false },
        { "address only, one past the end", 16, 0, false },
        { "running past the end", 8, 9, false },
        { "one before the start", -1, 1, false },
        { "length that wraps around", 8, UINT64_MAX, false },
    };
    for (const RangeCase& c : cases) {
        // Offset -1 becomes start - 1 through unsigned wrap-around, one byte before the block.
        std::uint64_t address = start + static_cast<std::uint64_t>(c.offset);
        // A live heap block answers the same to the read check and the write check, so each case
        // expects one answer from both.
        EXPECT_EQ(checked_bytes(&t.interp, address, c.length) != nullptr, c.accepted) << c.what;
        EXPECT_EQ(checked_writable_bytes(&t.interp, address, c.length) != nullptr, c.accepted) << c.what;
    }
    // bytes_from gives the span from the address to the block's end: 16 - 10 = 6 bytes.
    EXPECT_EQ(bytes_from(&t.interp, start + 10).size(), 6u);
    EXPECT_EQ(checked_bytes(&t.interp, UINT64_MAX, 1), nullptr);
    // Address 0 is refused even with a length of zero.
    EXPECT_EQ(checked_bytes(&t.interp, 0, 0), nullptr);

    // Release must name the exact start address and the kind the block was allocated as; anything
    // else is refused and the block stays.
    EXPECT_FALSE(release_block(start + 1, BlockKind::Heap)) << "inside a block";
    EXPECT_FALSE(release_block(start, BlockKind::Struct)) << "another kind";
    EXPECT_TRUE(release_block(start, BlockKind::Heap));
    EXPECT_FALSE(release_block(start, BlockKind::Heap)) << "released twice";
    EXPECT_EQ(checked_bytes(&t.interp, start, 1), nullptr);
}

TEST(AddressSpace, BlocksGoWithTheirInterpreter)
{
    std::uint64_t start;
    {
        TestInterp t;
        start = allocate_block(&t.interp, 4, BlockKind::Heap);
        ASSERT_NE(checked_bytes(&t.interp, start, 4), nullptr);
    }
    TestInterp other;
    // A block's address stops answering once its interpreter is gone, even when checked against
    // another interpreter.
    EXPECT_EQ(checked_bytes(&other.interp, start, 1), nullptr);
    // Allocating zero bytes gives 0, the failure value.
    EXPECT_EQ(allocate_block(&other.interp, 0, BlockKind::Heap), 0u);
}

TEST(AddressSpace, AHolderReleasesOnlyItsOwnBlock)
{
    TestInterp t;
    std::uint64_t first = allocate_block(&t.interp, 8, BlockKind::Struct);
    auto holder = std::make_unique<BlockHolder>(first, BlockKind::Struct);
    // After the interpreter's blocks are released, the holder still names an address that may be
    // handed out again.
    release_blocks_of(&t.interp); // as when its interpreter ends before the holder goes
    std::uint64_t second = allocate_block(&t.interp, 8, BlockKind::Struct); // often the same address
    // Dropping the stale holder must leave the new block, even at the same address, live and
    // releasable.
    holder.reset();
    EXPECT_NE(checked_bytes(&t.interp, second, 8), nullptr);
    EXPECT_TRUE(release_block(second, BlockKind::Struct));
}

TEST(AddressSpace, AVariablesBytes)
{
    TestInterp t;
    ASSERT_EQ(t.eval("set s hello; set copy $s"), Ok);
    std::shared_ptr<Var> var = t.interp.global_frame->variables.find_shared("s");
    // The address exposes the variable's text in place, so exactly the 5 bytes of "hello" are
    // accepted and a sixth is refused.
    std::uint64_t address = expose_variable(&t.interp, var);
    ASSERT_NE(checked_bytes(&t.interp, address, 5), nullptr);
    EXPECT_EQ(checked_bytes(&t.interp, address, 6), nullptr);
    std::byte* bytes = checked_writable_bytes(&t.interp, address, 1);
    ASSERT_NE(bytes, nullptr);
    *bytes = std::byte { 'J' };
    EXPECT_EQ(t.var("s"), "Jello");
    EXPECT_EQ(t.var("copy"), "hello");

    Value holder = var->value; // someone else holds the text now: no writes, reads still fine
    EXPECT_EQ(checked_writable_bytes(&t.interp, address, 1), nullptr);
    EXPECT_NE(checked_bytes(&t.interp, address, 1), nullptr);
    holder.reset();
    EXPECT_NE(checked_writable_bytes(&t.interp, address, 1), nullptr);

    ASSERT_EQ(t.eval("set s [string repeat x 200]"), Ok); // the text moves
    // The old address stops answering once the text has moved, and exposing the variable again
    // gives a new one covering all 200 bytes.
    EXPECT_EQ(checked_bytes(&t.interp, address, 1), nullptr);
    address = expose_variable(&t.interp, var);
    EXPECT_NE(checked_bytes(&t.interp, address, 200), nullptr);
    // Dropping the local shared_ptr first leaves unset as the last holder, so the address stops
    // answering after it.
    var.reset();
    ASSERT_EQ(t.eval("unset s"), Ok);
    EXPECT_EQ(checked_bytes(&t.interp, address, 1), nullptr);
}

} // namespace
} // namespace kesta
