// A control's view of one feature of the settings model: the feature and
// its display name, the state the control is shown in and, by kind, the
// options with a state each, a text with length limits or a number with
// value limits. A control creates it through CreateDspInfo, refreshes it
// after every settings change, reads it to draw itself and writes the
// user's choice back through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CCstMessageCreator;
class ICstHandler;
class IDataMgr;

// Control states.
inline constexpr DWORD kCtrlStateNormal = 0;
inline constexpr DWORD kCtrlStateEnabled = 5;
inline constexpr DWORD kCtrlStateDisabled = 6;
inline constexpr DWORD kCtrlStateHidden = 7;

// One option of a pick-one feature. States: 0 selectable; 1 selectable and
// marked; 2, 3, 4 marked and not selectable; 6 disabled; 7 hidden.
struct DspOption {
    std::string name;
    std::u16string displayText;
    DWORD state = 0;
};

class CDspInfo {
public:
    CDspInfo(IDataMgr* dataMgr, ICstHandler* cstHandler) : dataMgr_(dataMgr), cstHandler_(cstHandler) {}
    CDspInfo(const CDspInfo&) = delete;
    CDspInfo& operator=(const CDspInfo&) = delete;
    virtual ~CDspInfo() = default;

    // A new info of the kind the feature calls for, not yet bound: options
    // and "*MaxLength:" give SelectText, options Select, "*MaxValue:" Value,
    // "*MaxLength:" Text, anything else the plain info. Owned by the caller.
    static CDspInfo* CreateDspInfo(IDataMgr* dataMgr, const std::string& feature, ICstHandler* cstHandler);

    // Binds the feature; false when it already was bound to it.
    virtual bool Initialize(const std::string& feature);
    // Maps the feature's constraint action to the state; true on change.
    virtual bool UpdateState();
    virtual bool UpdateOptionStates() { return false; }
    virtual bool Refresh(const std::string& feature);
    virtual bool UpdateValue() { return false; }
    virtual bool ApplyValue() { return false; }
    virtual bool SetNumber(CCstMessageCreator*, std::int32_t) { return false; }
    virtual bool SelectOption(CCstMessageCreator*, DWORD) { return false; }
    virtual const std::string& GetFeatureName() const { return featureName_; }
    virtual const std::u16string& GetDisplayName() const { return displayName_; }
    virtual DWORD GetState() const { return state_; }
    virtual DWORD GetOptionCount() const { return 0; }
    virtual const std::string& GetOption(DWORD index) const;
    virtual const std::u16string& GetOptionDisplayName(DWORD index) const;
    virtual DWORD GetOptionState(DWORD) const { return 0; }
    virtual DWORD GetCurrentIndex() const { return 0; }
    virtual void SetCurrentIndex(DWORD) {}
    virtual DWORD CountEnabledOptions(DWORD) const { return 0; }
    virtual DWORD GetEnabledOption(DWORD) const { return 0; }
    virtual DWORD FindOptionByDisplayName(const std::u16string&) const { return 0; }
    virtual DWORD GetNextEnabledIndex() const { return 0; }
    virtual DWORD GetMaxLength() const { return 0; }
    virtual DWORD GetMinLength() const { return 0; }
    virtual const std::u16string& GetText() const { return optionText_; }
    virtual void SetText(const std::u16string&) {}
    virtual std::int32_t GetMaxValue() const { return 0; }
    virtual std::int32_t GetMinValue() const { return 0; }
    virtual std::int32_t GetNumber() const { return 0; }
    virtual void SetNumberValue(std::int32_t) {}
    virtual IDataMgr* GetDataMgr() const { return dataMgr_; }
    // The constraint handler given at creation, or the data manager's own.
    virtual ICstHandler* GetCstHandler() const;

    // True for the option-list kinds (Select and SelectText).
    virtual bool HasOptions() const { return false; }

protected:
    IDataMgr* dataMgr_;
    ICstHandler* cstHandler_;
    std::string featureName_;
    std::u16string displayName_;
    DWORD state_ = 0;
    std::string optionName_;
    std::u16string optionText_;
};

class CDspInfo_Select : public CDspInfo {
public:
    using CDspInfo::CDspInfo;
    bool Initialize(const std::string& feature) override;
    bool UpdateOptionStates() override;
    bool UpdateValue() override;
    bool ApplyValue() override;
    bool SelectOption(CCstMessageCreator* messages, DWORD position) override;
    DWORD GetOptionCount() const override { return static_cast<DWORD>(options_.size()); }
    const std::string& GetOption(DWORD index) const override;
    const std::u16string& GetOptionDisplayName(DWORD index) const override;
    DWORD GetOptionState(DWORD index) const override;
    DWORD GetCurrentIndex() const override { return currentIndex_; }
    void SetCurrentIndex(DWORD index) override { currentIndex_ = index; }
    DWORD CountEnabledOptions(DWORD count) const override;
    DWORD GetEnabledOption(DWORD position) const override;
    DWORD FindOptionByDisplayName(const std::u16string& text) const override;
    DWORD GetNextEnabledIndex() const override;
    bool HasOptions() const override { return true; }

    virtual void AddOption(const std::string& name, const std::u16string& displayText, DWORD state);
    virtual void ClearOptions();
    // Replaces the list by a fresh one when it differs (names or display
    // texts, position by position); true when replaced.
    virtual bool ReloadOptions();
    virtual bool LoadOptionList(std::vector<DspOption>& options);

protected:
    std::vector<DspOption> options_;
    DWORD currentIndex_ = 0;
};

// The text and its length limits of a text feature, the feature's
// "*MaxLength:" and "*MinLength:", read again for every new binding.
void BindDspTextLimits(IDataMgr* dataMgr, const std::string& feature, DWORD& maxLength, DWORD& minLength,
                       std::u16string& text);
// Writes the text as the feature's value; false when it is already the
// value or the write fails.
bool WriteDspTextValue(IDataMgr* dataMgr, const std::string& feature, const std::u16string& text);

// What the display infos of a text share over either base: the text, its
// length limits and the write of the text as the feature's value.
template <typename Base>
class CDspInfoTextPart : public Base {
public:
    using Base::Base;
    bool ApplyValue() override { return WriteDspTextValue(this->dataMgr_, this->featureName_, text_); }
    DWORD GetMaxLength() const override { return maxLength_; }
    DWORD GetMinLength() const override { return minLength_; }
    const std::u16string& GetText() const override { return text_; }
    void SetText(const std::u16string& text) override { text_ = text; }

protected:
    void BindTextLimits(const std::string& feature)
    {
        BindDspTextLimits(this->dataMgr_, feature, maxLength_, minLength_, text_);
    }

    DWORD maxLength_ = 0;
    DWORD minLength_ = 0;
    std::u16string text_;
};

class CDspInfo_Text : public CDspInfoTextPart<CDspInfo> {
public:
    using CDspInfoTextPart<CDspInfo>::CDspInfoTextPart;
    bool Initialize(const std::string& feature) override;
    bool UpdateValue() override;
};

class CDspInfo_Value : public CDspInfo {
public:
    using CDspInfo::CDspInfo;
    bool Initialize(const std::string& feature) override;
    bool UpdateValue() override;
    bool ApplyValue() override;
    bool SetNumber(CCstMessageCreator* messages, std::int32_t number) override;
    DWORD GetMaxLength() const override { return maxLength_; }
    DWORD GetMinLength() const override { return minLength_; }
    std::int32_t GetMaxValue() const override { return maxValue_; }
    std::int32_t GetMinValue() const override { return minValue_; }
    std::int32_t GetNumber() const override { return number_; }
    void SetNumberValue(std::int32_t number) override { number_ = number; }

protected:
    DWORD maxLength_ = 1;
    DWORD minLength_ = 1;
    std::int32_t maxValue_ = 0;
    std::int32_t minValue_ = 0;
    std::int32_t number_ = 0;
};

class CDspInfo_SelectText : public CDspInfoTextPart<CDspInfo_Select> {
public:
    using CDspInfoTextPart<CDspInfo_Select>::CDspInfoTextPart;
    bool Initialize(const std::string& feature) override;
    bool UpdateValue() override;
};

}  // namespace Kvpf
