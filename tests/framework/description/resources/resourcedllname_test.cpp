/*
 * Checks how a description names its resource libraries: the kind, "String" or "Layout", selects a
 * default key, the key names an option of the feature RESDLL, and that option's name is the
 * result. GetResourceDllName starts from the description, ResolveResourceDllName from an access
 * object on top of it. A name once found is kept with its description and not searched again,
 * while a failed search is repeated on the next call and leaves the caller's string as it was.
 */
#include "resources/resourcedllname.h"

#include <gtest/gtest.h>

#include <thread>

#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdaccess.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdsingleton.h"
#include "dxd/dxdtree.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;

class ResourceDllNameTest : public testsupport::MachineTest {
protected:
    // Each call returns a separate description owned by the caller, so no name kept by an earlier
    // one is carried over.
    std::unique_ptr<CDeviceDescription_PlugIn_bin> Compile(const std::u16string& name, const std::string& text)
    {
        const std::u16string path = u"C:\\drv\\" + name;
        return testsupport::CompileDescription(path, text);
    }
};

// The second name is quoted and contains a space; it has to come back whole and without its
// quotes.
constexpr const char* kWithLibraries = R"dxd(*DefaultStringDLL: Default
*DefaultLayoutDLL: Main
*Feature: RESDLL
{
    *Option: Default { *Name: res.dll }
    *Option: Main { *Name: "lay out.dll" }
}
)dxd";

TEST_F(ResourceDllNameTest, KindsResolveThroughTheResourceFeature)
{
    auto dxd = Compile(u"a.dxd", kWithLibraries);
    std::u16string text, layout, other = u"kept";

    EXPECT_TRUE(GetResourceDllName(dxd.get(), "String", text));
    EXPECT_TRUE(GetResourceDllName(dxd.get(), "Layout", layout));
    // The kind is compared with regard to case, so "string" is as unknown as "Help".
    EXPECT_FALSE(GetResourceDllName(dxd.get(), "string", other));
    EXPECT_FALSE(GetResourceDllName(dxd.get(), "Help", other));

    EXPECT_EQ(text, u"res.dll");
    EXPECT_EQ(layout, u"lay out.dll");
    EXPECT_EQ(other, u"kept");
}

TEST_F(ResourceDllNameTest, MissingPiecesGiveFalse)
{
    struct Case {
        const char* text;
    };
    const Case cases[] = {
        {"*Feature: RESDLL\n{\n    *Option: Default { *Name: res.dll }\n}\n"},          // no key
        {"*DefaultStringDLL: Default\n"},                                                  // no feature
        {"*DefaultStringDLL: Other\n*Feature: RESDLL\n{\n    *Option: Default { *Name: res.dll }\n}\n"},  // no option
        {"*DefaultStringDLL: Default\n*Feature: RESDLL\n{\n    *Option: Default\n}\n"},   // no name
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto dxd = Compile(u"case.dxd", cases[i].text);
        std::u16string name = u"kept";
        EXPECT_FALSE(GetResourceDllName(dxd.get(), "String", name)) << "case " << i;
        EXPECT_EQ(name, u"kept") << "case " << i;
        // The kept name is asked for directly as well. If a failed search stored anything, a later
        // call would take it for a found name.
        EXPECT_FALSE(dxd->GetKnownResourceDllName(ResourceDllKind::String, name)) << "case " << i;
    }
}

TEST_F(ResourceDllNameTest, FoundNameIsKeptWithItsDescription)
{
    auto first = Compile(u"first.dxd", kWithLibraries);
    auto second = Compile(u"second.dxd",
                          "*DefaultStringDLL: X\n*Feature: RESDLL\n{\n    *Option: X { *Name: other.dll }\n}\n");
    std::u16string a, b, again;

    ASSERT_TRUE(GetResourceDllName(first.get(), "String", a));
    ASSERT_TRUE(GetResourceDllName(second.get(), "String", b));
    // Asked a second time after the other description was used, to show that neither replaces the
    // name kept by the other.
    ASSERT_TRUE(GetResourceDllName(first.get(), "String", again));

    EXPECT_EQ(a, u"res.dll");
    EXPECT_EQ(b, u"other.dll");  // another model's library, not the first one found
    EXPECT_EQ(again, u"res.dll");
}

// Counts the lookups of the library keys that reach the description.
class CountingAccess : public CDXDAccess {
public:
    using CDXDAccess::CDXDAccess;
    bool FindKey(const DxdNodeHandle* parent, const std::string& key, DWORD n, DxdNodeHandle* node) override
    {
        // A null parent means a search at the top level, where the default keys stand. Searches
        // below a node are passed on uncounted, so one complete resolution adds 1.
        if (parent == nullptr) ++lookups;
        return CDXDAccess::FindKey(parent, key, n, node);
    }
    int lookups = 0;
};

TEST_F(ResourceDllNameTest, FoundNameIsNotLookedUpAgainButAFailedOneIs)
{
    auto dxd = Compile(u"a.dxd", "*DefaultStringDLL: Default\n*Feature: RESDLL\n{\n"
                                 "    *Option: Default { *Name: res.dll }\n}\n");
    CountingAccess access(dxd.get());
    std::u16string text, again, layout = u"kept";

    ASSERT_TRUE(ResolveResourceDllName(access, "String", text));
    ASSERT_TRUE(ResolveResourceDllName(access, "String", again));
    EXPECT_EQ(access.lookups, 1);
    EXPECT_EQ(again, u"res.dll");

    EXPECT_FALSE(ResolveResourceDllName(access, "Layout", layout));
    EXPECT_FALSE(ResolveResourceDllName(access, "Layout", layout));
    // One lookup from the String calls plus two from the failed Layout calls makes 3.
    EXPECT_EQ(access.lookups, 3);  // no "*DefaultLayoutDLL:": every call looks
    EXPECT_EQ(layout, u"kept");
}

TEST_F(ResourceDllNameTest, ConcurrentFirstLookupsAgree)
{
    auto dxd = Compile(u"a.dxd", kWithLibraries);
    // Sized before any thread starts, and each thread writes only its own element, so the vector
    // needs no lock.
    std::vector<std::u16string> names(8);
    std::vector<std::thread> threads;
    // Odd numbers ask for String and even ones for Layout, four threads each, on a description
    // that has no name kept yet. The index is captured by value because the loop goes on changing
    // it.
    for (std::size_t t = 0; t < names.size(); ++t)
        threads.emplace_back([&, t] { GetResourceDllName(dxd.get(), t % 2 ? "String" : "Layout", names[t]); });
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < names.size(); ++t) EXPECT_EQ(names[t], t % 2 ? u"res.dll" : u"lay out.dll");
}

TEST_F(ResourceDllNameTest, SamplePrinterNamesItsLibraries)
{
    win::ScopedPrinter printer =
        testsupport::AddPrinter(u"Sample", testsupport::InstallSampleDriver());
    // The description comes back as a plain pointer that is not freed here, so the cache is
    // declared before the access object and outlives it.
    CDXDSingleton cache;
    CDeviceDescription_PlugIn* dxd = cache.GetDxd(printer.get());
    ASSERT_NE(dxd, nullptr);
    CDXDAccess access(dxd);
    std::u16string text, layout;
    EXPECT_TRUE(ResolveResourceDllName(access, "String", text));
    EXPECT_TRUE(ResolveResourceDllName(access, "Layout", layout));
    EXPECT_EQ(text, u"res.dll");
    EXPECT_EQ(layout, u"res.dll");
}

struct TrimCase {
    std::u16string in, out;
};

// Only the space character counts: tabs stay, inner spaces stay, and a text made of spaces alone
// becomes empty.
TEST(TrimSpacesTest, RemovesOuterSpacesOnly)
{
    const TrimCase cases[] = {{u"  a b  ", u"a b"}, {u"   ", u""}, {u"", u""}, {u"\ta\t", u"\ta\t"}, {u" x", u"x"}};
    for (const TrimCase& c : cases) {
        std::u16string text = c.in;
        TrimSpaces(text);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
