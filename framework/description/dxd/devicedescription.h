// The device description as both plug-ins read it: a read-only tree of
// key/value nodes queried by key, by key and value, by position and as lists
// of child values. This base class declares the queries and implements the
// ones that need no node table; CDeviceDescription_PlugIn_bin answers the
// node queries from the compiled image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "routines/keywordmap.h"
#include "support/criticalsection2.h"
#include "win/types.h"

namespace Kvpf {

// Names one description node by its index into the node table; index 0 names
// no node. A null handle pointer given as a parent stands for the top level.
struct DxdNodeHandle {
    std::uint64_t index = 0;
    std::uint64_t reserved = 0;  // always zero
};

// A child line of a node: its key and its handle.
struct DxdChild {
    const char* key = nullptr;
    DxdNodeHandle node;
};

// Kinds of the resource libraries that a description names.
enum class ResourceDllKind { String = 0, Layout = 1 };

class CDeviceDescription_PlugIn {
public:
    CDeviceDescription_PlugIn() = default;
    CDeviceDescription_PlugIn(const CDeviceDescription_PlugIn&) = delete;
    CDeviceDescription_PlugIn& operator=(const CDeviceDescription_PlugIn&) = delete;
    virtual ~CDeviceDescription_PlugIn();

    // Appends a handle for every child of the parent whose key equals the key,
    // in node order. Returns 0.
    virtual HRESULT FindNode(const DxdNodeHandle* parent, const char* key, std::vector<DxdNodeHandle>& nodes);
    // Appends every child of the parent with its key, in node order. The
    // key texts stay valid as long as the description. Returns 0.
    virtual HRESULT ListChildren(const DxdNodeHandle* parent, std::vector<DxdChild>& children);
    // Appends copies of the values of the children whose key equals the key
    // (or begins with it when prefix is set). Returns 0.
    virtual HRESULT CollectValues(const DxdNodeHandle* parent, std::vector<std::string>& values, const char* key,
                                  bool prefix) = 0;
    // A cached, null-terminated array of the value texts of the matching
    // children and their count; never a null array. E_FAIL for a null key.
    virtual HRESULT EnumChildValues(const DxdNodeHandle* parent, const char* const** values, DWORD* count,
                                    const char* key, bool prefix) = 0;
    // Null handle: 1 (the top-level group); index 0: 0; else the node's first
    // child index (0 when it has none).
    virtual std::uint64_t GetFirstChildIndex(const DxdNodeHandle* node) const;
    // The child whose key and value both equal the texts. Key "*Feature:"
    // looks in the feature index (the parent is ignored): E_FAIL when the
    // feature is missing. Otherwise E_INVALIDARG when nothing matches.
    virtual HRESULT FindChild(const DxdNodeHandle* parent, DxdNodeHandle* node, const char* key,
                              const char* value) = 0;
    // The n-th (from 0) child with the key: S_OK; none: E_INVALIDARG.
    virtual HRESULT FindChildByKey(const DxdNodeHandle* parent, DxdNodeHandle* node, const char* key,
                                   DWORD n) = 0;
    virtual const char* GetValueByIndex(std::uint64_t index) const;
    virtual const char* GetValueText(const DxdNodeHandle* node) const;
    // The node's value and its length plus one; a null handle leaves both
    // outputs untouched.
    virtual HRESULT GetNodeValue(const DxdNodeHandle* node, const char** text, DWORD* size) = 0;
    // FindChildByKey, then GetNodeValue of the node found.
    virtual HRESULT GetChildValue(const DxdNodeHandle* parent, const char** text, DWORD* size, const char* key,
                                  DWORD n) = 0;
    // Splits a value such as 'BYTE(16)' into 'BYTE', '16'. False only for a
    // null text.
    virtual bool SplitValueList(const char* text, std::vector<std::string>& parts) const;
    virtual void SetSourceHash(std::int32_t hash);
    virtual std::int32_t GetSourceHash() const;
    // The directory becomes the path up to and including its last backslash;
    // a path without backslash leaves it unchanged.
    virtual void SetDirectoryFromPath(const std::u16string& path);
    virtual std::u16string GetDirectory() const;

    // The resource-library file names found in this description, kept once
    // found (see ResolveResourceDllName). Guarded: any thread may ask.
    bool GetKnownResourceDllName(ResourceDllKind kind, std::u16string& name);
    void SetKnownResourceDllName(ResourceDllKind kind, const std::u16string& name);

    // The description's keyword map of the core whose map applies to the
    // kind (KeywordMapCore: the Unidrv core's or the PostScript core's): read
    // on the first question, then kept for the description's life. Guarded:
    // any thread may ask.
    const CKeywordMap& KeywordMap(CoreKind kind);

private:
    std::u16string directory_;
    std::int32_t sourceHash_ = 0;
    CCriticalSection2 namesLock_;
    std::u16string resourceDllNames_[2];
    CCriticalSection2 keywordMapsLock_;
    std::unique_ptr<const CKeywordMap> keywordMaps_[2];
};

}  // namespace Kvpf
