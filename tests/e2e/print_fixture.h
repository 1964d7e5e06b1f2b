// A fresh machine with the sample printer installed by the host program, on
// which the test prints as an application does, through the host's core
// driver in the test's own process; and the checks of what the spooler got.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/coredriver/printjob.h"
#include "host/settings_session.h"
#include "host/settings_store.h"
#include "sample_host_fixture.h"
#include "win/spooler.h"

namespace printtest {

using Settings = std::vector<std::pair<std::string, std::string>>;

using hosttest::kSamplePrinter;

inline std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The text from the first `from` (inclusive) up to the next `to`; empty when
// either is missing.
inline std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t start = text.find(from);
    if (start == std::string::npos) return {};
    const std::size_t end = text.find(to, start + from.size());
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

struct Job {
    host::coredriver::PrintResult result;
    std::string spool;
};

class PrintFixture : public hosttest::SamplePrinterHostTest {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string name = kSamplePrinter;
        const std::u16string wideName(name.begin(), name.end());
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(wideName.c_str(), printer_.out(), &access));
        letter_ = ReadHostFile(std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps");
        ASSERT_FALSE(letter_.empty());
    }

    void SetPrinterNumber(const char16_t* name, DWORD value)
    {
        ASSERT_EQ(SetPrinterDataW(printer_.get(), name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }

    // A request for the document with the application's devmode: the
    // printer's settings with these made through the settings model.
    host::coredriver::PrintRequest Request(const Settings& settings, const std::string& document,
                                           host::coredriver::SuppliedResources supplied =
                                               host::coredriver::SuppliedResources::AtEnd)
    {
        host::coredriver::PrintRequest request;
        request.printerName = kSamplePrinter;
        request.documentName = u"letter.ps";
        request.content.document = host::coredriver::ParseDscDocument(document);
        request.content.suppliedResources = supplied;
        host::SettingsSession session(kSamplePrinter, "");
        host::CommitSettings(session.Manager(), settings);
        request.devmode = session.Devmode();
        return request;
    }

    static Job Print(const host::coredriver::PrintRequest& request)
    {
        Job job;
        job.result = host::coredriver::PrintDocument(request);
        job.spool = ReadHostFile(job.result.spoolFile);
        return job;
    }

    // Runs the job's PostScript (from its first "%!PS" to the trailer's
    // escape, when there is one) after the printer's resident procedures;
    // the interpreter's output when it failed, else empty.
    std::string RunGhostscript(const std::string& spool)
    {
        if (std::system("gs --version > /dev/null 2>&1") != 0) return "no Ghostscript (scripts/setup.sh installs it)";
        const std::size_t start = spool.find("%!PS");
        if (start == std::string::npos) return "no PostScript in the job";
        const std::size_t end = spool.find("\x1B%-12345X", start);
        const std::string job = Root() + "/job.ps", log = Root() + "/gs.log";
        WriteHostFile(job, spool.substr(start, end == std::string::npos ? std::string::npos : end - start));
        const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " +
                                    std::string(KVPF_SOURCE_DIR) + "/samples/printer/gs/resident.ps " + job + " > " +
                                    log + " 2>&1";
        const int status = std::system(command.c_str());
        const std::string output = ReadHostFile(log);
        if (status != 0 || output.find("Error") != std::string::npos) return output.empty() ? "failed" : output;
        return {};
    }

    win::ScopedPrinter printer_;
    std::string letter_;
};

}  // namespace printtest
