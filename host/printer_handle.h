// A spooler printer handle that closes itself.
#pragma once

#include <string>

#include "win/spooler.h"

namespace host {

class PrinterHandle {
public:
    PrinterHandle() = default;
    explicit PrinterHandle(HANDLE h) : handle_(h) {}
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    ~PrinterHandle()
    {
        if (handle_) ClosePrinter(handle_);
    }
    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

// Opens the printer with the access asked for. Raises HostError with a
// message naming the printer when it does not exist or cannot be opened.
HANDLE OpenPrinterOrThrow(const std::string& printerName, ACCESS_MASK access);

}  // namespace host
