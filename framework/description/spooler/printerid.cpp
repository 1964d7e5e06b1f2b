#include "spooler/printerid.h"

#include "spooler/driverinfo.h"
#include "spooler/printerdata.h"
#include "win/sysinfo.h"

namespace Kvpf {

namespace {

// A string the RPC runtime allocated, freed when it goes out of scope.
class RpcString {
public:
    RpcString() = default;
    RpcString(const RpcString&) = delete;
    RpcString& operator=(const RpcString&) = delete;
    ~RpcString()
    {
        if (text_ != nullptr) RpcStringFreeW(&text_);
    }
    RPC_WSTR* Out() { return &text_; }
    std::u16string Text() const
    {
        return text_ == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(text_));
    }

private:
    RPC_WSTR text_ = nullptr;
};

}  // namespace

bool WritePrinterId(HANDLE hPrinter, const std::u16string& id)
{
    return SetPrinterDataString(hPrinter, std::u16string(), u"PRNID", id);
}

bool EnsurePrinterId(HANDLE hPrinter, std::u16string* id)
{
    std::u16string stored;
    if (GetPrinterDataString(hPrinter, std::u16string(), u"PRNID", stored)) {
        if (id != nullptr) *id = stored;
        return true;
    }
    UUID uuid{};
    if (UuidCreate(&uuid) != RPC_S_OK) return false;
    RpcString text;
    if (UuidToStringW(&uuid, text.Out()) != RPC_S_OK) return false;
    const std::u16string made = GetDriverName(hPrinter) + u":" + text.Text();
    if (!WritePrinterId(hPrinter, made)) return false;
    if (id != nullptr) *id = made;
    return true;
}

}  // namespace Kvpf
