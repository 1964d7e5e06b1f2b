// A small description compiled on a fresh machine and a settings model kept
// in maps, the two things every constraint test evaluates against.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdaccess.h"
#include "support/description_compile.h"
#include "support/machine_fixture.h"
#include "support/convert.h"
#include "support/map_settings_model.h"

namespace cstfixture {

// A settings model that names every feature and option by its keyword, so
// that messages can list them, and whose build is customized when told.
class NamedModel : public testsupport::MapDeviceModelMgr {
public:
    bool customized = false;
    bool IsCustomizedDriver() override { return customized; }
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override
    {
        name = Kvpf::Utf8ToWide(feature);
        return true;
    }
    bool GetOptionDisplayNameW(const std::string&, const std::string& option, std::u16string& name) override
    {
        name = Kvpf::Utf8ToWide(option);
        return true;
    }
};

class ConstraintTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        Options("PaperSize", {"A4", "A3", "A5", "Letter", "Postcard"});
        Paper("A4", 210000, 297000);
        Paper("A3", 420000, 297000);  // written long side first
        Paper("A5", 148000, 210000);
        Paper("Letter", 215900, 279400);
        Paper("Postcard", 100000, 148000);
        Options("OutputPaperSize", {"SameAsPaperSize", "A4", "A3", "A5", "Letter", "Postcard"});
        Options("Staple", {"None", "Staple1", "Staple2"});
        Options("Duplex", {"None", "LongEdge", "ShortEdge"});
        manager_.options = {{"PaperSize", "A4"}, {"OutputPaperSize", "SameAsPaperSize"}, {"Staple", "None"},
                            {"Duplex", "None"}};
    }

    // Compiles the description text; the access and the description live as
    // long as the test.
    void Describe(std::string_view text)
    {
        description_ = testsupport::CompileDescription(u"C:\\drv\\model.dxd", text);
        access_ = std::make_unique<Kvpf::CDXDAccess>(description_.get());
    }
    void Options(const std::string& feature, std::vector<std::string> options)
    {
        manager_.optionLists[{feature, 0}] = std::move(options);
    }
    void Paper(const std::string& size, int a, int b)
    {
        for (const char* feature : {"PaperSize", "OutputPaperSize"})
            manager_.optionAttributes[{feature, size, "PaperDimension"}] = {std::to_string(a), std::to_string(b)};
    }

    testsupport::MapDeviceModelMgr manager_;
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description_;
    std::unique_ptr<Kvpf::CDXDAccess> access_;
};

}  // namespace cstfixture
