// Feeds arbitrary lines to the constraint language: each line is parsed as a
// "*Constraint:" value and as a target over a small description with macros
// (one naming itself), asked for members and options and checked; then all
// lines form one array of a description whose handler checks and resolves a
// selection.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "constraint.h"
#include "csthandler.h"
#include "cstdmm.h"
#include "support/description_compile.h"
#include "support/machine_root.h"
#include "support/map_settings_model.h"

namespace {

// Return values for the lines to refer to by name. BySize is written as a choice: with the
// fixture's starting PaperSize of A3 its case returns @Big, which stands for A3 and A4, and any
// other size falls to the last return. Self leads back to itself, so following it must stop on its
// own account.
constexpr const char* kMacros = "*ConstraintMacro: Big\r\n{\r\n    *Return: .LIST(A3,A4)\r\n}\r\n"
                                "*ConstraintMacro: BySize\r\n{\r\n    *Switch: PaperSize\r\n    {\r\n"
                                "        *Case: .A3\r\n        {\r\n            *Return: @Big\r\n        }\r\n"
                                "    }\r\n    *Return: .!LIST(A4)\r\n}\r\n"
                                "*Macro: Self\r\n{\r\n    *Return: @Self+.A4\r\n}\r\n";

// Declaration order matters here. The scoped root is set up before the members below it and
// released after them, and access keeps a raw pointer to the description, which therefore has to
// be declared first and destroyed last.
struct Fixture {
    testsupport::MachineRoot root{"kvpf-fuzz"};
    testsupport::ScopedRoot use{root};
    testsupport::MapDeviceModelMgr manager;
    std::unique_ptr<Kvpf::CDeviceDescription_PlugIn_bin> description;
    std::unique_ptr<Kvpf::CDXDAccess> access;

    Fixture()
    {
        // Compiling here, in the body, means the scoped root is already in use.
        description = testsupport::CompileDescription(u"C:\\fuzz\\macros.dxd", kMacros);
        access = std::make_unique<Kvpf::CDXDAccess>(description.get());
        manager.options = {{"PaperSize", "A3"}, {"Staple", "None"}, {"UserName", "abc"}};
        manager.optionLists[{"PaperSize", 0}] = {"A4", "A3", "Postcard"};
        manager.optionLists[{"PaperSize", 28}] = {"Custom"};
        manager.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
        manager.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"420000", "297000"};
        manager.featureAttributes[{"PaperSize", "*FactoryDefault:"}] = {"A4"};
        manager.globalAttributes["*Foo:"] = "Wide";
    }
};

Fixture& GetFixture()
{
    // Built on the first input and kept for the whole process. The handler gets a pointer to this
    // same manager on each run, so a change made through it carries over to later inputs.
    static Fixture fixture;
    return fixture;
}

// Cuts at line feeds only, so a carriage return stays in its line. Empty text gives one empty
// line, and "a\n" gives "a" and "", because begin may equal the size. At most 64 lines are kept,
// which bounds the work per input.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin <= text.size() && lines.size() < 64) {
        const std::size_t end = text.find('\n', begin);
        lines.emplace_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) break;
        begin = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fixture& fixture = GetFixture();
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));

    Kvpf::CCstDMM model(&fixture.manager);
    for (const std::string& text : lines) {
        Kvpf::CConstraint line(fixture.access.get(), &model);
        if (line.Parse(text)) {
            line.IsConstrainedOption(line.GetFeature(), "A4");
            Kvpf::CCstOptionsInfo options;
            line.CollectOptions(options);
            Kvpf::CWhyCstInfo why;
            line.AddToWhy(why);
            line.AddCurrentAsCause(why);
            line.MatchesString(line.GetFeature(), u"text");
        }
        // Made from every line, including those Parse refused.
        auto target = Kvpf::CTarget::Create("PaperSize", text, fixture.access.get(), &model);
        Kvpf::OptionList list;
        target->Evaluate(list);
        target->IsMember("A4");
        target->MatchesString(u"");
        std::string feature;
        std::string value;
        target->GetSwitch(feature, value);
    }

    // The lines as one array of a description of their own.
    std::string text = std::string(kMacros) + "*ConstraintsArray: Fuzz\r\n{\r\n";
    for (const std::string& line : lines) {
        // A brace could close the array or open a block of its own, and a carriage return could
        // break the line. "a\nb}" thus adds only "a", although both lines were tried above.
        if (line.find_first_of("\r{}") != std::string::npos) continue;
        text += "    *Constraint: " + line + "\r\n";
    }
    text += "}\r\n";
    // Only these two exception types count as a refused description; another one leaves the
    // function and ends the run.
    try {
        auto description = testsupport::CompileDescription(u"C:\\fuzz\\input.dxd", text);
        auto handler = Kvpf::CCstHandler::Create(description.get(), &fixture.manager);
        Kvpf::CWhyCstInfo why;
        handler->CheckSelectionFlagged("Staple", "Staple1", why);
        Kvpf::CFinalSolutionsInfo solutions;
        // Asks for A4 where the fixture starts from A3, so the request is a real change at first.
        handler->ApplySolutions("PaperSize", "A4", solutions);
        handler->RefreshConstrainedFeatures();
        Kvpf::CCstOptionsInfo options;
        handler->CollectConstrainedOptions("PaperSize", options);
    } catch (const std::invalid_argument&) {
        // Not a description the parser takes.
    } catch (const std::length_error&) {
    }
    return 0;
}
