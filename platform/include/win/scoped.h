// Scoped holders for the handles and blocks of the Windows API subset: each
// owns one handle, closes it exactly once with the call that belongs to it,
// and cannot be copied, so a function that returns early on an error cannot
// leak. Code above the platform closes handles only through these holders.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/com.h"
#include "win/filemapping.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/handleapi.h"
#include "win/memory.h"
#include "win/modules.h"
#include "win/oleauto.h"
#include "win/registry.h"
#include "win/spooler.h"
#include "win/sysinfo.h"
#include "win/types.h"

namespace win {

// One owned handle of type T that is "empty" when it equals Invalid and is
// released with Close. Moves hand the handle over; copies are deleted.
template <typename T, auto Close, auto Invalid>
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(T handle) : handle_(handle) {}
    ~ScopedHandle() { reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const { return handle_; }
    bool valid() const { return handle_ != InvalidValue(); }
    explicit operator bool() const { return valid(); }

    // For the calls that return a handle through an out pointer; whatever was
    // held is released first.
    T* out()
    {
        reset();
        return &handle_;
    }
    // Gives the handle up without closing it.
    T release() { return std::exchange(handle_, InvalidValue()); }
    void reset(T handle = InvalidValue())
    {
        if (valid()) Close(handle_);
        handle_ = handle;
    }

private:
    static T InvalidValue() { return Invalid(); }
    T handle_ = InvalidValue();
};

namespace detail {
inline HANDLE NullHandle() { return nullptr; }
inline HANDLE InvalidFileHandle() { return INVALID_HANDLE_VALUE; }
inline HKEY NullKey() { return nullptr; }
inline HMODULE NullModule() { return nullptr; }
inline void CloseFile(HANDLE h) { CloseHandle(h); }
inline void CloseFind(HANDLE h) { FindClose(h); }
inline void ClosePrinterHandle(HANDLE h) { ClosePrinter(h); }
inline void ClosePrinterChange(HANDLE h) { FindClosePrinterChangeNotification(h); }
inline void CloseKey(HKEY k) { RegCloseKey(k); }
inline void FreeModule(HMODULE m) { FreeLibrary(m); }
inline void FreeGlobal(HGLOBAL g) { GlobalFree(g); }
inline void FreeLocal(HLOCAL l) { LocalFree(l); }
inline BSTR NullBstr() { return nullptr; }
inline void FreeBstr(BSTR b) { SysFreeString(b); }
inline LPVOID NullBlock() { return nullptr; }
inline void FreeTaskMem(LPVOID p) { CoTaskMemFree(p); }
inline void UnmapView(LPVOID p) { UnmapViewOfFile(p); }
inline HDC NullDc() { return nullptr; }
inline void DeleteDc(HDC dc) { DeleteDC(dc); }
inline HGDIOBJ NullGdiObject() { return nullptr; }
inline void DeleteGdiObject(HGDIOBJ object) { DeleteObject(object); }
}  // namespace detail

// A file, event, thread or mutex handle: invalid is INVALID_HANDLE_VALUE, as
// CreateFileW reports failure. ScopedKernelHandle is for the calls that report
// failure with NULL (CreateEventW, CreateThread, CreateMutexW).
using ScopedFile = ScopedHandle<HANDLE, detail::CloseFile, detail::InvalidFileHandle>;
using ScopedKernelHandle = ScopedHandle<HANDLE, detail::CloseFile, detail::NullHandle>;
// A directory search of FindFirstFileW.
using ScopedFind = ScopedHandle<HANDLE, detail::CloseFind, detail::InvalidFileHandle>;
// A printer handle of OpenPrinterW or AddPrinterW.
using ScopedPrinter = ScopedHandle<HANDLE, detail::ClosePrinterHandle, detail::NullHandle>;
// A printer change notification (FindFirstPrinterChangeNotification).
using ScopedPrinterChange = ScopedHandle<HANDLE, detail::ClosePrinterChange, detail::InvalidFileHandle>;
// A registry key of RegOpenKeyExW or RegCreateKeyExW. The predefined roots
// are never wrapped.
using ScopedKey = ScopedHandle<HKEY, detail::CloseKey, detail::NullKey>;
// A library of LoadLibraryW or LoadLibraryExW.
using ScopedModule = ScopedHandle<HMODULE, detail::FreeModule, detail::NullModule>;
// A block of GlobalAlloc.
using ScopedGlobal = ScopedHandle<HGLOBAL, detail::FreeGlobal, detail::NullHandle>;
// A block of LocalAlloc, or one that a call allocated with it for the caller
// (FormatMessageW's buffer, CommandLineToArgvW's array).
using ScopedLocal = ScopedHandle<HLOCAL, detail::FreeLocal, detail::NullHandle>;

// A string of SysAllocString, or one that a call returned for the caller.
using ScopedBstr = ScopedHandle<BSTR, detail::FreeBstr, detail::NullBstr>;
// A block of CoTaskMemAlloc, or one that a call allocated with it.
using ScopedTaskMem = ScopedHandle<LPVOID, detail::FreeTaskMem, detail::NullBlock>;
// A view of MapViewOfFile, unmapped at the end. A section handle of
// CreateFileMappingW is a ScopedKernelHandle.
using ScopedView = ScopedHandle<LPVOID, detail::UnmapView, detail::NullBlock>;

// A drawing context of CreateCompatibleDC or CreateDCW, deleted at the end.
using ScopedDc = ScopedHandle<HDC, detail::DeleteDc, detail::NullDc>;
// A pen, brush, font, bitmap or region, deleted at the end: it must no longer
// be selected into a context by then.
using ScopedGdiObject = ScopedHandle<HGDIOBJ, detail::DeleteGdiObject, detail::NullGdiObject>;

// One reference to a COM object, released at the end.
template <typename T>
class ScopedInterface {
public:
    ScopedInterface() = default;
    explicit ScopedInterface(T* object) : object_(object) {}
    ~ScopedInterface() { reset(); }
    ScopedInterface(const ScopedInterface&) = delete;
    ScopedInterface& operator=(const ScopedInterface&) = delete;
    ScopedInterface(ScopedInterface&& other) noexcept : object_(other.release()) {}
    ScopedInterface& operator=(ScopedInterface&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For the calls that return a reference through an out pointer.
    T** out()
    {
        reset();
        return &object_;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    T* release() { return std::exchange(object_, nullptr); }
    void reset(T* object = nullptr)
    {
        if (object_) object_->Release();
        object_ = object;
    }

private:
    T* object_ = nullptr;
};

// A VARIANT cleared at the end.
class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&value_); }
    ~ScopedVariant() { VariantClear(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    VARIANT* get() { return &value_; }
    const VARIANT& operator*() const { return value_; }
    const VARIANT* operator->() const { return &value_; }

private:
    VARIANT value_;
};

// A string of UuidToStringW, freed with RpcStringFreeW.
class ScopedRpcString {
public:
    ScopedRpcString() = default;
    ~ScopedRpcString()
    {
        if (text_ != nullptr) RpcStringFreeW(&text_);
    }
    ScopedRpcString(const ScopedRpcString&) = delete;
    ScopedRpcString& operator=(const ScopedRpcString&) = delete;
    RPC_WSTR* out() { return &text_; }
    RPC_WSTR get() const { return text_; }

private:
    RPC_WSTR text_ = nullptr;
};

// A file that exists only for the holder's lifetime (for example one made by
// GetTempFileNameW): deleted when the holder goes, unless released.
class ScopedTempFile {
public:
    ScopedTempFile() = default;
    explicit ScopedTempFile(std::u16string path) : path_(std::move(path)) {}
    ~ScopedTempFile()
    {
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    ScopedTempFile(const ScopedTempFile&) = delete;
    ScopedTempFile& operator=(const ScopedTempFile&) = delete;
    const std::u16string& path() const { return path_; }
    // Keeps the file: the caller has taken it over.
    std::u16string release() { return std::exchange(path_, std::u16string()); }

private:
    std::u16string path_;
};


// The device context of a window (GetDC), given back with ReleaseDC.
class ScopedWindowDc {
public:
    explicit ScopedWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedWindowDc()
    {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    ScopedWindowDc(const ScopedWindowDc&) = delete;
    ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A logical palette made from a colour table (blue, green, red, reserved:
// a DIB's RGBQUADs), selected into a context (not as background) and
// realised there while the holder lives; at the end the context's previous
// palette is selected back and the palette deleted. ok() is false when the
// palette could not be made or selected; the context is then unchanged.
class ScopedRealizedPalette {
public:
    ScopedRealizedPalette(HDC dc, const RGBQUAD* table, std::size_t count) : dc_(dc)
    {
        if (dc == nullptr || table == nullptr || count == 0 || count > 0xFFFF) return;
        std::vector<BYTE> block(sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY));
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = static_cast<WORD>(count);
        for (std::size_t i = 0; i < count; ++i)
            logical->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
        palette_ = CreatePalette(logical);
        if (palette_ == nullptr) return;
        previous_ = SelectPalette(dc, palette_, FALSE);
        if (previous_ == nullptr) return;
        RealizePalette(dc);
    }
    ~ScopedRealizedPalette()
    {
        if (previous_ != nullptr) SelectPalette(dc_, previous_, FALSE);
        if (palette_ != nullptr) DeleteObject(palette_);
    }
    ScopedRealizedPalette(const ScopedRealizedPalette&) = delete;
    ScopedRealizedPalette& operator=(const ScopedRealizedPalette&) = delete;
    bool ok() const { return previous_ != nullptr; }

private:
    HDC dc_;
    HPALETTE palette_ = nullptr;
    HPALETTE previous_ = nullptr;
};

}  // namespace win
