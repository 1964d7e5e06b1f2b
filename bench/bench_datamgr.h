// The data manager a benchmark's UI code works through: over a started
// BenchPrinter's device-model manager, with the description's constraint
// handler.
#pragma once

#include <memory>
#include <stdexcept>

#include "bench_devmode.h"
#include "csthandler.h"
#include "datamgr.h"

namespace benchsupport {

class BenchDataMgr {
public:
    // The printer's manager must have started; throws when the description's
    // constraints cannot be read.
    explicit BenchDataMgr(BenchPrinter& printer)
        : handler_(Kvpf::CCstHandler::Create(printer.description.get(), &printer.manager))
    {
        if (!handler_) throw std::runtime_error("the description's constraints cannot be read");
        data_.SetDeviceModelMgr(&printer.manager);
        data_.SetCstHandler(handler_.get());
    }

    Kvpf::CDataMgr& Data() { return data_; }

private:
    std::unique_ptr<Kvpf::ICstHandler> handler_;
    Kvpf::CDataMgr data_;
};

}  // namespace benchsupport
