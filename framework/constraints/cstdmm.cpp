/*
 * Lays a map of tentative values over the settings of the device-model manager, so that a change
 * can be tried out without being committed. Reads take the tentative value first and fall back to
 * the manager; writes go to the map alone. Enumerations and attributes come straight from the
 * manager and fail with E_FAIL when there is none. A scoped counter on the model marks evaluations
 * that nest too deeply or take too many steps.
 */
#include "cstdmm.h"

#include <algorithm>

#include "support/convert.h"

namespace Kvpf {

bool CCstDMM::IsKnownFeature(const std::string& feature)
{
    // Answered before the manager is consulted, so this name is known even when no manager is set.
    if (feature == "PageOrder") return true;
    if (!manager_) return false;
    // The manager's own keyword list, read in place where it offers one; the
    // list stays as it is while its place and length do.
    const char* const* keywords = nullptr;
    DWORD count = 0;
    if (SUCCEEDED(manager_->EnumFeatures(&keywords, &count)) && keywords != nullptr) {
        // Manager, list address and count together are the key of the index; a difference in one
        // of them rebuilds it, otherwise the lookup reuses it.
        if (known_.manager != manager_ || known_.list != keywords || known_.count != count) {
            known_ = KeywordIndex{manager_, keywords, count, {}};
            known_.keywords.reserve(count);
            for (DWORD i = 0; i < count; ++i)
                if (keywords[i] != nullptr) known_.keywords.emplace(keywords[i]);
        }
        return known_.keywords.contains(feature);
    }
    std::vector<std::string> features;
    // A failed enumeration reads as unknown, which makes CConstraintsArray::IsActive pass over an
    // unreadable condition instead of failing it.
    if (FAILED(EnumFeatures(features))) return false;
    return std::find(features.begin(), features.end(), feature) != features.end();
}

HRESULT CCstDMM::EnumFeatures(std::vector<std::string>& features)
{
    return manager_ ? manager_->EnumFeaturesToVector(features) : E_FAIL;
}

HRESULT CCstDMM::EnumOptionsToList(const std::string& feature, std::list<std::string>& options, DWORD mode)
{
    return manager_ ? manager_->EnumOptionsToList(feature, options, mode) : E_FAIL;
}

HRESULT CCstDMM::EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD mode)
{
    return manager_ ? manager_->EnumOptionsToVector(feature, options, mode) : E_FAIL;
}

HRESULT CCstDMM::GetGlobalAttribute(const std::string& key, std::string& value)
{
    return manager_ ? manager_->GetGlobalAttributeString(key, value) : E_FAIL;
}

HRESULT CCstDMM::GetFeatureAttribute(const std::string& feature, const std::string& key,
                                     std::vector<std::string>& values)
{
    return manager_ ? manager_->GetFeatureAttributeList(feature, key, values) : E_FAIL;
}

HRESULT CCstDMM::GetOptionAttribute(const std::string& feature, const std::string& option, const std::string& key,
                                    std::vector<std::string>& values)
{
    return manager_ ? manager_->GetOptionAttributeList(feature, option, key, values) : E_FAIL;
}

HRESULT CCstDMM::GetOptionW(const std::string& feature, std::u16string& value)
{
    auto found = tentative_.find(feature);
    // A tentative empty text is found here and returned with S_OK, so the special case for empty
    // texts below concerns committed values only.
    if (found != tentative_.end()) {
        value = Utf8ToWide(found->second);
        return S_OK;
    }
    if (!manager_) return E_FAIL;
    if (SUCCEEDED(manager_->GetOptionW(feature, value))) return S_OK;
    // The manager's wide read fails on an empty text; a length condition
    // ("$<1": no address given) is about that empty text, so it reads as
    // one here. A setting that cannot be read at all still fails.
    std::string text;
    // A non-empty narrow text means the wide read failed for some other reason, so that failure is
    // passed on.
    if (FAILED(manager_->GetOptionA(feature, text)) || !text.empty()) return E_FAIL;
    value.clear();
    return S_OK;
}

HRESULT CCstDMM::GetOption(const std::string& feature, std::string& value)
{
    auto found = tentative_.find(feature);
    if (found != tentative_.end()) {
        value = found->second;
        return S_OK;
    }
    return GetCommittedOption(feature, value);
}

// Passes over the tentative map, which lets a caller compare the committed setting with the one
// being tried.
HRESULT CCstDMM::GetCommittedOption(const std::string& feature, std::string& value)
{
    if (!manager_) {
        value.clear();
        return E_FAIL;
    }
    return manager_->GetOptionA(feature, value);
}

HRESULT CCstDMM::SetOptionW(const std::string& feature, const std::u16string& value)
{
    // An unpaired surrogate has no UTF-8 form: refuse rather than store a
    // text that would never compare equal to the committed one.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The length is tested first, so a high surrogate at the end is refused without
            // reading past the text. D83D DE00 passes as a pair; D83D alone does not.
            if (i + 1 >= value.size() || value[i + 1] < 0xDC00 || value[i + 1] > 0xDFFF) return E_FAIL;
            // Steps over the low half, which the next round would otherwise refuse as unpaired.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return E_FAIL;
        }
    }
    return SetOption(feature, WideToUtf8(value));
}

HRESULT CCstDMM::SetOptionInt(const std::string& feature, std::int32_t value)
{
    return SetOption(feature, std::to_string(value));
}

// Neither the feature nor the value is checked against the manager, and a second call replaces the
// first value.
HRESULT CCstDMM::SetOption(const std::string& feature, const std::string& value)
{
    tentative_[feature] = value;
    return S_OK;
}

// Later reads fall back to the committed value; a feature without a tentative value is left as it
// is.
void CCstDMM::ResetOption(const std::string& feature) { tentative_.erase(feature); }

void CCstDMM::ResetAll() { tentative_.clear(); }

// The keyword index and the tentative values belong to the previous manager, so both are dropped,
// even if the same manager is set again.
void CCstDMM::SetDeviceModelMgr(IDeviceModelMgr* manager)
{
    manager_ = manager;
    known_ = {};
    tentative_.clear();
}

// Only the outermost level resets the flag and the steps, so the flag can still be read after an
// evaluation ends, until the next one starts. An outer level with two inner ones in turn reaches
// depth 2 but counts 3 steps.
CCstDMM::EvaluationLevel::EvaluationLevel(CCstDMM& model) : model_(model)
{
    if (model_.depth_ == 0) {
        model_.depthExceeded_ = false;
        model_.steps_ = 0;
    }
    // Reaching a limit exactly is allowed; only going beyond it sets the flag. The depth is raised
    // even then, so the destructor's decrement always matches.
    if (++model_.depth_ > kMaxEvaluationDepth || ++model_.steps_ > kMaxEvaluationSteps)
        model_.depthExceeded_ = true;
}

// Only the depth is taken back; the steps keep adding up over the whole evaluation.
CCstDMM::EvaluationLevel::~EvaluationLevel() { --model_.depth_; }

}  // namespace Kvpf
