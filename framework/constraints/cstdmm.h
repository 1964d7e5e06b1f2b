// The what-if data model that every constraint line and target reads: a
// layer of tentative option values in front of the device-model manager.
// A read returns the tentative value of a feature when it has one, the
// manager's committed value otherwise; writes reach only the tentative
// layer, never the manager.
//
// Error style: status codes as the manager's (S_OK, or the manager's
// failure code); Booleans where stated. Texts are UTF-8, the settings
// model's narrow form.
#pragma once

#include <list>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "idevicemodelmgr.h"
#include "win/types.h"

namespace Kvpf {

class CMacroSwitchMap;

class CCstDMM {
public:
    explicit CCstDMM(IDeviceModelMgr* manager) : manager_(manager) {}
    CCstDMM(const CCstDMM&) = delete;
    CCstDMM& operator=(const CCstDMM&) = delete;
    virtual ~CCstDMM() = default;

    // "PageOrder" is always known; otherwise a feature the manager lists.
    // Asked for every condition on a feature without a setting, so it is
    // answered from an index of the manager's keyword list, built the first
    // time that list is seen and again only when the manager hands out
    // another one.
    virtual bool IsKnownFeature(const std::string& feature);
    virtual HRESULT EnumFeatures(std::vector<std::string>& features);
    virtual HRESULT EnumOptionsToList(const std::string& feature, std::list<std::string>& options, DWORD mode);
    // Mode 0 lists every option.
    virtual HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD mode);
    virtual HRESULT GetGlobalAttribute(const std::string& key, std::string& value);
    virtual HRESULT GetFeatureAttribute(const std::string& feature, const std::string& key,
                                        std::vector<std::string>& values);
    virtual HRESULT GetOptionAttribute(const std::string& feature, const std::string& option, const std::string& key,
                                       std::vector<std::string>& values);
    virtual HRESULT GetOptionW(const std::string& feature, std::u16string& value);
    // Empties the out text on failure.
    virtual HRESULT GetOption(const std::string& feature, std::string& value);
    // The manager's value, the tentative layer left aside.
    virtual HRESULT GetCommittedOption(const std::string& feature, std::string& value);
    // E_FAIL, and nothing set, for a text that is not valid UTF-16.
    virtual HRESULT SetOptionW(const std::string& feature, const std::u16string& value);
    virtual HRESULT SetOptionInt(const std::string& feature, std::int32_t value);
    virtual HRESULT SetOption(const std::string& feature, const std::string& value);
    virtual void ResetOption(const std::string& feature);
    virtual void ResetAll();
    // In feature-key order.
    virtual const std::map<std::string, std::string>& GetTentativeValues() const { return tentative_; }
    virtual IDeviceModelMgr* GetDeviceModelMgr() const { return manager_; }
    // Drops every tentative value.
    virtual void SetDeviceModelMgr(IDeviceModelMgr* manager);
    virtual void SetSwitchMap(CMacroSwitchMap* map) { switchMap_ = map; }
    virtual CMacroSwitchMap* GetSwitchMap() const { return switchMap_; }

    // Nesting of one evaluation (macro references, cases, logic operands).
    // Descriptions may name macros in a cycle; an evaluation that nests
    // kMaxEvaluationDepth levels deep fails as a whole. Macros that each name
    // others several times multiply the work at every level below that
    // limit, so an evaluation that enters more than kMaxEvaluationSteps
    // levels in all fails as well: far more than any real description needs,
    // far less than would stall the caller.
    static constexpr int kMaxEvaluationDepth = 32;
    static constexpr long kMaxEvaluationSteps = 100000;
    class EvaluationLevel {
    public:
        explicit EvaluationLevel(CCstDMM& model);
        EvaluationLevel(const EvaluationLevel&) = delete;
        EvaluationLevel& operator=(const EvaluationLevel&) = delete;
        ~EvaluationLevel();
        // False once the evaluation this level belongs to went too deep or
        // took too many steps.
        bool Ok() const { return !model_.depthExceeded_; }

    private:
        CCstDMM& model_;
    };
    // The current evaluation went too deep (read before the outermost level
    // ends).
    bool EvaluationFailed() const { return depthExceeded_; }

private:
    // The manager's feature keywords, and which list they were taken from.
    struct KeywordIndex {
        const IDeviceModelMgr* manager = nullptr;
        const char* const* list = nullptr;
        DWORD count = 0;
        std::unordered_set<std::string> keywords;
    };

    IDeviceModelMgr* manager_;
    KeywordIndex known_;
    std::map<std::string, std::string> tentative_;
    CMacroSwitchMap* switchMap_ = nullptr;
    int depth_ = 0;
    long steps_ = 0;
    bool depthExceeded_ = false;
};

}  // namespace Kvpf
