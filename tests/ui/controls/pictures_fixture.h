// A tab of pictures, a slider, a time picker, an owner-drawn list box and a
// tree, made from a small layout and resource library, with a settings
// model kept in maps. The dialog colours its static items blue, so a
// transparent pixel of a picture shows blue.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "../display/display_fixture.h"
#include "controls_fixture.h"
#include "win/gdi.h"

namespace picturestest {

// The settings model's display names and changes under the constraints
// (which accept every change).
class PicturesDataMgr : public displaytest::LayoutDataMgr {
public:
    using LayoutDataMgr::LayoutDataMgr;

    std::map<std::string, std::u16string> displayNames;
    controlstest::CodeCstHandler constraints;

    Kvpf::ICstHandler* GetCstHandler() override { return &constraints; }

    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override
    {
        const auto found = displayNames.find(feature);
        if (found == displayNames.end()) return false;
        name = found->second;
        return true;
    }
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override
    {
        name = std::u16string(option.begin(), option.end());
        return !feature.empty();
    }
    // The layout's picture library.
    bool LoadStringResource(const std::string& kind, std::u16string& library) override
    {
        if (kind != "Layout") return false;
        library = u"pics.dll";
        return true;
    }
    bool ChangeOptionWithConstraints(const std::string& feature, const std::string& option, Kvpf::ICstHandler*,
                                     Kvpf::CCstMessageCreator*) override
    {
        return SetOptionA(feature, option) == S_OK;
    }
    bool ChangeOptionIntWithConstraints(const std::string& feature, std::int32_t value, Kvpf::ICstHandler*,
                                        Kvpf::CCstMessageCreator*) override
    {
        return SetOptionInt(feature, value) == S_OK;
    }
};

class PicturesTest : public displaytest::LayoutTestBase<PicturesDataMgr> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The tab's dialog item.
    HWND Item(int id) const;

    HWND dialog_ = nullptr;
};

// Ids of the tab's items and pictures.
inline constexpr int kPictureItem = 5401;
inline constexpr int kSliderItem = 1160;
inline constexpr int kTimeItem = 1150;
inline constexpr int kListItem = 1158;
inline constexpr int kTreeItem = 1144;
inline constexpr int kMixedItem = 5402;
// The staple picture: 100 x 50, a black frame two pixels wide, the body
// kBody and a magenta hole from (30, 10) to (69, 39).
inline constexpr COLORREF kBody = RGB(32, 96, 160);
inline constexpr COLORREF kDialogBlue = RGB(0, 0, 255);

}  // namespace picturestest
