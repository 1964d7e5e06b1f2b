// Feeds arbitrary UTF-16 text to a control as its feature's display text and
// its options' texts: the control's own variant is picked out of it, its
// access keys collected and its tool-tip text made. The first byte gives the
// length of the control's node name, which follows; the rest is the text
// (two bytes a code unit). Any text must end with a result inside it; a
// fault, a hang or a result longer than the text is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/ctrlbase.h"
#include "controls/dspinfo.h"
#include "support/map_settings_model.h"

namespace {

// The feature "F" with two options, all three texts taken from the input.
class TextDataMgr : public testsupport::MapDataMgr {
public:
    TextDataMgr(testsupport::MapDeviceModelMgr* model, std::u16string text) : MapDataMgr(model), text_(std::move(text))
    {
    }
    bool GetFeatureDisplayNameW(const std::string&, std::u16string& name) override
    {
        name = text_;
        return true;
    }
    bool GetOptionDisplayNameW(const std::string&, const std::string& option, std::u16string& name) override
    {
        name = option == "A" ? text_ : text_.substr(text_.size() / 2);
        return true;
    }
    bool GetLayoutFeature(const std::string&, std::string& feature) override
    {
        feature = "F";
        return true;
    }

private:
    std::u16string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t nameLength = data[0] < size - 1 ? data[0] : size - 1;
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    std::u16string text;
    for (std::size_t i = 1 + nameLength; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    testsupport::MapDeviceModelMgr model;
    model.options["F"] = "A";
    model.optionLists[{"F", 0}] = {"A", "B"};
    TextDataMgr dataMgr(&model, text);
    Kvpf::CCtrlBase control(nullptr, &dataMgr, nullptr, name, 0);
    control.Initialize(nullptr);
    control.Refresh();

    std::u16string variant;
    control.ExtractCtrlText(variant, text);
    if (variant.size() > text.size()) std::abort();
    const std::string keys = control.GetAccessKeys();
    // At most one key per option and the caption's, each at most four bytes.
    if (keys.size() > 12) std::abort();
    control.GetValueText();
    return 0;
}
