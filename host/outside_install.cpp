// outside-install: puts a stand-in of a component the driver talks to but
// does not contain (samples/outside/) on the machine, as that component's own
// installer would, or takes it away again. One row per component.
#include <filesystem>
#include <string>

#include "host/build_folders.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/spooler_queries.h"
#include "host/utf8_text.h"
#include "accountprompt.h"
#include "machine/machine.h"
#include "win/registry.h"
#include "win/scoped.h"

namespace host {

namespace {

// The stand-in's file as the build made it; HostError when it is missing.
std::string BuiltStandIn(const std::string& file)
{
    const char* buildSamples = BuildSamplesFolder();
    const std::string path = std::string(buildSamples) + "/outside/" + file;
    std::error_code ec;
    if (*buildSamples == 0 || !std::filesystem::is_regular_file(path, ec))
        throw HostError("the stand-in " + file + " has not been built (looked for " + ShownPath(path) + ")");
    return path;
}

// The host folder of a machine folder, created when missing.
std::string MadeHostFolder(const std::u16string& folder)
{
    const std::string hostFolder = machine::HostPath(folder);
    std::error_code ec;
    std::filesystem::create_directories(hostFolder, ec);
    if (ec) throw HostError("cannot create " + ShownPath(hostFolder) + ": " + ec.message());
    return hostFolder;
}

// The version folder of the machine's driver folder, where a driver's own
// helper libraries lie beside its plug-ins.
std::string DriverVersionFolder() { return MadeHostFolder(DriverDirectory() + u"\\3"); }

void CopyInto(const std::string& from, const std::string& to)
{
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) throw HostError("cannot copy " + ShownPath(from) + " to " + ShownPath(to) + ": " + ec.message());
}

// The fax helper library, named "kvfax.dll" by the sample's description and
// installed with the driver; the variant "bare" lacks every entry point but
// "SetHelpFax" and "uiPhonebook". Its answers follow the machine settings
// fax_result, fax_text, fax_help and fax_cover.
void InstallFax(const std::string& variant, std::ostream& out)
{
    std::string file;
    if (variant.empty() || variant == "full")
        file = "kvfax.so";
    else if (variant == "bare")
        file = "kvfax_bare.so";
    else
        throw UsageError("unknown variant " + ShownText(variant) + " of fax (full or bare)");
    const std::string target = DriverVersionFolder() + "/kvfax.so";
    CopyInto(BuiltStandIn(file), target);
    out << "Installed the fax helper library (" << (variant.empty() ? "full" : variant) << ") as "
        << machine::ToUtf8(machine::WindowsPath(target)) << ".\n";
}

void RemoveFax(std::ostream& out)
{
    const std::string target = DriverVersionFolder() + "/kvfax.so";
    std::error_code ec;
    if (!std::filesystem::remove(target, ec) || ec)
        throw HostError("the fax helper library is not installed (" + ShownPath(target) + ")");
    out << "Removed the fax helper library " << machine::ToUtf8(machine::WindowsPath(target)) << ".\n";
}

// The document-monitor client: its tool file and client library under
// "C:\Program Files\Pellwood\DocMon", and the key that names them. The
// variants "old" (without QdmSetQdmDataEx) and "broken" (a required entry
// point missing) install another build of the library under the same name.
constexpr char16_t kDocMonKey[] = u"SOFTWARE\\Quorra\\Pellwood\\Client\\DocMon";
constexpr char16_t kDocMonFolder[] = u"C:\\Program Files\\Pellwood\\DocMon";

void SetRegistryText(HKEY key, const char16_t* name, const std::u16string& text)
{
    const LONG error = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    if (error != ERROR_SUCCESS) throw HostError("cannot write a registry value: error " + std::to_string(error));
}

void InstallDocMon(const std::string& variant, std::ostream& out)
{
    std::string file;
    if (variant.empty() || variant == "full")
        file = "qdmapi.so";
    else if (variant == "old" || variant == "broken")
        file = "qdmapi_" + variant + ".so";
    else
        throw UsageError("unknown variant " + ShownText(variant) + " of docmon (full, old or broken)");
    const std::u16string folder = kDocMonFolder;
    const std::string hostFolder = MadeHostFolder(folder);
    CopyInto(BuiltStandIn(file), hostFolder + "/QdmApi.so");
    CopyInto(BuiltStandIn(file), hostFolder + "/DocMon.exe");
    HKEY created = nullptr;
    const LONG error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDocMonKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                                       nullptr, &created, nullptr);
    if (error != ERROR_SUCCESS) throw HostError("cannot create the document monitor's key: error " + std::to_string(error));
    win::ScopedKey key(created);
    SetRegistryText(key.get(), nullptr, folder + u"\\DocMon.exe");
    SetRegistryText(key.get(), u"QdmApi", folder + u"\\QdmApi.dll");
    out << "Installed the document-monitor client (" << (variant.empty() ? "full" : variant) << ") in "
        << machine::ToUtf8(folder) << ".\n";
}

void RemoveDocMon(std::ostream& out)
{
    const LONG error = RegDeleteTreeW(HKEY_LOCAL_MACHINE, kDocMonKey);
    std::error_code ec;
    std::filesystem::remove_all(machine::HostPath(kDocMonFolder), ec);
    if (error != ERROR_SUCCESS) throw HostError("the document-monitor client is not installed");
    out << "Removed the document-monitor client.\n";
}

// The account-prompt component: its library under
// "C:\Program Files\Pellwood\AccountPrompt" and its class registered in
// process with that path. Its answers follow the machine settings
// accountprompt_answers, accountprompt_prompt, accountprompt_rules and
// accountprompt_delay_ms.
constexpr char16_t kAccountPromptFolder[] = u"C:\\Program Files\\Pellwood\\AccountPrompt";

std::u16string AccountPromptClassKey()
{
    WCHAR clsid[40] = {};
    if (StringFromGUID2(Kvpf::CLSID_AccountPrompt, clsid, 40) == 0) throw HostError("cannot write the class id");
    return u"CLSID\\" + std::u16string(clsid);
}

void InstallAccountPrompt(const std::string&, std::ostream& out)
{
    const std::u16string folder = kAccountPromptFolder;
    const std::string hostFolder = MadeHostFolder(folder);
    CopyInto(BuiltStandIn("kvaccountprompt.so"), hostFolder + "/AccountPrompt.so");
    HKEY created = nullptr;
    const LONG error = RegCreateKeyExW(HKEY_CLASSES_ROOT, (AccountPromptClassKey() + u"\\InprocServer32").c_str(), 0,
                                       nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr);
    if (error != ERROR_SUCCESS)
        throw HostError("cannot register the account-prompt component: error " + std::to_string(error));
    win::ScopedKey key(created);
    SetRegistryText(key.get(), nullptr, folder + u"\\AccountPrompt.dll");
    SetRegistryText(key.get(), u"ThreadingModel", u"Apartment");
    out << "Installed the account-prompt component in " << machine::ToUtf8(folder) << ".\n";
}

void RemoveAccountPrompt(std::ostream& out)
{
    const LONG error = RegDeleteTreeW(HKEY_CLASSES_ROOT, AccountPromptClassKey().c_str());
    std::error_code ec;
    std::filesystem::remove_all(machine::HostPath(kAccountPromptFolder), ec);
    if (error != ERROR_SUCCESS) throw HostError("the account-prompt component is not installed");
    out << "Removed the account-prompt component.\n";
}

// The security-marking product: its driver-interface library under
// "C:\Program Files\Brenmark\Glimsure", the key that names it, and the
// registration of the drivers it serves: the value "TYPE_1" of the key's
// "PRINTERS" lists every installed driver's name in double quotes. The
// variant "bare" installs the library without its dialog and conflict check;
// "unregistered" lists no installed driver. Its answers follow the machine
// settings glb_ids, glb_dialog, glb_enabled, glb_conflict, glb_settings,
// glb_outputs and glb_handle.
constexpr char16_t kGlbKey[] = u"SOFTWARE\\Brenmark\\Glimsure Basic";
constexpr char16_t kGlbFolder[] = u"C:\\Program Files\\Brenmark\\Glimsure";

HKEY CreateGlbKey(const std::u16string& path)
{
    HKEY created = nullptr;
    const LONG error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                       KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &created, nullptr);
    if (error != ERROR_SUCCESS)
        throw HostError("cannot create the security-marking product's key: error " + std::to_string(error));
    return created;
}

void InstallGlb(const std::string& variant, std::ostream& out)
{
    std::string file = "glbdrvif.so";
    if (variant == "bare")
        file = "glbdrvif_bare.so";
    else if (!variant.empty() && variant != "full" && variant != "unregistered")
        throw UsageError("unknown variant " + ShownText(variant) + " of security-marking (full, bare or unregistered)");
    const std::u16string folder = kGlbFolder;
    const std::string hostFolder = MadeHostFolder(folder);
    // The library file the key names, and the shared object the loader
    // takes for it.
    CopyInto(BuiltStandIn(file), hostFolder + "/GlbDrvIf.so");
    CopyInto(BuiltStandIn(file), hostFolder + "/GlbDrvIf.dll");

    std::u16string drivers;
    std::string listed;
    if (variant != "unregistered")
        for (const DriverRecord& d : ListDrivers()) {
            if (!drivers.empty()) drivers.append(u",");
            drivers.append(u"\"").append(d.name).append(u"\"");
            if (!listed.empty()) listed.append(", ");
            listed.append(machine::ToUtf8(d.name));
        }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kGlbKey);
    win::ScopedKey key(CreateGlbKey(kGlbKey));
    SetRegistryText(key.get(), u"DRVIFInstallPath", folder + u"\\GlbDrvIf.dll");
    win::ScopedKey printers(CreateGlbKey(std::u16string(kGlbKey) + u"\\PRINTERS"));
    SetRegistryText(printers.get(), u"TYPE_1", drivers);
    out << "Installed the security-marking product (" << (variant.empty() ? "full" : variant) << ") in "
        << machine::ToUtf8(folder) << "; registered drivers: " << (listed.empty() ? "none" : listed) << ".\n";
}

void RemoveGlb(std::ostream& out)
{
    const LONG error = RegDeleteTreeW(HKEY_LOCAL_MACHINE, kGlbKey);
    std::error_code ec;
    std::filesystem::remove_all(machine::HostPath(kGlbFolder), ec);
    if (error != ERROR_SUCCESS) throw HostError("the security-marking product is not installed");
    out << "Removed the security-marking product.\n";
}

struct OutsideComponent {
    const char* name;
    const char* variants;  // the words VARIANT may be, "" when it has none
    const char* summary;
    void (*install)(const std::string& variant, std::ostream& out);
    void (*remove)(std::ostream& out);
};

constexpr OutsideComponent kComponents[] = {
    {"fax", "full|bare", "the fax helper library beside the plug-ins", InstallFax, RemoveFax},
    {"docmon", "full|old|broken", "the document-monitor client library and its tool", InstallDocMon, RemoveDocMon},
    {"accountprompt", "", "the account-prompt component of the accounting tool", InstallAccountPrompt,
     RemoveAccountPrompt},
    {"security-marking", "full|bare|unregistered", "the security-marking product's library and its registration",
     InstallGlb, RemoveGlb},
};

std::string ComponentNames()
{
    std::string names;
    for (const OutsideComponent& c : kComponents) names += std::string(names.empty() ? "" : ", ") + c.name;
    return names;
}

const OutsideComponent& FindComponent(const std::string& name)
{
    for (const OutsideComponent& c : kComponents)
        if (name == c.name) return c;
    throw UsageError("unknown component " + ShownText(name) + " (known: " + ComponentNames() + ")");
}

}  // namespace

void CheckOutsideInstallWords(const Arguments& args)
{
    if (args.remove && args.size() != 1) throw UsageError("--remove takes the component's NAME alone");
    const OutsideComponent& component = FindComponent(args[0]);
    if (args.size() < 2 || args[1].empty()) return;
    const std::string& variant = args[1];
    const std::string variants = component.variants;
    if (variants.empty()) throw UsageError(std::string(component.name) + " has no variants");
    // "full|old|broken" is said "full, old or broken".
    std::string said;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = variants.find('|', start);
        const std::string word = variants.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (word == variant) return;
        said += (start == 0 ? "" : bar == std::string::npos ? " or " : ", ") + word;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    throw UsageError("unknown variant " + ShownText(variant) + " of " + component.name + " (" + said + ")");
}

int RunOutsideInstall(const Arguments& args, std::ostream& out)
{
    const OutsideComponent& component = FindComponent(args[0]);
    if (args.remove) {
        component.remove(out);
        return kExitOk;
    }
    component.install(args.size() > 1 ? args[1] : "", out);
    return kExitOk;
}

}  // namespace host
