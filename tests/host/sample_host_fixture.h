// A fresh machine with the sample printer installed by the host program, and
// the host program run on it from a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_process.h"
#include "sample_install.h"
#include "support/machine_fixture.h"

namespace hosttest {

// A second printer, installed from a customized copy of the sample.
inline constexpr const char* kCustomPrinter = "Custom Printer";

// Which sheet of which printer a script drives (SamplePrinterHostTest::Sheet),
// over which devmode file (none: the user's settings, as the printing
// preferences open), with the further words of the command ("--geometry",
// "--png FOLDER", "--read-only").
struct SheetRun {
    std::string devmode;
    std::vector<std::string> extra;
    std::string kind = "document";
    std::string printer = kSamplePrinter;
};

class SamplePrinterHostTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        io_ = Root() + "/test-io";
        std::filesystem::create_directories(io_);
        ProcessResult r = InstallSamplePrinter(Root(), io_);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    ProcessResult Run(const std::vector<std::string>& args) { return RunHost(args, Root(), io_); }

    // The file `name` in the test's folder.
    std::string File(const std::string& name) const { return io_ + "/" + name; }

    // The command's words with "--devmode FILE", or as they are for "" (the
    // user's default devmode, the printing preferences).
    static std::vector<std::string> OnDevmode(std::vector<std::string> args, const std::string& devmode)
    {
        if (!devmode.empty()) args.insert(args.end(), {"--devmode", devmode});
        return args;
    }

    // Runs a command that must succeed and gives its output.
    std::string Output(const std::vector<std::string>& args)
    {
        ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        return r.out;
    }

    // The words of the sheet run through the script, which is kept in the
    // test's folder as "script.txt".
    std::vector<std::string> SheetArgs(const std::string& script, const SheetRun& run = {})
    {
        const std::string path = File("script.txt");
        WriteHostFile(path, script);
        std::vector<std::string> args = {"sheet", run.printer, run.kind, "--script", path};
        if (!run.devmode.empty()) args.insert(args.end(), {"--devmode", run.devmode});
        args.insert(args.end(), run.extra.begin(), run.extra.end());
        return args;
    }

    // The sheet run through the script (SheetArgs).
    ProcessResult Sheet(const std::string& script, const SheetRun& run = {}) { return Run(SheetArgs(script, run)); }

    // The sheet run as a command kept for the build's tests (KeptCommand) on
    // the kept machine `state`: the script and the devmode file are its
    // inputs.
    KeptCommand KeptSheet(const std::string& script, const SheetRun& run, const std::string& state)
    {
        KeptCommand command{.args = SheetArgs(script, run), .inputs = {File("script.txt")}, .state = state};
        if (!run.devmode.empty()) command.inputs.push_back(run.devmode);
        return command;
    }

    // The sample printer's document sheet run through the script over the
    // user's settings, listed with --geometry and pictured into `pictures`.
    ProcessResult PicturedSheet(const std::string& script, const std::string& pictures)
    {
        return Sheet(script, {.extra = {"--geometry", "--png", pictures}});
    }

    // The result of a command that changes nothing, run once for the build's
    // tests on the kept machine the test's machine is (KeptResultOf).
    ProcessResult KeptRun(const KeptCommand& command) { return KeptResultOf(command, Root(), io_); }

    // The machine the command leaves on the kept machine it starts from,
    // made once for the build's tests (KeptStateAfter); gives the command's
    // result and the state's name in `reached`.
    ProcessResult RunToKeptState(const std::string& name, const KeptCommand& command, std::string& reached)
    {
        return KeptStateAfter(name, command, Root(), io_, reached);
    }

    // Runs a command that must succeed as RunToKeptState does, from the kept
    // machine `state` (which the test's machine is) to the one the command
    // leaves, which `state` then names; gives its output.
    std::string KeptOutput(const std::vector<std::string>& args, std::string& state)
    {
        const ProcessResult r = RunToKeptState(args[0], {.args = args, .state = state}, state);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        return r.out;
    }

    // The value `values` shows for a feature of the devmode FILE, or
    // "(missing)".
    std::string DevmodeValue(const std::string& devmode, const std::string& feature)
    {
        const std::string values = Output({"values", kSamplePrinter, "--devmode", devmode});
        const std::size_t at = values.find("  " + feature + ": ");
        if (at == std::string::npos) return "(missing)";
        const std::size_t open = values.find("value \"", at);
        const std::size_t close = values.find('"', open + 7);
        return values.substr(open + 7, close - open - 7);
    }

    // The whole machine (the printer's data, the user's stores and default
    // devmode, the favorites) kept as it is now under `name`, and put back.
    void KeepMachineAs(const std::string& name) { KeepMachine(Root(), io_, File("machine-" + name)); }
    void PutMachineBackAs(const std::string& name) { PutMachineBack(Root(), io_, File("machine-" + name)); }

    std::string io_;
};

}  // namespace hosttest
