// The setting lines of the favorite tree: one class per kind of setting,
// each making its line "label : value" from the selected favorite's value
// and putting "*" in front of a value that is not the feature's default.
// Colours and fonts are branches of three component lines; the special
// pages a branch of one line per element of the favorite's list.
#pragma once

#include <cstdint>
#include <string>

#include "favorites/favoritetree.h"

namespace Kvpf {

class CSPElement;

// A whole-number length in tenths of a millimetre as the tree shows it:
// "Units" "Millimeter" or "Inches" (any other: empty), with one decimal
// more for `fine` lengths, rounded half up, "-" for a negative length.
std::u16string FormatFavoriteLength(std::int32_t tenthMm, const std::string& units, bool fine);
// The length a number line shows for a stored value: the trimmed page width
// (half the long edge less the trim) for "TrimWidth", else the value.
std::int32_t FavoriteLengthShown(const std::string& feature, std::int32_t tenthMm, IDataMgr* dataMgr);

#define KVPF_FAVORITE_NODE(Class, Base)                                                                    \
    class Class : public Base {                                                                            \
    public:                                                                                                \
        using Base::Base;                                                                                  \
        void GetLabel(std::u16string& label) override;                                                     \
    }

KVPF_FAVORITE_NODE(CNodeItem_Favorite_PickOne, CNodeItem_Favorite);
KVPF_FAVORITE_NODE(CNodeItem_Favorite_Text, CNodeItem_Favorite);
KVPF_FAVORITE_NODE(CNodeItem_Favorite_Number, CNodeItem_Favorite);
KVPF_FAVORITE_NODE(CNodeItem_Favorite_SeparatorLocations, CNodeItem_Favorite);
KVPF_FAVORITE_NODE(CNodeItem_Favorite_MixPageSize, CNodeItem_Favorite);
KVPF_FAVORITE_NODE(CNodeItem_Favorite_DelayedPrintTime, CNodeItem_Favorite);
KVPF_FAVORITE_NODE(CNodeItem_Favorite_ProfileName, CNodeItem_Favorite_PickOne);
KVPF_FAVORITE_NODE(CNodeItem_Favorite_ImageOrder, CNodeItem_Favorite_PickOne);
KVPF_FAVORITE_NODE(CNodeItem_Favorite_HFFont, CNodeItem_Favorite_Text);
#undef KVPF_FAVORITE_NODE

// Colour ("wmColor") and font ("wmLogfont"): component 0 is the branch,
// which makes the component lines.
class CNodeItem_Favorite_Component : public CNodeItem_Favorite {
public:
    CNodeItem_Favorite_Component(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 HWND treeWindow, CFavoriteDataCache* cache, std::int32_t component)
        : CNodeItem_Favorite(owner, dataMgr, dialog, name, treeWindow, cache), component_(component)
    {
    }
    void CreateChildNodes() override;

protected:
    // The components in the order of their lines.
    virtual const std::int32_t* ComponentOrder() const = 0;
    std::int32_t component_;
};

class CNodeItem_Favorite_Color : public CNodeItem_Favorite_Component {
public:
    using CNodeItem_Favorite_Component::CNodeItem_Favorite_Component;
    void GetLabel(std::u16string& label) override;

protected:
    const std::int32_t* ComponentOrder() const override;
};

class CNodeItem_Favorite_Font : public CNodeItem_Favorite_Component {
public:
    using CNodeItem_Favorite_Component::CNodeItem_Favorite_Component;
    void GetLabel(std::u16string& label) override;

protected:
    const std::int32_t* ComponentOrder() const override;
};

// The special pages: the top node a branch, one element line per element.
class CNodeItem_Favorite_SpecialPages : public CNodeItem_Favorite {
public:
    CNodeItem_Favorite_SpecialPages(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                    HWND treeWindow, CFavoriteDataCache* cache, bool top, const CSPElement* element)
        : CNodeItem_Favorite(owner, dataMgr, dialog, name, treeWindow, cache), top_(top), element_(element)
    {
    }
    bool Initialize(CToolTip* toolTip) override;
    void CreateChildNodes() override;
    void GetLabel(std::u16string& label) override;

private:
    bool top_;
    const CSPElement* element_;
};

class CNodeItem_Favorite_MarginsEntryOtherSize : public CNodeItem_Favorite {
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    bool Initialize(CToolTip* toolTip) override;
    void GetLabel(std::u16string& label) override;
};

class CNodeItem_Favorite_MarginsEntry : public CNodeItem_Favorite {
public:
    using CNodeItem_Favorite::CNodeItem_Favorite;
    bool Initialize(CToolTip* toolTip) override;
    void GetLabel(std::u16string& label) override;
};

}  // namespace Kvpf
