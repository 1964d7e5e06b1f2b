// The stand-in core drivers: helper objects over a core catalogue that keep
// the current settings, read and write the settings of a devmode's core
// private data, answer the data file's attributes and record every call.
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine/machine.h"
#include "machine/printcore.h"
#include "printcore_catalogue.h"
#include "win/littleendian.h"
#include "win/printcore.h"
#include "win/registry.h"
#include "win/spooler.h"
#include "win/xmldom.h"

namespace win {

// Answers the print core helper interfaces from a catalogue of features, options and constraints.
// CoreState holds the settings, the call record and the returned lists; CoreHelper adds reference
// counting and forwards interface calls to the Do methods, and PostScriptCore adds attributes and
// a font table kept with the printer. A setting is an option index per feature, held in the object
// or, when a devmode is passed, as a byte in its core private data. The Do methods pass through
// Enter, which records the call and may throw CoreAccessViolation. The machine functions create
// cores and build or search devmodes for them.
CoreAccessViolation::CoreAccessViolation(const char* operation)
    : std::runtime_error(std::string("access violation inside the core driver's ") + operation)
{
}
CoreAccessViolation::~CoreAccessViolation() = default;

}  // namespace win

namespace platform {
namespace {

// The core private data: a signature, then up to the size field, then one
// byte per feature (its option's index + 1; 0 keeps the default).
constexpr char kSignature[4] = {'K', 'V', 'C', 'D'};

// Settings vectors run parallel to catalogue_.features: settings[f] is the index of the option
// chosen for feature f. The catalogue must not change or move after construction, because
// featureList_, optionLists_ and featureIndex_ all point into its strings.
class CoreState {
public:
    CoreState(CoreCatalogue catalogue, WORD sizeFieldOffset) : catalogue_(std::move(catalogue)), sizeField_(sizeFieldOffset)
    {
        for (const CoreFeature& f : catalogue_.features) {
            // Taken from the member catalogue_, already filled by the initialiser list; pointers
            // into the constructor's parameter would not outlive the call.
            featureList_.push_back(f.keyword.c_str());
            std::vector<const char*> options;
            for (const CoreOption& o : f.options) options.push_back(o.keyword.c_str());
            optionLists_.push_back(std::move(options));
        }
        // emplace keeps an existing entry, so if a keyword occurs twice the first feature answers
        // for it.
        for (std::size_t i = 0; i < catalogue_.features.size(); ++i)
            featureIndex_.emplace(catalogue_.features[i].keyword, static_cast<int>(i));
        // Each constraint from the side of either feature it names, so that a
        // check visits only the constraints of its own feature.
        sides_.resize(catalogue_.features.size());
        for (const CoreConstraint& c : catalogue_.constraints) {
            const int a = FeatureIndex(c.featureA.c_str());
            const int b = FeatureIndex(c.featureB.c_str());
            // Negative indices must not reach sides_, and a feature cannot stand against itself
            // because it has only one setting at a time.
            if (a < 0 || b < 0 || a == b) continue;
            const int optionA = ConstraintOption(a, c.optionA);
            const int optionB = ConstraintOption(b, c.optionB);
            // A constraint naming an option its feature lacks never holds.
            if (optionA == kNoOption || optionB == kNoOption) continue;
            // If option 1 of feature 2 clashes with option 3 of feature 5, sides_[2] gets {1, 5,
            // 3} and sides_[5] gets {3, 2, 1}, so the clash is found from either feature.
            sides_[a].push_back({optionA, b, optionB});
            sides_[b].push_back({optionB, a, optionA});
        }
        defaults_ = Defaults();
        current_ = defaults_;
        // The feature bytes follow the 16-bit size field, and the total is rounded up to an even
        // number. With the field at 8 and five features that is 8 + 2 + 5 = 15, stored as 16.
        std::size_t size = sizeField_ + 2 + catalogue_.features.size();
        privateSize_ = static_cast<WORD>((size + 1) & ~std::size_t{1});
    }
    virtual ~CoreState() = default;

    WORD PrivateSize() const { return privateSize_; }
    // The devmode carries this core's private data within the sizes it states.
    bool HoldsSettings(const DEVMODEW* devmode) const
    {
        // The devmode's own stated total serves as the limit. The sizes are read before
        // PrivateData can test the pointer, so devmode must not be null.
        return PrivateData(devmode, DWORD{devmode->dmSize} + devmode->dmDriverExtra) != nullptr;
    }
    // The kept calls, oldest first.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        calls.reserve(callCount_);
        // Adding the ring's size before subtracting keeps the unsigned sum from wrapping. After 3
        // calls this gives (3 + 4096 - 3) % 4096 = 0; after 5000 calls nextCall_ is 904 and so is
        // the oldest entry.
        const std::size_t first = (nextCall_ + calls_.size() - callCount_) % calls_.size();
        for (std::size_t i = 0; i < callCount_; ++i) calls.push_back(calls_[(first + i) % calls_.size()]);
        return calls;
    }
    // nextCall_ may stay where it is, since Calls() works out its start from both numbers; the old
    // texts wait to be overwritten.
    void ClearCalls() { callCount_ = 0; }

    bool InitDevmode(DEVMODEW* devmode, DWORD bufferSize) const
    {
        if (devmode == nullptr || bufferSize < sizeof(DEVMODEW) + privateSize_) return false;
        // Also clears the ticket mark and the other bytes between signature and size field, which
        // WriteSettings does not touch.
        std::memset(devmode, 0, sizeof(DEVMODEW) + privateSize_);
        devmode->dmSpecVersion = DM_SPECVERSION;
        // Must be set before WriteSettings, which finds the private data through dmSize.
        devmode->dmSize = sizeof(DEVMODEW);
        devmode->dmDriverExtra = privateSize_;
        WriteSettings(devmode, defaults_);
        return true;
    }

protected:
    // Records the call, then lets an armed fault strike inside the core.
    void Enter(const char* operation, std::string_view detail = {})
    {
        // A core lives as long as its printer is bound, so the record keeps
        // the latest calls only: a ring whose texts are overwritten in place,
        // reusing their storage.
        std::string& call = calls_[nextCall_];
        // Recorded before a fault can throw, so a call that ends in CoreAccessViolation still
        // shows in Calls().
        call.assign(operation);
        if (!detail.empty()) call.append(" ").append(detail);
        nextCall_ = (nextCall_ + 1) % calls_.size();
        // Stops at the ring's size; from then on each new call replaces the oldest.
        if (callCount_ < calls_.size()) ++callCount_;
        // The fault's name is built only while some fault is armed.
        if (machine::FaultsArmed() && machine::TakeFault((std::string("IPrintCoreHelper::") + operation).c_str()) != 0)
            throw win::CoreAccessViolation(operation);
    }

    // "IsSetByPrintTicket": the core's mark of settings made from a print
    // ticket. It is no feature of the catalogue (EnumFeatures does not list
    // it); a devmode keeps it in a byte between the signature and the size
    // field of the core private data, which both layouts leave free.
    static constexpr std::size_t kTicketMarkOffset = sizeof kSignature;
    static bool IsTicketMark(const char* keyword)
    {
        return keyword != nullptr && std::strcmp(keyword, "IsSetByPrintTicket") == 0;
    }

    int FeatureIndex(const char* keyword) const
    {
        // Null and unknown keywords both give -1. The comparison is case-sensitive.
        if (keyword == nullptr) return -1;
        const auto found = featureIndex_.find(keyword);
        return found == featureIndex_.end() ? -1 : found->second;
    }
    int OptionIndex(int feature, const char* keyword) const
    {
        // Accepts the -1 of FeatureIndex, so callers can chain the two lookups and test only the
        // option's index.
        if (feature < 0 || keyword == nullptr) return -1;
        const auto& options = catalogue_.features[feature].options;
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i].keyword == keyword) return static_cast<int>(i);
        return -1;
    }

    std::vector<std::size_t> Defaults() const
    {
        std::vector<std::size_t> settings;
        for (std::size_t i = 0; i < catalogue_.features.size(); ++i) {
            int option = OptionIndex(static_cast<int>(i), catalogue_.features[i].defaultOption.c_str());
            // A default that the feature does not list falls back to its first option.
            settings.push_back(option < 0 ? 0 : static_cast<std::size_t>(option));
        }
        return settings;
    }

    // The core private data of the devmode, or null when it is missing, of
    // another driver or larger than cbSize allows (cbSize 0: not checked).
    const BYTE* PrivateData(const DEVMODEW* devmode, DWORD cbSize) const
    {
        // dmSize must at least reach past dmSize and dmDriverExtra themselves, or those two would
        // not be part of the devmode. The extra data may be longer than this core's share, as a
        // plug-in's block can follow it.
        if (devmode == nullptr || devmode->dmSize < offsetof(DEVMODEW, dmFields) ||
            devmode->dmDriverExtra < privateSize_)
            return nullptr;
        if (cbSize != 0 && DWORD{devmode->dmSize} + devmode->dmDriverExtra > cbSize) return nullptr;
        const BYTE* data = reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize;
        // The read stays within the devmode because dmDriverExtra was found to cover privateSize_,
        // which includes the size field.
        const WORD size = win::LoadLe16({data, sizeField_ + 2u}, sizeField_);
        // The stored size must be exactly this core's, so data laid out for a core with another
        // private size is refused even when the signature fits.
        if (size != privateSize_ || std::memcmp(data, kSignature, sizeof kSignature) != 0) return nullptr;
        return data;
    }

    bool ReadSettings(const DEVMODEW* devmode, DWORD cbSize, std::vector<std::size_t>& settings) const
    {
        // A null devmode stands for the settings kept in the object, which SetOptions changes when
        // it too is given null.
        if (devmode == nullptr) {
            settings = current_;
            return true;
        }
        const BYTE* data = PrivateData(devmode, cbSize);
        if (data == nullptr) return false;
        settings = defaults_;
        for (std::size_t i = 0; i < settings.size(); ++i) settings[i] = StoredSetting(data, i);
        return true;
    }
    // The setting of one feature, read as ReadSettings reads them all.
    bool ReadSetting(const DEVMODEW* devmode, DWORD cbSize, std::size_t feature, std::size_t& setting) const
    {
        // Reads one byte instead of building the whole vector; feature must already be a valid
        // index, as it is not tested here.
        if (devmode == nullptr) {
            setting = current_[feature];
            return true;
        }
        const BYTE* data = PrivateData(devmode, cbSize);
        if (data == nullptr) return false;
        setting = StoredSetting(data, feature);
        return true;
    }
    // A stored byte outside the feature's options keeps its default.
    std::size_t StoredSetting(const BYTE* data, std::size_t feature) const
    {
        const BYTE stored = data[sizeField_ + 2 + feature];
        // Stored bytes count from 1. In a feature with four options a 3 means index 2, while 0 and
        // 9 both give the default.
        if (stored != 0 && stored <= catalogue_.features[feature].options.size()) return stored - 1u;
        return defaults_[feature];
    }

    // Rewrites signature, size and feature bytes but leaves those between signature and size field
    // alone, so a ticket mark survives a change of settings. The caller must have checked that the
    // devmode has room for privateSize_ bytes.
    void WriteSettings(DEVMODEW* devmode, const std::vector<std::size_t>& settings) const
    {
        BYTE* data = reinterpret_cast<BYTE*>(devmode) + devmode->dmSize;
        std::memcpy(data, kSignature, sizeof kSignature);
        win::StoreLe16({data, sizeField_ + 2u}, sizeField_, static_cast<WORD>(privateSize_));
        // Index + 1 has to fit one byte, so 254 is the highest index that can be stored.
        for (std::size_t i = 0; i < settings.size(); ++i)
            data[sizeField_ + 2 + i] = static_cast<BYTE>(settings[i] + 1);
    }

    // Whether feature = option is forbidden by the settings of another feature.
    static bool Matches(const std::string& constraintOption, const std::string& option)
    {
        if (!constraintOption.empty()) return constraintOption == option;
        return option != "None" && option != "False" && option != "Off";
    }
    // The index of a constraint's option in its feature; kAnyOn for an
    // empty text, kNoOption for an option the feature lacks.
    int ConstraintOption(int feature, const std::string& option) const
    {
        // The -1 of OptionIndex equals kAnyOn, so a missing option has to become kNoOption;
        // otherwise it would match nearly every option.
        return option.empty() ? kAnyOn : OptionIndex(feature, option.c_str()) < 0 ? kNoOption
                                                                                   : OptionIndex(feature, option.c_str());
    }
    bool SideMatches(int sideOption, int feature, std::size_t option) const
    {
        if (sideOption != kAnyOn) return static_cast<std::size_t>(sideOption) == option;
        // The empty text makes Matches apply its rule for any option that is switched on, judged
        // by the option's keyword.
        return Matches(std::string(), catalogue_.features[feature].options[option].keyword);
    }
    // Lists the settings of other features that forbid the given option. settings[feature] itself
    // is not read, so callers can try options that are not chosen. An empty result means the
    // option is free; a pair can appear twice when two constraints both hold.
    std::vector<PRINT_FEATURE_OPTION> Excluders(const std::vector<std::size_t>& settings, int feature, int option) const
    {
        std::vector<PRINT_FEATURE_OPTION> found;
        for (const ConstraintSide& side : sides_[feature]) {
            if (!SideMatches(side.option, feature, static_cast<std::size_t>(option))) continue;
            const std::size_t current = settings[side.other];
            // Continuing with features 2 and 5: asked about option 1 of feature 2 while
            // settings[5] is 3, this adds feature 5 with its option 3. The pointers lead into the
            // catalogue and last as long as the core.
            if (SideMatches(side.otherOption, side.other, current))
                found.push_back({featureList_[side.other], optionLists_[side.other][current]});
        }
        return found;
    }

public:
    HRESULT DoGetOption(const DEVMODEW* devmode, DWORD cbSize, LPCSTR feature, LPCSTR* option)
    {
        Enter("GetOption", feature != nullptr ? feature : "");
        // Answered before the feature lookup, because the catalogue does not contain this keyword
        // and would refuse it.
        if (IsTicketMark(feature)) {
            const BYTE* data = devmode != nullptr ? PrivateData(devmode, cbSize) : nullptr;
            if (option == nullptr || (devmode != nullptr && data == nullptr)) return E_INVALIDARG;
            // Any nonzero byte counts as marked. Data is null here only when no devmode was
            // passed, and then the object's own mark answers.
            const bool marked = data != nullptr ? data[kTicketMarkOffset] != 0 : currentTicketMark_;
            *option = marked ? "True" : "False";
            return S_OK;
        }
        int index = FeatureIndex(feature);
        std::size_t setting = 0;
        // The order of the tests matters: ReadSetting indexes by feature, so a negative index must
        // be refused before it runs.
        if (index < 0 || option == nullptr || !ReadSetting(devmode, cbSize, static_cast<std::size_t>(index), setting))
            return E_INVALIDARG;
        *option = optionLists_[index][setting];
        return S_OK;
    }

    HRESULT DoSetOptions(DEVMODEW* devmode, DWORD cbSize, BOOL resolve, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                         DWORD* written, DWORD* result)
    {
        std::string detail;
        // Gives a text like "Duplex=None PageSize=A4". It is built before the arguments are
        // checked, so refused calls are recorded too, and null pointers have to be tolerated.
        for (DWORD i = 0; pairs != nullptr && i < count; ++i)
            detail += std::string(i ? " " : "") + (pairs[i].pszFeature ? pairs[i].pszFeature : "") + "=" +
                      (pairs[i].pszOption ? pairs[i].pszOption : "");
        Enter("SetOptions", detail);
        // Set early so that a refused call reports no pairs applied; *result stays untouched in
        // that case.
        if (written != nullptr) *written = 0;
        std::vector<std::size_t> settings;
        // Reads into a working copy; neither the object nor the devmode changes until the pairs
        // and conflicts have been worked through. Null pairs are allowed only with a count of 0.
        if ((pairs == nullptr && count != 0) || !ReadSettings(devmode, cbSize, settings)) return E_INVALIDARG;
        std::vector<bool> requested(settings.size(), false);
        DWORD applied = 0;
        HRESULT hr = S_OK;
        // Stays empty when no pair names the mark, and the stored mark is then left as it was.
        std::optional<bool> ticketMark;
        for (DWORD i = 0; i < count; ++i) {
            if (IsTicketMark(pairs[i].pszFeature)) {
                const char* value = pairs[i].pszOption != nullptr ? pairs[i].pszOption : "";
                if (std::strcmp(value, "True") != 0 && std::strcmp(value, "False") != 0) {
                    hr = E_INVALIDARG;
                    break;
                }
                ticketMark = std::strcmp(value, "True") == 0;
                ++applied;
                continue;
            }
            // The custom page size's dimensions travel as the text of a
            // pseudo-feature; the call record keeps them.
            if (pairs[i].pszFeature != nullptr && std::strcmp(pairs[i].pszFeature, "%CustomPageSize") == 0 &&
                FeatureIndex("PageSize") >= 0 && OptionIndex(FeatureIndex("PageSize"), "CustomPageSize") >= 0) {
                // Counts as applied without changing a setting. If the catalogue has no custom
                // page size, the pair goes on to the ordinary lookup instead.
                ++applied;
                continue;
            }
            int feature = FeatureIndex(pairs[i].pszFeature);
            int option = OptionIndex(feature, pairs[i].pszOption);
            // Covers an unknown feature as well as an unknown option. The loop stops here but
            // earlier pairs still take effect: with three pairs and a bad second one, the first is
            // stored, *written is 1 and E_INVALIDARG is returned.
            if (option < 0) {
                hr = E_INVALIDARG;
                break;
            }
            // When a feature is named twice the later option wins, and both pairs count as
            // applied.
            settings[feature] = static_cast<std::size_t>(option);
            requested[feature] = true;
            ++applied;
        }
        DWORD outcome = SETOPTIONS_RESULT_NO_CONFLICT;
        // Looks at all features, not just the named ones, so a conflict that was there before the
        // call is reported too.
        for (std::size_t f = 0; f < settings.size(); ++f) {
            if (Excluders(settings, static_cast<int>(f), static_cast<int>(settings[f])).empty()) continue;
            outcome = SETOPTIONS_RESULT_CONFLICT_REMAINED;
        }
        if (outcome != SETOPTIONS_RESULT_NO_CONFLICT && resolve) {
            // Features the caller did not name give way: each moves to its
            // first option that nothing excludes.
            for (std::size_t f = 0; f < settings.size(); ++f) {
                // Each move is made in the working copy at once, so later features are judged
                // against the earlier moves. If feature 2 was requested with option 1 and feature
                // 5 stands at the clashing option 3, feature 5 is the one to move.
                if (requested[f] || Excluders(settings, static_cast<int>(f), static_cast<int>(settings[f])).empty())
                    continue;
                // When every option is excluded the feature keeps its setting, and the check below
                // finds the conflict still there.
                for (std::size_t o = 0; o < catalogue_.features[f].options.size(); ++o)
                    if (Excluders(settings, static_cast<int>(f), static_cast<int>(o)).empty()) {
                        settings[f] = o;
                        break;
                    }
            }
            bool remained = false;
            // Checked afresh because two requested features that clash with each other are never
            // moved.
            for (std::size_t f = 0; f < settings.size(); ++f)
                remained = remained || !Excluders(settings, static_cast<int>(f), static_cast<int>(settings[f])).empty();
            outcome = remained ? SETOPTIONS_RESULT_CONFLICT_REMAINED : SETOPTIONS_RESULT_CONFLICT_RESOLVED;
        }
        // The settings are stored even if a conflict remains; the caller learns of it only through
        // *result.
        if (devmode == nullptr)
            current_ = settings;
        else
            WriteSettings(devmode, settings);
        // Written separately because WriteSettings covers catalogue features only. The devmode was
        // already accepted by ReadSettings, so the mark's byte lies inside its private data.
        if (ticketMark.has_value()) {
            if (devmode == nullptr)
                currentTicketMark_ = *ticketMark;
            else
                reinterpret_cast<BYTE*>(devmode)[devmode->dmSize + kTicketMarkOffset] = *ticketMark ? 1 : 0;
        }
        if (written != nullptr) *written = applied;
        if (result != nullptr) *result = outcome;
        return hr;
    }

    HRESULT DoEnumConstrainedOptions(const DEVMODEW* devmode, DWORD cbSize, LPCSTR feature, LPCSTR** list, DWORD* count)
    {
        Enter("EnumConstrainedOptions", feature != nullptr ? feature : "");
        int index = FeatureIndex(feature);
        std::vector<std::size_t> settings;
        if (index < 0 || list == nullptr || count == nullptr || !ReadSettings(devmode, cbSize, settings))
            return E_INVALIDARG;
        // The list handed out by the previous call shares this storage, so a caller may use it
        // only until the next call.
        constrained_.clear();
        // Tries each option of the feature against the present settings of the others, whichever
        // option is chosen now.
        for (std::size_t o = 0; o < optionLists_[index].size(); ++o)
            if (!Excluders(settings, index, static_cast<int>(o)).empty()) constrained_.push_back(optionLists_[index][o]);
        *list = constrained_.empty() ? nullptr : constrained_.data();
        *count = static_cast<DWORD>(constrained_.size());
        // Having nothing constrained is reported as E_FAIL with a null list and a count of 0,
        // whereas DoWhyConstrained returns S_OK for its empty answer.
        return constrained_.empty() ? E_FAIL : S_OK;
    }

    HRESULT DoWhyConstrained(const DEVMODEW* devmode, DWORD cbSize, LPCSTR feature, LPCSTR option,
                             const PRINT_FEATURE_OPTION** pairs, DWORD* count)
    {
        Enter("WhyConstrained", std::string(feature ? feature : "") + "=" + (option ? option : ""));
        int f = FeatureIndex(feature);
        int o = OptionIndex(f, option);
        std::vector<std::size_t> settings;
        // o is negative for an unknown feature too, so this one test covers both names.
        if (o < 0 || pairs == nullptr || count == nullptr || !ReadSettings(devmode, cbSize, settings))
            return E_INVALIDARG;
        // Replaces the pairs of the previous call, whose pointer is then no longer valid.
        why_ = Excluders(settings, f, o);
        *pairs = why_.empty() ? nullptr : why_.data();
        *count = static_cast<DWORD>(why_.size());
        return S_OK;
    }

    HRESULT DoEnumFeatures(LPCSTR** list, DWORD* count)
    {
        Enter("EnumFeatures");
        // The list was made in the constructor and does not change, so the pointer given out holds
        // for the core's life. The ticket mark is not in it.
        if (list == nullptr || count == nullptr) return E_POINTER;
        *list = featureList_.data();
        *count = static_cast<DWORD>(featureList_.size());
        return S_OK;
    }

    HRESULT DoEnumOptions(LPCSTR feature, LPCSTR** list, DWORD* count)
    {
        Enter("EnumOptions", feature != nullptr ? feature : "");
        int index = FeatureIndex(feature);
        // Index is tested first, as it selects the inner list whose fixed storage is handed out.
        if (index < 0 || list == nullptr || count == nullptr) return E_INVALIDARG;
        *list = optionLists_[index].data();
        *count = static_cast<DWORD>(optionLists_[index].size());
        return S_OK;
    }

    HRESULT DoGetFontSubstitution(LPCWSTR font, LPCWSTR* device)
    {
        Enter("GetFontSubstitution");
        if (font == nullptr || device == nullptr) return E_INVALIDARG;
        // The text returned belongs to fonts_ and lasts only until the next successful
        // DoSetFontSubstitution, which replaces the whole table. A font without a substitute gives
        // S_FALSE and a null device.
        auto it = fonts_.find(font);
        *device = it == fonts_.end() ? nullptr : it->second.c_str();
        return it == fonts_.end() ? S_FALSE : S_OK;
    }

    HRESULT DoSetFontSubstitution(LPCWSTR font, LPCWSTR device)
    {
        Enter("SetFontSubstitution");
        if (font == nullptr || *font == 0) return E_INVALIDARG;
        std::map<std::u16string, std::u16string> changed = fonts_;
        // A null or empty device removes the substitution; removing one that does not exist also
        // succeeds.
        if (device == nullptr || *device == 0)
            changed.erase(font);
        else
            changed[font] = device;
        // The table changes only when its keeper took the change.
        const HRESULT kept = KeepFonts(changed);
        // fonts_ is still the old table here, so memory and printer do not drift apart when
        // storing fails.
        if (FAILED(kept)) return kept;
        fonts_ = std::move(changed);
        return S_OK;
    }

protected:
    // Where the font substitution table lives beyond this object: a core
    // bound to a printer keeps it with the printer; a free one only here.
    virtual HRESULT KeepFonts(const std::map<std::u16string, std::u16string>&) { return S_OK; }

    // One constraint seen from one of its features: that feature's option,
    // the other feature and its option (kAnyOn: any option but "None",
    // "False" and "Off").
    struct ConstraintSide {
        int option;
        int other;
        int otherOption;
    };
    // Both marks are negative so that they cannot be mistaken for an option index.
    static constexpr int kAnyOn = -1;
    static constexpr int kNoOption = -2;

    CoreCatalogue catalogue_;
    // Keyed by views of the catalogue's keywords, which live as long as the
    // state, so that a lookup by a caller's text builds no string.
    std::unordered_map<std::string_view, int> featureIndex_;
    std::vector<std::vector<ConstraintSide>> sides_;
    // Byte offset of the 16-bit size field within the core private data; the feature bytes start
    // two bytes after it.
    WORD sizeField_;
    WORD privateSize_ = 0;
    std::vector<const char*> featureList_;
    std::vector<std::vector<const char*>> optionLists_;
    std::vector<std::size_t> defaults_;
    // The settings used when a call passes no devmode; they start as the defaults, with
    // currentTicketMark_ beside them.
    std::vector<std::size_t> current_;
    bool currentTicketMark_ = false;
    static constexpr std::size_t kKeptCalls = 4096;
    std::vector<std::string> calls_ = std::vector<std::string>(kKeptCalls);
    // The slot the next call will be written to, while callCount_ says how many slots hold a kept
    // call.
    std::size_t nextCall_ = 0;
    std::size_t callCount_ = 0;
    std::map<std::u16string, std::u16string> fonts_;
    std::vector<const char*> constrained_;
    std::vector<PRINT_FEATURE_OPTION> why_;
};

// The COM object around the state for one of the two helper interfaces.
template <class Interface>
class CoreHelper : public Interface, public CoreState {
public:
    CoreHelper(CoreCatalogue catalogue, WORD sizeField, const IID& iid)
        : CoreState(std::move(catalogue), sizeField), iid_(iid)
    {
    }
    virtual ~CoreHelper() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        // All accepted identifiers get the same Interface pointer, so callers can compare pointers
        // to tell whether two are one object. The cast names Interface because CoreState is a
        // second base without COM methods.
        if (riid == IID_IUnknown || riid == IID_IPrintCoreHelper || riid == iid_) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because the object may be gone by the time it is
        // returned.
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* d, DWORD s, LPCSTR f, LPCSTR* o) override
    {
        return DoGetOption(d, s, f, o);
    }
    HRESULT STDMETHODCALLTYPE SetOptions(DEVMODEW* d, DWORD s, BOOL r, const PRINT_FEATURE_OPTION* p, DWORD c,
                                         DWORD* w, DWORD* res) override
    {
        return DoSetOptions(d, s, r, p, c, w, res);
    }
    HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(const DEVMODEW* d, DWORD s, LPCSTR f, LPCSTR** l,
                                                     DWORD* c) override
    {
        return DoEnumConstrainedOptions(d, s, f, l, c);
    }
    HRESULT STDMETHODCALLTYPE WhyConstrained(const DEVMODEW* d, DWORD s, LPCSTR f, LPCSTR o,
                                             const PRINT_FEATURE_OPTION** p, DWORD* c) override
    {
        return DoWhyConstrained(d, s, f, o, p, c);
    }
    HRESULT STDMETHODCALLTYPE EnumFeatures(LPCSTR** l, DWORD* c) override { return DoEnumFeatures(l, c); }
    HRESULT STDMETHODCALLTYPE EnumOptions(LPCSTR f, LPCSTR** l, DWORD* c) override { return DoEnumOptions(f, l, c); }
    HRESULT STDMETHODCALLTYPE GetFontSubstitution(LPCWSTR f, LPCWSTR* d) override { return DoGetFontSubstitution(f, d); }
    HRESULT STDMETHODCALLTYPE SetFontSubstitution(LPCWSTR f, LPCWSTR d) override { return DoSetFontSubstitution(f, d); }
    HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID rclsid, IUnknown* outer, DWORD, REFIID riid,
                                                          LPVOID* object) override
    {
        Enter("CreateInstanceOfMSXMLObject");
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        // *object is already null at this point, so the refusals below leave the caller no stray
        // pointer.
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (rclsid != CLSID_DOMDocument60 && rclsid != CLSID_MXNamespaceManager60) return CLASS_E_CLASSNOTAVAILABLE;
        return CreateXmlDomObject(rclsid, riid, object);
    }

private:
    IID iid_;
    // Starts at 1: whoever creates the object owns that reference and gives it up with Release.
    std::atomic<ULONG> references_{1};
};

// Texts of the data file are Latin-1: each byte is the character of that value.
std::u16string Latin1ToWide(const std::string& text)
{
    std::u16string wide;
    // Read as unsigned, since a signed 0xE9 would widen to 0xFFE9 instead of U+00E9.
    for (unsigned char c : text) wide.push_back(c);
    return wide;
}

// The printer data value that keeps a bound core's font substitution table:
// UTF-16 names, each ended by a zero code unit, a TrueType name followed by
// its device font, pair after pair; an empty name ends the table.
constexpr char16_t kFontTableValue[] = u"CoreFontSubstitutes";

std::vector<BYTE> FontTableBytes(const std::map<std::u16string, std::u16string>& fonts)
{
    // Arial with the device font Helvetica gives 5 + 1 + 9 + 1 units and the end mark, 17 units or
    // 34 bytes. An empty table is the end mark alone, 2 bytes.
    std::u16string units;
    for (const auto& [font, device] : fonts) {
        units.append(font).push_back(u'\0');
        units.append(device).push_back(u'\0');
    }
    units.push_back(u'\0');
    const auto* first = reinterpret_cast<const BYTE*>(units.data());
    return std::vector<BYTE>(first, first + units.size() * sizeof(char16_t));
}

// The pairs of a stored table, up to its end mark or the end of the data; a
// TrueType name without its device font (cut-off data) is dropped.
std::map<std::u16string, std::u16string> FontTableFromBytes(const std::vector<BYTE>& bytes)
{
    // The division drops an odd last byte. The bytes are copied into a string because a byte
    // vector may not be read as char16_t directly.
    std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
    if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    std::map<std::u16string, std::u16string> fonts;
    std::size_t at = 0;
    const auto nextName = [&](std::u16string& name) {
        const std::size_t end = units.find(u'\0', at);
        // A name with no zero after it was cut off and ends the reading, so a half-stored name is
        // never taken for a whole one.
        if (end == std::u16string::npos) return false;
        name = units.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::u16string font, device;
    // An empty font name is the end mark. An empty device name only drops its own pair, and
    // reading goes on; of two pairs for one font the later wins.
    while (nextName(font) && !font.empty() && nextName(device))
        if (!device.empty()) fonts[font] = device;
    return fonts;
}

class PostScriptCore final : public CoreHelper<IPrintCoreHelperPS> {
public:
    explicit PostScriptCore(CoreCatalogue catalogue) : CoreHelper(std::move(catalogue), 114, IID_IPrintCoreHelperPS) {}

    // Binds the core to the printer: its font substitution table is the one
    // stored with the printer, and every change is stored there again.
    void BindPrinter(const std::u16string& printer)
    {
        // Set before the printer is opened, so later changes are still sent to it if this attempt
        // to open it fails.
        printer_ = printer;
        HANDLE handle = nullptr;
        if (!::OpenPrinterW(printer_.c_str(), &handle, nullptr)) return;
        DWORD type = 0, needed = 0;
        // The first call passes no buffer and only asks for the size; the second fetches the data.
        DWORD status = ::GetPrinterDataExW(handle, u"PrinterDriverData", kFontTableValue, &type, nullptr, 0, &needed);
        std::vector<BYTE> bytes(needed);
        if ((status == ERROR_MORE_DATA || status == ERROR_SUCCESS) && needed != 0)
            status = ::GetPrinterDataExW(handle, u"PrinterDriverData", kFontTableValue, &type, bytes.data(), needed,
                                         &needed);
        ::ClosePrinter(handle);
        // If the value is absent or of another type, the table is left as it was.
        if (status == ERROR_SUCCESS && type == REG_BINARY) fonts_ = FontTableFromBytes(bytes);
    }

    HRESULT STDMETHODCALLTYPE GetGlobalAttribute(LPCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override
    {
        Enter("GetGlobalAttribute", attribute != nullptr ? attribute : "");
        if (attribute == nullptr || type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
        auto it = catalogue_.globals.find(attribute);
        // An attribute the data file lacks gives E_FAIL, while a null argument gives E_INVALIDARG,
        // so callers can tell the two apart.
        if (it == catalogue_.globals.end()) return E_FAIL;
        return AnswerText(std::string("G|") + attribute, it->second, type, data, size);
    }

    HRESULT STDMETHODCALLTYPE GetFeatureAttribute(LPCSTR feature, LPCSTR attribute, DWORD* type, const BYTE** data,
                                                  DWORD* size) override
    {
        Enter("GetFeatureAttribute", std::string(feature ? feature : "") + " " + (attribute ? attribute : ""));
        int index = FeatureIndex(feature);
        if (index < 0 || attribute == nullptr || type == nullptr || data == nullptr || size == nullptr)
            return E_INVALIDARG;
        const CoreFeature& f = catalogue_.features[index];
        std::string key = std::string("F|") + feature + "|" + attribute;
        std::string name = attribute;
        if (name == "DisplayName") return AnswerWide(key, f.text, type, data, size);
        if (name == "DefaultOption") return AnswerText(key, f.defaultOption, type, data, size);
        if (name == "UIType") return AnswerText(key, f.uiType, type, data, size);
        // Only the group InstallableOptions is named; for any other group the answer is an empty
        // text, a single zero byte.
        if (name == "OpenGroupType")
            return AnswerText(key, f.group == "InstallableOptions" ? f.group : std::string(), type, data, size);
        // A feature without an order dependency matches neither this nor the next test and ends in
        // E_FAIL.
        if (name == "OrderDependencySection" && f.hasOrder) return AnswerText(key, f.orderSection, type, data, size);
        if (name == "OrderDependencyValue" && f.hasOrder) {
            LONG value = static_cast<LONG>(f.orderValue);
            std::vector<BYTE>& block = answers_[key];
            // The number is copied into the block because the answer must outlive this call, which
            // the local value does not.
            block.assign(reinterpret_cast<const BYTE*>(&value), reinterpret_cast<const BYTE*>(&value) + sizeof value);
            return Answer(block, kADT_DWORD, type, data, size);
        }
        return E_FAIL;
    }

    HRESULT STDMETHODCALLTYPE GetOptionAttribute(LPCSTR feature, LPCSTR option, LPCSTR attribute, DWORD* type,
                                                 const BYTE** data, DWORD* size) override
    {
        Enter("GetOptionAttribute", std::string(feature ? feature : "") + " " + (option ? option : "") + " " +
                                        (attribute ? attribute : ""));
        int f = FeatureIndex(feature);
        int o = OptionIndex(f, option);
        // A non-negative o also proves that feature and option are not null, which the key and the
        // strcmp below rely on.
        if (o < 0 || attribute == nullptr || type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
        const CoreOption& opt = catalogue_.features[f].options[o];
        std::string key = std::string("O|") + feature + "|" + option + "|" + attribute;
        std::string name = attribute;
        if (name == "DisplayName") return AnswerWide(key, opt.text, type, data, size);
        if (name == "Invocation") {
            std::vector<BYTE>& block = answers_[key];
            // Handed out as raw bytes with no zero added, so the caller has to go by *size.
            block.assign(opt.invocation.begin(), opt.invocation.end());
            return Answer(block, kADT_BINARY, type, data, size);
        }
        if (std::strcmp(feature, "PageSize") == 0) return PaperAttribute(key, opt.keyword, name, type, data, size);
        return E_FAIL;
    }

private:
    // Numbers of a data file value in points, as micrometres.
    static std::vector<LONG> PointsToMicrometres(const std::string& text)
    {
        std::vector<LONG> values;
        std::istringstream in(text);
        // One point is 1/72 inch and an inch is 25400 micrometres; adding 0.5 rounds positive
        // values to the nearest. 595 points give 209902.78 and so 209903. Reading stops at the
        // first word that is no number, which is why callers check how many values came back.
        for (double points = 0; in >> points;) values.push_back(static_cast<LONG>(points * 25400.0 / 72.0 + 0.5));
        return values;
    }
    HRESULT AnswerLongs(const std::string& key, const std::vector<LONG>& values, DWORD kind, DWORD* type,
                        const BYTE** data, DWORD* size)
    {
        std::vector<BYTE>& block = answers_[key];
        block.assign(reinterpret_cast<const BYTE*>(values.data()),
                     reinterpret_cast<const BYTE*>(values.data() + values.size()));
        return Answer(block, kind, type, data, size);
    }

    // The paper attributes of a page size, in micrometres: "PaperDimension"
    // (width, height), "ImageableArea" (left, top, right, bottom with the
    // vertical members counted upward from the lower edge, as the data file
    // gives them), and for the custom page size "ParamCustomPageSize" (order,
    // minimum, maximum of the width, then of the height) and "HWMargins"
    // (left, bottom, right, top from the data file's "*HWMargins").
    HRESULT PaperAttribute(const std::string& key, const std::string& option, const std::string& name, DWORD* type,
                           const BYTE** data, DWORD* size)
    {
        if (name == "PaperDimension") {
            auto it = catalogue_.paperDimensions.find(option);
            if (it == catalogue_.paperDimensions.end()) return E_FAIL;
            std::vector<LONG> v = PointsToMicrometres(it->second);
            if (v.size() != 2) return E_FAIL;
            return AnswerLongs(key, v, kADT_SIZE, type, data, size);
        }
        if (name == "ImageableArea") {
            auto it = catalogue_.imageableAreas.find(option);
            if (it == catalogue_.imageableAreas.end()) return E_FAIL;
            std::vector<LONG> v = PointsToMicrometres(it->second);
            if (v.size() != 4) return E_FAIL;
            // The data file gives left, bottom, right, top. "18 36 594 756" converts to 6350,
            // 12700, 209550, 266700 and is answered as 6350, 266700, 209550, 12700.
            return AnswerLongs(key, {v[0], v[3], v[2], v[1]}, kADT_RECT, type, data, size);
        }
        if (option != "CustomPageSize") return E_FAIL;
        if (name == "ParamCustomPageSize") {
            std::vector<LONG> values;
            // The order of the two names fixes the layout of the answer, three values for the
            // width and then three for the height. If either is missing the whole attribute fails.
            for (const char* parameter : {"Width", "Height"}) {
                auto it = catalogue_.customSizeParams.find(parameter);
                if (it == catalogue_.customSizeParams.end()) return E_FAIL;
                std::istringstream in(it->second);
                long order = 0;
                std::string unit;
                double low = 0, high = 0;
                // The unit's name is read only to get past it; the limits are taken as points.
                if (!(in >> order >> unit >> low >> high)) return E_FAIL;
                // The limits go back through text so that they are rounded like all other sizes.
                // "1 points 72 612" yields 1, 25400, 215900.
                std::vector<LONG> range = PointsToMicrometres(std::to_string(low) + " " + std::to_string(high));
                values.insert(values.end(), {static_cast<LONG>(order), range[0], range[1]});
            }
            return AnswerLongs(key, values, kADT_CUSTOMSIZEPARAMS, type, data, size);
        }
        if (name == "HWMargins") {
            auto it = catalogue_.globals.find("HWMargins");
            if (it == catalogue_.globals.end()) return E_FAIL;
            std::vector<LONG> v = PointsToMicrometres(it->second);
            if (v.size() != 4) return E_FAIL;
            return AnswerLongs(key, v, kADT_RECT, type, data, size);
        }
        return E_FAIL;
    }

    // Answers stay where they are for the helper's life (map nodes do not move).
    static HRESULT Answer(const std::vector<BYTE>& block, DWORD kind, DWORD* type, const BYTE** data, DWORD* size)
    {
        *type = kind;
        *data = block.data();
        *size = static_cast<DWORD>(block.size());
        return S_OK;
    }
    HRESULT AnswerText(const std::string& key, const std::string& text, DWORD* type, const BYTE** data, DWORD* size)
    {
        std::vector<BYTE>& block = answers_[key];
        block.assign(text.begin(), text.end());
        // The closing zero is part of the answer and of its size: "None" takes 5 bytes.
        block.push_back(0);
        return Answer(block, kADT_ASCII, type, data, size);
    }
    HRESULT AnswerWide(const std::string& key, const std::string& text, DWORD* type, const BYTE** data, DWORD* size)
    {
        std::u16string wide = Latin1ToWide(text);
        std::vector<BYTE>& block = answers_[key];
        // The + 1 in the end pointer takes in the terminator, so "A4" is answered with 3 units, 6
        // bytes.
        block.assign(reinterpret_cast<const BYTE*>(wide.c_str()),
                     reinterpret_cast<const BYTE*>(wide.c_str() + wide.size() + 1));
        return Answer(block, kADT_UNICODE, type, data, size);
    }

    HRESULT KeepFonts(const std::map<std::u16string, std::u16string>& fonts) override
    {
        // An unbound core reports success, and its table then lives in fonts_ alone.
        if (printer_.empty()) return S_OK;
        PRINTER_DEFAULTSW access{};
        // Writing printer data needs administer access; BindPrinter, which only reads, asks for no
        // particular access.
        access.DesiredAccess = PRINTER_ACCESS_ADMINISTER;
        HANDLE handle = nullptr;
        if (!::OpenPrinterW(printer_.c_str(), &handle, &access)) return HRESULT_FROM_WIN32(::GetLastError());
        const std::vector<BYTE> bytes = FontTableBytes(fonts);
        const DWORD status = ::SetPrinterDataExW(handle, u"PrinterDriverData", kFontTableValue, REG_BINARY,
                                                 bytes.data(), static_cast<DWORD>(bytes.size()));
        ::ClosePrinter(handle);
        // The error comes from the call's own return value, so closing the printer in between
        // cannot disturb it. A failure makes DoSetFontSubstitution keep the old table.
        return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
    }

    // Each attribute has its own block, keyed by G, F or O and the names asked for, so a new
    // question leaves earlier answers in place. Asking again refills the block with equal bytes,
    // as the catalogue stays fixed.
    std::map<std::string, std::vector<BYTE>> answers_;
    std::u16string printer_;
};

class UnidrvCore final : public CoreHelper<IPrintCoreHelperUni> {
public:
    UnidrvCore() : CoreHelper(UnidrvTestCatalogue(), 8, IID_IPrintCoreHelperUni) {}
};

// Crosses from the interface to the CoreState base of the same object. The result is null for a
// null pointer or an object of another kind, and the callers below all test for that.
CoreState* StateOf(IPrintCoreHelper* core) { return dynamic_cast<CoreState*>(core); }

}  // namespace
}  // namespace platform

namespace machine {

IPrintCoreHelperPS* CreatePostScriptCore(const std::u16string& dataFile)
{
    std::ifstream in(HostPath(dataFile), std::ios::binary);
    if (!in) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    platform::CoreCatalogue catalogue = platform::ParsePrinterDataFile(text.str());
    // Tested on what the file itself yielded, before AddPostScriptCoreFeatures is given the
    // catalogue.
    if (catalogue.features.empty()) {
        ::SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    platform::AddPostScriptCoreFeatures(catalogue);
    // The caller owns the object's first reference and ends its life with Release.
    return new platform::PostScriptCore(std::move(catalogue));
}

IPrintCoreHelperPS* CreatePostScriptCore(const std::u16string& dataFile, const std::u16string& printerName)
{
    IPrintCoreHelperPS* core = CreatePostScriptCore(dataFile);
    // The cast holds because the one-argument form creates nothing but PostScriptCore. A printer
    // that cannot be opened is not reported; the core is returned all the same.
    if (core != nullptr) static_cast<platform::PostScriptCore*>(core)->BindPrinter(printerName);
    return core;
}

IPrintCoreHelperUni* CreateUnidrvCore() { return new platform::UnidrvCore(); }

std::vector<std::string> CoreCalls(IPrintCoreHelper* core)
{
    platform::CoreState* state = platform::StateOf(core);
    return state != nullptr ? state->Calls() : std::vector<std::string>{};
}

void ClearCoreCalls(IPrintCoreHelper* core)
{
    if (platform::CoreState* state = platform::StateOf(core)) state->ClearCalls();
}

WORD CoreDevmodeSize(IPrintCoreHelper* core)
{
    platform::CoreState* state = platform::StateOf(core);
    // Counts the core private data only, without the public DEVMODEW in front of it.
    return state != nullptr ? state->PrivateSize() : 0;
}

bool InitCoreDevmode(IPrintCoreHelper* core, DEVMODEW* devmode, DWORD bufferSize)
{
    platform::CoreState* state = platform::StateOf(core);
    return state != nullptr && state->InitDevmode(devmode, bufferSize);
}

std::vector<BYTE> BuildCoreDevmode(IPrintCoreHelper* core, const DEVMODEW* from, const void* block, DWORD blockSize)
{
    platform::CoreState* state = platform::StateOf(core);
    if (state == nullptr || (blockSize != 0 && block == nullptr)) return {};
    const WORD coreSize = state->PrivateSize();
    // dmDriverExtra is a 16-bit field and has to hold the sum of both parts.
    if (std::size_t{coreSize} + blockSize > 0xFFFF) return {};
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + coreSize);
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    // Fills in the defaults first, so whatever is not copied from the source below is already
    // valid.
    state->InitDevmode(devmode, static_cast<DWORD>(bytes.size()));
    // A devmode whose core data this core cannot read (another driver's,
    // or damaged) still gives its public part, which the core validates as
    // an application's; its own data starts at the defaults.
    const bool publicPart = from != nullptr && from->dmSize == sizeof(DEVMODEW);
    if (publicPart && state->HoldsSettings(from)) {
        // HoldsSettings proved that the source has at least coreSize bytes of private data, so
        // this many can be read. Settings and ticket mark come along; a plug-in block behind them
        // does not.
        std::memcpy(bytes.data(), from, bytes.size());
    } else if (publicPart) {
        std::memcpy(bytes.data(), from, sizeof(DEVMODEW));
    }
    devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    // Set after the copies, as each brings in the source's own value: a core share of 136 with a
    // block of 64 gives 200. It must also come before the insert, which may move the bytes and
    // leave devmode dangling.
    devmode->dmDriverExtra = static_cast<WORD>(coreSize + blockSize);
    const auto* first = static_cast<const BYTE*>(block);
    if (blockSize != 0) bytes.insert(bytes.end(), first, first + blockSize);
    return bytes;
}

BYTE* PluginBlockOf(IPrintCoreHelper* core, const DEVMODEW* devmode, DWORD signature)
{
    platform::CoreState* state = platform::StateOf(core);
    if (state == nullptr || devmode == nullptr || devmode->dmSize != sizeof(DEVMODEW)) return nullptr;
    // The block's header: its size and its signature, 32 bits each.
    constexpr std::size_t kHeader = 8;
    const std::size_t coreSize = state->PrivateSize();
    const std::size_t extra = devmode->dmDriverExtra;
    // Both header fields must lie within the stated extra data before they are read; this also
    // keeps the subtraction below from wrapping.
    if (extra < coreSize + kHeader) return nullptr;
    // Points into the caller's devmode, not at a copy, so changes made through the result change
    // that devmode.
    auto* block = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(devmode)) + devmode->dmSize + coreSize;
    const std::span<const std::uint8_t> header(block, kHeader);
    const DWORD size = win::LoadLe32(header, 0);
    // The block's size counts its own header, so less than 8 is refused. With 200 extra bytes and
    // a core share of 136 it may be 64 at most.
    if (win::LoadLe32(header, 4) != signature || size < kHeader || size > extra - coreSize) return nullptr;
    return block;
}

}  // namespace machine
