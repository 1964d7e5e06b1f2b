// Texts and other resources of the resource libraries installed beside the
// device description. The libraries are loaded once per process (as data:
// no code runs) and kept until the process ends; a library that failed to
// load is remembered and not tried again.
#pragma once

#include <map>
#include <string>

#include "win/scoped.h"
#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;

class IResourceHandler {
public:
    virtual ~IResourceHandler() = default;
    // The first library of the comma-separated list that loads and, when id
    // is not 0, holds a resource of that id and type; else null.
    virtual HMODULE LoadResource(const std::u16string& libraryNames, DWORD id, LPCWSTR type) = 0;
    virtual void SetResourceDirectory(const std::u16string& directory) = 0;
    // The text of the id from the description's text libraries ("String").
    virtual bool LookupDxdString(CDeviceDescription_PlugIn* description, DWORD id, std::u16string& text) = 0;
    // The text of the id from the first library of the list that has it; the
    // out text is unchanged when none has.
    virtual bool LoadString(const std::u16string& libraryNames, DWORD id, std::u16string& text) = 0;
};

// The process-wide table of loaded resource libraries.
class CResourceAccess {
public:
    CResourceAccess() = default;
    CResourceAccess(const CResourceAccess&) = delete;
    CResourceAccess& operator=(const CResourceAccess&) = delete;
    // Frees every library loaded.
    virtual ~CResourceAccess();

    // The one instance, created on first use; destroyed at process exit.
    static CResourceAccess& Instance();

    // The module of the library in the folder (a folder ending with a
    // backslash is accepted), loaded on first use; null when it did not load.
    HMODULE Lookup(const std::u16string& directory, const std::u16string& name);

private:
    // The libraries are kept by their folder and name, not by name alone
    // under one directory of the process: printers of two models in one
    // process may each have a "res.dll" of their own. Each handler names its
    // own folder, so the table needs no directory of its own.
    // By the path loaded (folder, backslash and name); a null module records
    // a load that failed.
    std::map<std::u16string, win::ScopedModule> libraries_;
};

class CResourceHandler : public IResourceHandler {
public:
    // Libraries are looked up in the directory (the description's folder).
    explicit CResourceHandler(const std::u16string& directory);
    CResourceHandler(const CResourceHandler&) = delete;
    CResourceHandler& operator=(const CResourceHandler&) = delete;
    ~CResourceHandler() override = default;

    HMODULE LoadResource(const std::u16string& libraryNames, DWORD id, LPCWSTR type) override;
    void SetResourceDirectory(const std::u16string& directory) override;
    bool LookupDxdString(CDeviceDescription_PlugIn* description, DWORD id, std::u16string& text) override;
    bool LoadString(const std::u16string& libraryNames, DWORD id, std::u16string& text) override;

private:
    CResourceAccess* access_;
    std::u16string stringLibraryNames_;
    std::u16string directory_;
};

}  // namespace Kvpf
