// The base of the PostScript feature objects: setting readers and the
// standard text frames.
#include "invocation.h"

#include "idevicemodelmgr.h"
#include "renderingfunction.h"

namespace Kvpf {

void CInvocation::OnBeginDefaults(std::string&) {}
void CInvocation::WriteProcSet(std::string&) {}
void CInvocation::OnBeginSetup(std::string&) {}
void CInvocation::OnEndSetup(std::string&) {}
void CInvocation::OnBeginPageSetup(std::string&) {}
void CInvocation::OnEndPageSetup(std::string&) {}
void CInvocation::OnBeginSheet(std::string&) {}
void CInvocation::OnEndSheet(std::string&) {}
void CInvocation::OnShowPage(std::string&) {}

void CInvocation::SetContext(IDeviceModelMgr* settings, std::vector<std::string>* procSetNames)
{
    settings_ = settings;
    procSetNames_ = procSetNames;
}

// False for an unreadable setting, as is IsOptionOtherThan, so the two are not opposites:
// CSignatureAutoFit::OnEndSetup passes its BookletLayout test when that setting cannot be read.
bool CInvocation::IsOption(const char* setting, const char* keyword) const
{
    std::string option;
    return GetOption(setting, option) && option == keyword;
}

bool CInvocation::IsOptionOtherThan(const char* setting, const char* keyword) const
{
    std::string option;
    return GetOption(setting, option) && option != keyword;
}

bool CInvocation::IsOptionReadable(const char* setting) const
{
    std::string option;
    return GetOption(setting, option);
}

bool CInvocation::GetOption(const char* setting, std::string& option) const
{
    option.clear();
    if (settings_ == nullptr || setting == nullptr || FAILED(settings_->GetOptionA(setting, option))) {
        // Cleared again in case the failed read left text behind: CStapleForAFinisher ignores the
        // result and compares the string as it is.
        option.clear();
        return false;
    }
    return true;
}

bool CInvocation::GetOptionInt(const char* setting, std::int32_t& value) const
{
    value = 0;
    if (settings_ == nullptr || setting == nullptr || FAILED(settings_->GetOptionInt(setting, value))) {
        // CColorBalance::WriteImageAdjustment ignores the result and takes 0 as unchanged.
        value = 0;
        return false;
    }
    return true;
}

// Inserts value and body as they stand, so a caller must keep value to one line and escape text
// taken from a setting first, as CFormOverlay does with the form name.
std::string CInvocation::MakeNonPPDFeature(const std::string& name, const std::string& value, const std::string& body)
{
    return "featurebegin{\r\n%%BeginNonPPDFeature: OEMPlugin" + name + " " + value + "\r\n" + body +
           "\r\n%%EndNonPPDFeature\r\n}featurecleanup\r\n";
}

std::string CInvocation::MakeProcSetCall(const std::string& name, const std::string& op, const std::string& operands)
{
    // The operands also serve as the comment's value. A toner density of 3 gives "3/Custom/ProcSet
    // findresource/settonerdensity get exec"; the slash ends the number, so no space is needed.
    return MakeNonPPDFeature(name, operands, operands + "/Custom/ProcSet findresource/" + op + " get exec");
}

std::string CInvocation::MakeGuardedProcSetCall(const std::string& op, const std::string& value,
                                                const std::string& dictionary)
{
    // "2 copy known" leaves the resource and the name on the stack under the test's result, so the
    // guarded part looks the resource up again, above the dictionary operand it has just built.
    return MakeNonPPDFeature(op, value,
                             "/Custom/ProcSet findresource/" + op + " 2 copy known {\r\n" + dictionary +
                                 "/Custom/ProcSet findresource/" + op + " get exec\r\n} if");
}

std::string CInvocation::MakeFeatureInvocation(const std::string& feature, const std::string& option) const
{
    std::vector<std::string> invocation;
    // Callers append the result unchecked, so a failed lookup must add nothing to the job.
    if (settings_ == nullptr || FAILED(settings_->GetOptionAttributeList(feature, option, "*Invocation:", invocation)) ||
        invocation.empty())
        return {};
    return "featurebegin{\r\n%%BeginFeature: *" + feature + " " + option + "\r\n" + invocation.front() +
           "\r\n%%EndFeature\r\n}featurecleanup\r\n";
}

std::string CInvocation::MakeProcSetResource(const std::string& name, const std::string& body)
{
    // Registered even for an empty body: CSignatureAutoFit calls this for the name alone and drops
    // the text.
    if (procSetNames_ != nullptr) procSetNames_->push_back(name);
    return "%%BeginResource: file " + name + "\r\n" + body + "\r\n%%EndResource\r\n";
}

std::string CInvocation::MicrometresToPoints(std::int32_t micrometres)
{
    // For 210000 micrometres the fields become 21000 and 826771, which is 8.26771 inches or about
    // 595.3 points, so 595 after rounding.
    LengthRecord length;
    length.hundredthsOfMillimetre = micrometres / 10;
    length.round = true;
    // 1/100,000 inch; 64-bit so that no paper length overflows.
    length.hundredThousandthsOfInch = static_cast<std::int64_t>(micrometres) * 1000000 / 254000;
    char text[64] = {};
    FormatPoints(length, text);
    return text;
}

}  // namespace Kvpf
