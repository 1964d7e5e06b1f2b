// The rendering functions over the sample printer: a rendering system that
// hands out the sample's printer, devmode, job settings and a settings
// accessor over its description and the PostScript core, and records every
// byte the functions write and which road it took (straight to the spooler
// or through the core driver).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devicemodelmgrps.h"
#include "documentinfo.h"
#include "framework/model/sample_printer_fixture.h"
#include "pluginrenderingsystem.h"
#include "renderingfunction.h"

namespace Kvpf::rendertest {

// Pointers handed out by the getters are borrowed from the test, which must fill them in before a
// rendering function runs and keep their targets alive. A member left null makes its getter answer
// E_FAIL, so a test can take one away to drive a failure path.
class RecordingSystem : public IKvpsRenderingSystem {
public:
    // One entry stands for one write call. Neighbouring writes are not merged, and the defaulted
    // comparison lets a test check the whole list, including where one write ends and the next
    // begins.
    struct Write {
        bool spool;
        std::string bytes;
        bool operator==(const Write&) const = default;
    };

    HANDLE printer = nullptr;
    DEVMODEW* devmode = nullptr;
    JobSettings* job = nullptr;
    CDeviceModelMgrPS* accessor = nullptr;
    // GetDevObj hands out the address of this member, which is never null, so that getter fails
    // only when the out pointer itself is null.
    DEVOBJ devobj{};
    // What WriteSpool answers; a failure writes nothing.
    HRESULT spoolAnswer = S_OK;
    std::vector<Write> writes;

    HRESULT GetDevObj(PDEVOBJ* out) override { return Hand(out, &devobj); }
    HRESULT GetSettingsAccessor(CDeviceModelMgrPS** out) override { return Hand(out, accessor); }
    HRESULT GetPrinterHandle(HANDLE* out) override { return Hand(out, printer); }
    HRESULT GetPublicDevmode(DEVMODEW** out) override { return Hand(out, devmode); }
    HRESULT GetJobSettings(JobSettings** out) override { return Hand(out, job); }
    // This records the same way as WriteThroughDriver, with spool false, so the list cannot tell
    // those two calls apart.
    HRESULT WriteDriverOutput(const void* data, DWORD length) override { return Record(false, data, length); }
    HRESULT WriteSpool(const void* data, DWORD length) override
    {
        // The check comes before the recording, so a refused write leaves no entry. FAILED is true
        // only for negative codes, so a success code such as S_FALSE in spoolAnswer still records
        // and the call returns S_OK.
        if (FAILED(spoolAnswer)) return spoolAnswer;
        return Record(true, data, length);
    }
    HRESULT WriteThroughDriver(const void* data, DWORD length) override { return Record(false, data, length); }

    // Everything that took one road, in order.
    std::string Spooled() const { return Joined(true); }
    // Joining drops the borders between writes and the order between the two roads. After spool
    // "a", driver "b", spool "c", this gives "b" and Spooled gives "ac"; compare writes itself
    // when the interleaving matters.
    std::string ThroughDriver() const { return Joined(false); }

private:
    template <class T>
    static HRESULT Hand(T** out, T* value)
    {
        // A null out pointer is refused before anything is stored. A null value is still stored,
        // so the caller sees null together with E_FAIL rather than whatever its variable held
        // before.
        if (out == nullptr) return E_POINTER;
        *out = value;
        return value != nullptr ? S_OK : E_FAIL;
    }
    HRESULT Record(bool spool, const void* data, DWORD length)
    {
        // The bytes are copied with their explicit length, so zero bytes inside binary output
        // survive and the caller may reuse its buffer afterwards.
        writes.push_back({spool, std::string(static_cast<const char*>(data), length)});
        return S_OK;
    }
    std::string Joined(bool spool) const
    {
        std::string all;
        for (const Write& w : writes)
            if (w.spool == spool) all += w.bytes;
        return all;
    }
};

// The accessor of the sample printer, whose feature attributes a test may
// replace to give the description what the sample does not hold.
class SampleAccessor : public CDeviceModelMgrPS {
public:
    using CDeviceModelMgrPS::CDeviceModelMgrPS;

    // Keyed by feature and attribute name. An entry with an empty list still counts as found, so
    // it answers S_OK with no values instead of asking the base class.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> featureAttributes;
    // Features whose option cannot be read.
    std::set<std::string> unreadable;

    HRESULT GetOption(const char* feature, const char** option) override
    {
        // The null test must come first, because the lookup would build a std::string from the
        // pointer. A null name goes on to the base class, which decides the answer.
        if (feature != nullptr && unreadable.count(feature) != 0) return E_FAIL;
        return CDeviceModelMgrPS::GetOption(feature, option);
    }
    HRESULT GetOptionA(const std::string& feature, std::string& option) override
    {
        // Both option getters consult the same set, so a feature is unreadable whichever one a
        // function uses. Here the output is emptied too, so no earlier text can pass for an
        // answer.
        if (unreadable.count(feature) != 0) {
            option.clear();
            return E_FAIL;
        }
        return CDeviceModelMgrPS::GetOptionA(feature, option);
    }

    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override
    {
        auto found = featureAttributes.find({feature, attribute});
        if (found == featureAttributes.end())
            return CDeviceModelMgrPS::GetFeatureAttributeList(feature, attribute, values);
        // Values are appended, so whatever the caller's vector already held stays in front of the
        // replacement values.
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
};

class RenderFunctionTest : public papertest::SamplePrinterTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, because the steps below use its printer, its devmode
        // buffer and its PostScript core.
        SamplePrinterTest::SetUp();
        // A fatal assertion inside Start leaves only Start. The wrapper ends SetUp as well, so
        // nothing below runs on a half-started printer.
        ASSERT_NO_FATAL_FAILURE(Start());
        // The private block lies behind the public DEVMODEW and the core driver's part, so its
        // offset is the sum of both sizes. The pointer reaches into devmode_ and is valid only
        // while that buffer is not reallocated.
        auto* block = reinterpret_cast<OemPrivateDevmode*>(devmode_.data() + sizeof(DEVMODEW) +
                                                           machine::CoreDevmodeSize(ps_.get()));
        accessor_ = std::make_unique<SampleAccessor>(Printer(), ps_.get(), Devmode(), block);
        accessor_->SetPasswordKey(context_->GetPasswordKey());
        accessor_->SetPrinterHandle(Printer());
        accessor_->SetDeviceDescription(context_->Description());
        ASSERT_EQ(accessor_->Initialize(1), S_OK);
        accessor_->LoadSettings(Printer(), 4, false, false);

        // The system gets the same printer handle and devmode that the accessor was built with, so
        // a function sees one consistent printer whichever way it asks.
        system_.printer = Printer();
        system_.devmode = Devmode();
        system_.job = &job_;
        system_.accessor = accessor_.get();
    }
    void TearDown() override
    {
        // The accessor was built on the base class's printer, core and devmode, so it goes before
        // the base tears those down.
        accessor_.reset();
        SamplePrinterTest::TearDown();
    }

    void Set(const std::string& feature, const std::string& option)
    {
        // A failed assertion here returns from this helper only. The calling test goes on unless
        // it wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(accessor_->SetOptionA(feature, option), S_OK) << feature << "=" << option;
    }

    RecordingSystem system_;
    JobSettings job_;
    std::unique_ptr<SampleAccessor> accessor_;
};

}  // namespace Kvpf::rendertest
