// The tray-paper tests' world: the controls' data manager with the paper
// sizes' "DisplayNameBase" and "FormType" attributes, the type and colour
// names and the texts of the tray descriptions.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pages/traypaper.h"
#include "ui/fixtures/controls_fixture.h"

namespace traypapertest {

// Gives the tray-paper tests a settings model and, over it, a data manager that answers attribute
// and name queries from plain maps. SetUp loads the names, strings and default unit. A test
// changes those maps, then calls Text, which stores the tray's setting and runs one display
// function against both objects. Results come back as narrow strings, converted character by
// character, so expected texts should stay within ASCII.
inline std::string TrayNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The paper sizes' "DisplayNameBase" as the paper feature answers it (UTF-16,
// terminated).
class TrayPaperDataMgr : public controlstest::ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;
    std::map<std::string, std::u16string> nameBases;
    std::map<std::string, std::int32_t> formTypes;

    // Answers for PaperSize alone. The pointer handed out leads into the map's own storage, so it
    // holds only until that entry is changed or erased. Sizes are in bytes: "A4" gives (2 + 1) * 2
    // = 6, terminator included.
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override
    {
        if (std::string(feature) != "PaperSize") return E_FAIL;
        if (std::string(attribute) == "DisplayNameBase") {
            auto found = nameBases.find(option);
            if (found == nameBases.end()) return E_FAIL;
            *type = 0;
            *data = reinterpret_cast<const BYTE*>(found->second.c_str());
            *size = static_cast<DWORD>((found->second.size() + 1) * sizeof(char16_t));
            return S_OK;
        }
        if (std::string(attribute) == "FormType") {
            auto found = formTypes.find(option);
            if (found == formTypes.end()) return E_FAIL;
            *type = 0;
            *data = reinterpret_cast<const BYTE*>(&found->second);
            *size = sizeof(std::int32_t);
            return S_OK;
        }
        return E_FAIL;
    }
};

class TrayPaperTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // "Odd" and, below, "Mystery" have a name that reads "unknown", which the tests expect to
        // count as no name at all.
        data_.nameBases = {{"A4", u"A4 (210 x 297 mm)"}, {"Odd", u"unknown"}, {"Folio", u"Folio [8.5x13]"}};
        data_.optionNames[{"PaperType", "Thick"}] = u"Thick (106-163 g/m2)";
        data_.optionNames[{"PaperType", "Mystery"}] = u"unknown";
        data_.optionNames[{"PaperType", "Custom2"}] = u"Custom Type 2";
        data_.optionNames[{"PaperColor", "Blue"}] = u"Blue (Pastel)";
        data_.strings = {{35089, u"Long Edge"}, {35090, u"Short Edge"}, {35091, u"()"}, {35092, u"()"}};
        model_.featureAttributes[{"Units", "*DefaultOption:"}] = {"Millimeter"};
    }

    // The text starts as "(untouched)", so a function that reports success without writing its
    // result shows up in the comparison. On failure the text is ignored and "(none)" stands for
    // it.
    std::string Text(bool (*fn)(const std::string&, std::u16string&, Kvpf::IDataMgr*), const std::string& value)
    {
        model_.options["Setting_Tray1"] = value;
        std::u16string text = u"(untouched)";
        return fn("Setting_Tray1", text, &data_) ? TrayNarrow(text) : "(none)";
    }

    // A pick-one feature of the given options (keyword, display name).
    void AddPickOne(const std::string& feature, const std::u16string& name,
                    const std::vector<std::pair<std::string, std::u16string>>& options, const std::string& current)
    {
        data_.featureNames[feature] = name;
        model_.options[feature] = current;
        auto& keywords = model_.optionLists[{feature, 0}];
        // The list is emptied first, so a second call for the same feature replaces its options
        // instead of adding to them.
        keywords.clear();
        for (const auto& option : options) {
            keywords.push_back(option.first);
            data_.optionNames[{feature, option.first}] = option.second;
        }
    }

    // Must stay declared before data_, which is built with its address; members are constructed in
    // this order and destroyed in reverse.
    testsupport::MapDeviceModelMgr model_;
    TrayPaperDataMgr data_{&model_};
};

}  // namespace traypapertest
