/*
 * Owns the process-wide locks and the constant table of preview parts, and hands out references to
 * them. The three lock accessors go through one function-local static, which a namespace-scope
 * reference forces into being while the module's statics are initialised. The accessors only
 * return a lock; entering and leaving it is the caller's part. The table is constant data and is
 * read without a lock.
 */
#include "base/processobjects.h"

namespace Kvpf {
namespace {

// The locks in their order of construction; a function-local static is
// destroyed after everything built later, so they go in reverse order.
struct ProcessLocks {
    // Members are constructed in the order of declaration and destroyed in reverse, so moving a
    // line here changes both orders.
    CCriticalSection2 devmode;
    CCriticalSection2 specialPages;
    CCriticalSection2 documentEvent;
};

// Reaching the locks through a function keeps them usable even when another file's static
// initialiser asks for one before g_locksAtLoad is set: the first call constructs them, and later
// calls get the same object.
ProcessLocks& Locks()
{
    static ProcessLocks locks;
    return locks;
}

// Built at load, before the first call can arrive.
[[maybe_unused]] const ProcessLocks& g_locksAtLoad = Locks();

// The array has a fixed size: a surplus row fails to compile, but a missing one leaves an empty
// entry at the end, so change kMixBitmapPartCount together with the rows. A picture id does not
// identify a row: 24141 serves "lA4pr" at 89, 53 and "lA4l" at 52, 80. Some rows have y = -1, so
// the coordinates must stay signed.
constexpr std::array<MixBitmapPart, kMixBitmapPartCount> kMixBitmapParts{{
    {"lbp", 26113, 23, 44, 3},
    {"rbl", 26179, 68, 14, 3},
    {"lsl", 26112, 40, 44, 3},
    {"lsp", 26178, 63, 31, 3},
    {"lA3lpr", 26114, 96, -1, 3},
    {"lB4lpr", 26115, 96, -1, 3},
    {"l8Klpr", 26116, 96, -1, 3},
    {"lL11lpr", 26117, 96, -1, 3},
    {"lA3ll", 26118, 96, -1, 3},
    {"lB4ll", 26119, 96, -1, 3},
    {"l8Kll", 26120, 96, -1, 3},
    {"lL11ll", 26121, 96, -1, 3},
    {"lA4plr", 26122, 101, 11, 3},
    {"lB5plr", 26123, 101, 11, 3},
    {"l16Kplr", 26124, 101, 11, 3},
    {"lLTplr", 26125, 101, 11, 3},
    {"lA4pp", 26126, 101, 11, 3},
    {"lB5pp", 26127, 101, 11, 3},
    {"l16Kpp", 26128, 101, 11, 3},
    {"lLTpp", 26129, 101, 11, 3},
    {"lA3ppr", 26130, 18, 87, 3},
    {"lB4ppr", 26131, 18, 87, 3},
    {"l8Kppr", 26132, 18, 87, 3},
    {"lL11ppr", 26133, 18, 87, 3},
    {"lA3plr", 26134, 18, 87, 3},
    {"lB4plr", 26135, 18, 87, 3},
    {"l8Kplr", 26136, 18, 87, 3},
    {"lL11plr", 26137, 18, 87, 3},
    {"rA4lpr", 26138, 31, 87, 3},
    {"rB5lpr", 26139, 31, 87, 3},
    {"r16Klpr", 26140, 31, 87, 3},
    {"rLTlpr", 26141, 31, 87, 3},
    {"rA4llr", 26142, 31, 87, 3},
    {"rB5llr", 26143, 31, 87, 3},
    {"r16Kllr", 26144, 31, 87, 3},
    {"rLTllr", 26145, 31, 87, 3},
    {"lA3lp", 26146, 96, -1, 3},
    {"lB4lp", 26147, 96, -1, 3},
    {"l8Klp", 26148, 96, -1, 3},
    {"lL11lp", 26149, 96, -1, 3},
    {"lA3llr", 26150, 96, -1, 3},
    {"lB4llr", 26151, 96, -1, 3},
    {"l8Kllr", 26152, 96, -1, 3},
    {"lL11llr", 26153, 96, -1, 3},
    {"lA4pl", 26154, 101, 11, 3},
    {"lB5pl", 26155, 101, 11, 3},
    {"l16Kpl", 26156, 101, 11, 3},
    {"lLTpl", 26157, 101, 11, 3},
    {"lA4ppr", 26158, 101, 11, 3},
    {"lB5ppr", 26159, 101, 11, 3},
    {"l16Kppr", 26160, 101, 11, 3},
    {"lLTppr", 26161, 101, 11, 3},
    {"lA3pp", 26162, 18, 87, 3},
    {"lB4pp", 26163, 18, 87, 3},
    {"l8Kpp", 26164, 18, 87, 3},
    {"lL11pp", 26165, 18, 87, 3},
    {"lA3pl", 26166, 18, 87, 3},
    {"lB4pl", 26167, 18, 87, 3},
    {"l8Kpl", 26168, 18, 87, 3},
    {"lL11pl", 26169, 18, 87, 3},
    {"rA4lp", 26170, 31, 85, 3},
    {"rB5lp", 26171, 31, 85, 3},
    {"r16Klp", 26172, 31, 85, 3},
    {"rLTlp", 26173, 31, 85, 3},
    {"rA4ll", 26174, 31, 85, 3},
    {"rB5ll", 26175, 31, 85, 3},
    {"r16Kll", 26176, 31, 85, 3},
    {"rLTll", 26177, 31, 85, 3},
    {"lpu", 24036, 80, 27, 3},
    {"llu", 24037, 35, 62, 3},
    {"rll", 24036, 75, 31, 3},
    {"lpl", 24037, 40, 51, 3},
    {"lA4p", 24140, 89, 53, 3},
    {"lB5p", 24142, 92, 53, 3},
    {"l16Kp", 24146, 89, 53, 3},
    {"lLTp", 24144, 93, 53, 3},
    {"lA4pr", 24141, 89, 53, 3},
    {"lB5pr", 24143, 92, 53, 3},
    {"l16Kpr", 24147, 89, 53, 3},
    {"lLTpr", 24145, 93, 53, 3},
    {"lA4l", 24141, 52, 80, 3},
    {"lB5l", 24143, 55, 80, 3},
    {"l16Kl", 24147, 52, 80, 3},
    {"lLTl", 24145, 56, 80, 3},
    {"lA4lr", 24140, 52, 80, 3},
    {"lB5lr", 24142, 55, 80, 3},
    {"l16Klr", 24146, 52, 80, 3},
    {"lLTlr", 24144, 56, 80, 3},
    {"rA3l", 24148, 70, 41, 3},
    {"rB4l", 24150, 70, 41, 3},
    {"r8Kl", 24154, 70, 41, 3},
    {"rL11l", 24152, 70, 41, 3},
    {"rA3lr", 24149, 70, 41, 3},
    {"rB4lr", 24151, 70, 41, 3},
    {"r8Klr", 24155, 70, 41, 3},
    {"rL11lr", 24153, 70, 41, 3},
    {"lA3p", 24149, 41, 51, 3},
    {"lB4p", 24151, 41, 51, 3},
    {"l8Kp", 24155, 41, 51, 3},
    {"lL11p", 24153, 41, 51, 3},
    {"lA3pr", 24148, 41, 51, 3},
    {"lB4pr", 24150, 41, 51, 3},
    {"l8Kpr", 24154, 41, 51, 3},
    {"lL11pr", 24152, 41, 51, 3},
    {"rl", 26180, 104, 41, 3},
}};

}  // namespace

CCriticalSection2& DevmodeLock()
{
    return Locks().devmode;
}

CCriticalSection2& SpecialPagesLock()
{
    return Locks().specialPages;
}

CCriticalSection2& DocumentEventLock()
{
    return Locks().documentEvent;
}

// The rows have static storage and their keys view string literals, so a caller may keep
// references to rows, or copies of the keys, as long as the module is loaded.
const std::array<MixBitmapPart, kMixBitmapPartCount>& MixBitmapParts()
{
    return kMixBitmapParts;
}

}  // namespace Kvpf
