// Activation contexts made from a library's manifest resource.
#include "win/actctx.h"
#include "win/debugapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/modules.h"
#include "win/scoped.h"

namespace {

// The attributes use single quotes because the tests place this text inside a double-quoted string
// of a resource script, which a double quote would end.
constexpr char kAssemblyManifest[] =
    "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"
    "<assembly xmlns='urn:schemas-microsoft-com:asm.v1' manifestVersion='1.0'>"
    "<assemblyIdentity name='Test.Library' version='1.0.0.0' type='win32'/></assembly>";

// A resource library at C:\Drivers\<name>.dll compiled from the script.
class ActivationContextTest : public testsupport::MachineTest {
protected:
    HMODULE Library(const std::string& name, const std::string& script)
    {
        WriteResourceLibrary(Root() + "/drive_c/Drivers/" + name + ".rc", script);
        const std::u16string path = u"C:\\Drivers\\" + machine::FromUtf8(name) + u".dll";
        // The library is loaded as data, so none of its code runs. The fixture keeps the owning
        // handle and the caller gets a borrowed one that lasts until the test ends, or null when
        // loading failed.
        libraries_.emplace_back(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        return libraries_.back().get();
    }

    static ACTCTXW ForModule(HMODULE module, WORD id)
    {
        ACTCTXW context{};
        context.cbSize = sizeof context;
        // The two flags declare hModule and lpResourceName as filled in. lpSource stays null, so
        // the manifest can come only from the module.
        context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.hModule = module;
        // A numeric resource id travels in the pointer itself, as MAKEINTRESOURCE does it; there
        // is no string behind it.
        context.lpResourceName = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
        return context;
    }

    std::vector<win::ScopedModule> libraries_;
};

TEST_F(ActivationContextTest, ManifestResourceMakesACountedContext)
{
    // In the script, 2 is the resource id and 24 is the type number of RT_MANIFEST. The id must
    // match the one given to ForModule.
    const HMODULE module = Library("ui", std::string("2 24 { \"") + kAssemblyManifest + "\" }\n");
    ASSERT_NE(module, nullptr);
    const ACTCTXW request = ForModule(module, 2);
    const HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);

    // Each activation returns its own cookie, even for the same context, and the cookie says which
    // activation a later call wants to end.
    ULONG_PTR outer = 0, inner = 0;
    ASSERT_TRUE(ActivateActCtx(context, &outer));
    ASSERT_TRUE(ActivateActCtx(context, &inner));
    // Clearing the last error first proves that the refused call set the code and that it is no
    // leftover.
    SetLastError(0);
    // The refusal must leave both activations in place, which the two successful calls after it
    // show by ending them in the right order, inner before outer.
    EXPECT_FALSE(DeactivateActCtx(0, outer)) << "only the innermost activation may end";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_INVALID_DEACTIVATION));
    EXPECT_TRUE(DeactivateActCtx(0, inner));
    EXPECT_TRUE(DeactivateActCtx(0, outer));

    // One more reference keeps the context alive through one release.
    AddRefActCtx(context);
    // The count runs from 1 at creation to 2 with the added reference and back to 1 here, so the
    // context can still be activated. The second release brings it to 0, and the handle is then
    // refused.
    ReleaseActCtx(context);
    EXPECT_TRUE(ActivateActCtx(context, &outer));
    EXPECT_TRUE(DeactivateActCtx(0, outer));
    ReleaseActCtx(context);
    SetLastError(0);
    EXPECT_FALSE(ActivateActCtx(context, &outer)) << "a released context is gone";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ActivationContextTest, MissingOrBrokenManifestsFailAsTheSystemDoes)
{
    const HMODULE withManifest = Library("ui", std::string("2 24 { \"") + kAssemblyManifest + "\" }\n");
    const HMODULE stringsOnly = Library("strings", "STRINGTABLE { 1 \"text\" }\n");
    const HMODULE notAssembly = Library("broken", "2 24 { \"<other/>\" }\n");
    const HMODULE notXml = Library("garbage", "2 24 { \"<assembly\" }\n");
    // All four libraries must load, or a case below could fail because of a null module rather
    // than its manifest.
    ASSERT_TRUE(withManifest && stringsOnly && notAssembly && notXml);

    // The first two rows differ in what the lookup misses: the string library has no resource of
    // the manifest type at all, while the other has the type but only under id 2, so asking for id
    // 1 misses the name.
    const struct {
        const char* what;
        HMODULE module;
        WORD id;
        DWORD error;
    } cases[] = {
        {"a library without any manifest", stringsOnly, 2, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"another manifest id", withManifest, 1, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a root that is no assembly", notAssembly, 2, ERROR_SXS_CANT_GEN_ACTCTX},
        {"a manifest that is no XML", notXml, 2, ERROR_SXS_CANT_GEN_ACTCTX},
    };
    for (const auto& c : cases) {
        const ACTCTXW request = ForModule(c.module, c.id);
        SetLastError(0);
        EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }

    // Only the size is filled in. With no flags and a null lpSource, the request names no place to
    // read a manifest from.
    ACTCTXW empty{};
    empty.cbSize = sizeof empty;
    SetLastError(0);
    EXPECT_EQ(CreateActCtxW(&empty), INVALID_HANDLE_VALUE) << "neither a module nor a source";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateActCtxW(nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(ActivationContextTest, SourcePathLoadsTheLibraryForTheCall)
{
    // This manifest has id 1, not 2 as in the other tests, because the request below names no
    // resource and id 1 is then the one looked up.
    ASSERT_NE(Library("ui", std::string("1 24 { \"") + kAssemblyManifest + "\" }\n"), nullptr);
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.lpSource = u"C:\\Drivers\\ui.dll";
    const HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "id 1 without a resource name";
    ReleaseActCtx(context);

    // The same request is used again with only the path changed. Just a nonzero error is demanded,
    // so the test does not fix which code a missing file gives.
    request.lpSource = u"C:\\Drivers\\missing.dll";
    EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(0));
}

TEST(DebugOutputTest, StringsAreKeptInOrder)
{
    // The list is emptied before and after, so strings from elsewhere cannot disturb the
    // comparison and none of these are left behind.
    machine::ClearDebugStrings();
    OutputDebugStringW(u"UI Process attach.\n");
    // A null string must be accepted and leave no entry, so three calls give two strings.
    OutputDebugStringW(nullptr);
    OutputDebugStringW(u"second");
    EXPECT_EQ(machine::DebugStrings(), (std::vector<std::u16string>{u"UI Process attach.\n", u"second"}));
    machine::ClearDebugStrings();
    EXPECT_TRUE(machine::DebugStrings().empty());
}

}  // namespace
