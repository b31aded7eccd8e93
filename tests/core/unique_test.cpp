// The owner template with a recording close function: what each operation lets go
// of, and that nothing is let go of twice or never.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/unique.h"

namespace pg {
namespace {

// Every value handed to the close function, in call order. Each case clears it first and compares
// the whole list afterwards, so a missed close or a double close shows up as a wrong list.
std::vector<int> g_closed;

// Close function for both owner types: it records the value instead of freeing anything.
void Record(int value) noexcept { g_closed.push_back(value); }
// Supplies Owner's "none" value. An owner holding -1 is empty, and Record is never called for it.
int MinusOne() noexcept { return -1; }

using Owner = UniqueAny<int, &Record, &MinusOne>;  // -1 owns nothing, like INVALID_HANDLE_VALUE
using ZeroOwner = UniqueAny<int, &Record>;         // 0 owns nothing, like NULL

// Copies are ruled out at compile time, so a value changes owner only by a move. Both moves are
// checked to be noexcept.
static_assert(!std::is_copy_constructible_v<Owner> && !std::is_copy_assignable_v<Owner>);
static_assert(std::is_nothrow_move_constructible_v<Owner> && std::is_nothrow_move_assignable_v<Owner>);

// The steps run in their own lambda scope, so owners die when it returns. The expected list
// therefore includes closes done by destructors.
struct Case {
    const char* what;
    void (*steps)();
    std::vector<int> closed;
};

// Expected lists are in close order. For example, the move-assign case lists 8 then 7: 8 is closed
// during the assignment, and 7 when b dies.
const Case kCases[] = {
    {"an empty owner", [] { Owner o; }, {}},
    {"an owner of the 'none' value", [] { Owner o(-1); }, {}},
    {"0 is a value where -1 means none", [] { Owner o(0); }, {0}},
    {"0 means none by default", [] { ZeroOwner o(0); }, {}},
    {"one value, let go at the end", [] { Owner o(7); }, {7}},
    {"moved: the new owner alone lets go",
     [] {
         Owner a(7);
         Owner b(std::move(a));
         // A moved-from owner tests false, so its destructor has nothing to close.
         EXPECT_FALSE(a);
         EXPECT_EQ(b.get(), 7);
     },
     {7}},
    {"move-assigned: the target's old value goes at once",
     [] {
         Owner a(7), b(8);
         b = std::move(a);
         // Before the scope ends, only 8 has gone; 7 now belongs to b.
         EXPECT_EQ(g_closed, std::vector<int>{8});
     },
     {8, 7}},
    {"moved onto itself: nothing happens",
     [] {
         Owner a(7);
         Owner& same = a;
         // A move from a reference to the same object keeps the value and closes nothing. The
         // single 7 expected comes from the destructor.
         a = std::move(same);
         EXPECT_EQ(a.get(), 7);
     },
     {7}},
    {"reset to another value",
     [] {
         Owner a(7);
         // reset closes the old value at once; 9 is closed when a dies.
         a.reset(9);
         EXPECT_EQ(g_closed, std::vector<int>{7});
     },
     {7, 9}},
    {"reset to nothing",
     [] {
         Owner a(7);
         a.reset();
         EXPECT_FALSE(a.valid());
     },
     {7}},
    {"released: the caller owns it",
     [] {
         Owner a(7);
         EXPECT_EQ(a.release(), 7);
         // After release the owner holds -1, so its destructor closes nothing and the expected
         // list is empty.
         EXPECT_EQ(a.get(), -1);
     },
     {}},
    {"put lets the old value go and takes the new one",
     [] {
         Owner a(7);
         // put closes the held value before handing out the slot, then sets the slot to none for
         // the callee to fill.
         int* slot = a.put();
         EXPECT_EQ(g_closed, std::vector<int>{7});
         EXPECT_EQ(*slot, -1) << "an out parameter starts as none";
         *slot = 11;
     },
     {7, 11}},
    {"addressof lets nothing go",
     [] {
         Owner a(7);
         // Unlike put, addressof exposes the held value and closes nothing.
         EXPECT_EQ(*a.addressof(), 7);
         EXPECT_TRUE(g_closed.empty());
     },
     {7}},
    {"put left as none owns nothing",
     [] {
         Owner a;
         // put on an empty owner closes nothing, and a slot left at none keeps the owner empty.
         a.put();
     },
     {}},
};

TEST(UniqueAny, EachValueIsLetGoOnceAndOnlyByItsOwner) {
    for (size_t i = 0; i < std::size(kCases); ++i) {
        // Labels every failure, including ones raised inside the steps, with the case number and
        // description.
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << kCases[i].what);
        g_closed.clear();
        kCases[i].steps();
        EXPECT_EQ(g_closed, kCases[i].closed);
    }
}

// A COM-like object: its references, and that the owner neither copies nor hides
// its address behind an overloaded &.
struct Counted {
    // Starts at 1: the one reference the ComPtr takes over without adding its own.
    int refs = 1;
    // Drops one reference and returns the new count.
    unsigned long Release() { return static_cast<unsigned long>(--refs); }
    int Value() const { return 42; }
};

static_assert(!std::is_copy_constructible_v<ComPtr<Counted>>);
// Unary & on a ComPtr yields a plain pointer to the ComPtr itself, proving & is not overloaded.
static_assert(std::is_same_v<decltype(&std::declval<ComPtr<Counted>&>()), ComPtr<Counted>*>);

TEST(UniqueAny, ComPointerGivesItsOneReferenceBack) {
    Counted object;
    {
        ComPtr<Counted> p(&object);
        EXPECT_EQ(p->Value(), 42);
        ComPtr<Counted> q = std::move(p);
        // Still 1 after the move: neither adopting nor moving changed the count.
        EXPECT_EQ(object.refs, 1);
    }
    // Exactly one Release, done by q. The moved-from p released nothing.
    EXPECT_EQ(object.refs, 0);

    Counted a, b;
    ComPtr<Counted> p(&a);
    *p.put() = &b;  // a call that hands out an interface through Counted**
    EXPECT_EQ(a.refs, 0) << "the old one went first";
    // put_void also releases the held pointer, here b, and its slot starts null.
    EXPECT_EQ(*p.put_void(), nullptr);
    EXPECT_EQ(b.refs, 0);
}

// A C struct without ==, compared by its bytes (as an SSPI handle is).
struct TwoWords {
    // No operator== is defined, so the owner has to compare the none value by bytes.
    std::uintptr_t lower, upper;
};
std::vector<std::uintptr_t> g_closed_words;
void RecordWords(TwoWords w) noexcept { g_closed_words.push_back(w.lower); }
// The none value has every bit set in both words.
TwoWords NoWords() noexcept { return {~std::uintptr_t{0}, ~std::uintptr_t{0}}; }

TEST(UniqueAny, StructValuesWithoutEqualityCompareByTheirBytes) {
    g_closed_words.clear();
    {
        // none holds the NoWords value and tests false; some holds {5, 6}.
        UniqueAny<TwoWords, &RecordWords, &NoWords> none, some(TwoWords{5, 6});
        EXPECT_FALSE(none);
        EXPECT_TRUE(some);
    }
    // Only some was closed, recorded by its lower word 5.
    EXPECT_EQ(g_closed_words, std::vector<std::uintptr_t>{5});
}

}  // namespace
}  // namespace pg
