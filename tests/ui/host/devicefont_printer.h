// A printer driver for the tests' printer whose contexts draw nowhere and
// enumerate the given device fonts, as the core driver's contexts enumerate
// the fonts of the printer's data file. Registered for a driver name while
// the object lives.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/gdi.h"

namespace uitest {

class DeviceFontPrinter {
public:
    DeviceFontPrinter(std::u16string driverName, std::vector<machine::PrinterDeviceFont> fonts)
        : driverName_(std::move(driverName))
    {
        machine::RegisterPrinterDriver(driverName_, std::make_shared<Driver>(std::move(fonts)));
    }
    ~DeviceFontPrinter() { machine::RegisterPrinterDriver(driverName_, nullptr); }
    DeviceFontPrinter(const DeviceFontPrinter&) = delete;
    DeviceFontPrinter& operator=(const DeviceFontPrinter&) = delete;

private:
    class Device : public machine::PrinterDevice {
    public:
        explicit Device(std::vector<machine::PrinterDeviceFont> fonts) : fonts_(std::move(fonts)) {}
        machine::PrinterSurface Surface() const override { return {}; }
        bool StartDoc(const std::u16string&, DWORD) override { return false; }
        bool StartPage() override { return false; }
        bool SendPage() override { return false; }
        bool EndDoc(bool) override { return true; }
        std::vector<machine::PrinterDeviceFont> DeviceFonts() const override { return fonts_; }

    private:
        std::vector<machine::PrinterDeviceFont> fonts_;
    };
    class Driver : public machine::PrinterDriver {
    public:
        explicit Driver(std::vector<machine::PrinterDeviceFont> fonts) : fonts_(std::move(fonts)) {}
        std::unique_ptr<machine::PrinterDevice> Open(HANDLE, const std::u16string&, const DEVMODEW*) override
        {
            return std::make_unique<Device>(fonts_);
        }

    private:
        std::vector<machine::PrinterDeviceFont> fonts_;
    };

    std::u16string driverName_;
};

}  // namespace uitest
