/*
 * Turns the current options into PostScript feature blocks and writes them at four points of the
 * job. OnCommand picks the point; CollectInvocations builds the sorted records, and the two write
 * methods filter them by section. CollectInvocation reads a feature's option, invocation and order
 * dependency in turn, and drops the feature if one is lacking. Both setup commands store the
 * public devmode in devmodeCopy_, and OnBeginPageSetup compares each page with that copy, so a
 * setup command has to come before the first page; otherwise the page is compared with a zeroed
 * devmode.
 */
#include "dxdinvocation.h"

#include <algorithm>
#include <cstdlib>
#include <list>

#include "devicemodelmgrps.h"
#include "support/convert.h"

namespace Kvpf {
namespace {

std::vector<std::string> SplitBlanks(const std::string& text)
{
    std::vector<std::string> tokens;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
        const std::size_t start = p;
        while (p < text.size() && text[p] != ' ' && text[p] != '\t') ++p;
        // Runs of blanks yield no empty tokens; after trailing blanks p equals start and nothing
        // is added.
        if (p > start) tokens.push_back(text.substr(start, p - start));
    }
    return tokens;
}

bool ParseOrder(const std::string& text, double& order)
{
    char* end = nullptr;
    order = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number, which tells a real 0 from text that
    // is not a number.
    return end != text.c_str();
}

}  // namespace

bool DXDInvocation::ReadPlainOption(const std::string& feature, std::string& option)
{
    return accessor_ != nullptr && accessor_->CDeviceModelMgr::GetOptionA(feature, option) == S_OK;
}

bool DXDInvocation::PagesAcrossPaper()
{
    std::string booklet;
    // A booklet settles the question before the pages per sheet are read. Otherwise 2 and 6 count
    // as lying across, while 4, or a value that cannot be read, does not.
    if (ReadPlainOption("BookletLayout", booklet) && booklet == "On") return true;
    std::int32_t perSheet = 0;
    return accessor_ != nullptr && accessor_->GetOptionInt("%PagePerSheet", perSheet) == S_OK &&
           (perSheet == 2 || perSheet == 6);
}

bool DXDInvocation::GetInvocation(const std::string& feature, const std::string& option, std::string& text)
{
    if (accessor_ == nullptr) return false;
    std::string invocationFeature = feature;
    std::string invocationOption = option;
    // The text may already hold the size line when a later step fails, so it is only meaningful
    // when the answer is true.
    text.clear();
    if (feature == "dxdCustomPageSize") {
        if (option.empty()) return false;
        const std::vector<std::string> tokens = SplitBlanks(option);
        if (tokens.size() != 5) return false;
        // The first two numbers change places and the other three give way to fixed ones: "595 842
        // 0 0 0" becomes "842 595 0 0 1". The line goes in front of the invocation, which finds
        // the numbers on the stack.
        text = tokens[1] + " " + tokens[0] + " 0 0 1 " + "\r\n";
        invocationOption = "True";
    } else if (feature == "dxdInputSlot" && option == "ManualFeed") {
        // Manual feed is an option of the input slot, but its invocation is kept under a feature
        // of its own.
        invocationFeature = "dxdManualFeed";
        invocationOption = "True";
    }
    std::vector<std::string> values;
    if (accessor_->GetOptionAttributeList(invocationFeature, invocationOption, "*Invocation:", values) != S_OK ||
        values.empty())
        return false;
    text += values.front();
    return true;
}

bool DXDInvocation::GetCustomPageSizeInvocation(std::string& text)
{
    if (accessor_ == nullptr || publicDevmode_ == nullptr) return false;
    std::vector<std::string> values;
    if (accessor_->GetOptionAttributeList("dxdCustomPageSize", "True", "*Invocation:", values) != S_OK ||
        values.empty())
        return false;
    // The devmode gives tenths of a millimetre. A4, 2970 by 2100, comes to about 842 and 595
    // points, length first, in the same order as GetInvocation writes them.
    const std::int32_t length = ConvertTenthMmToPoints(publicDevmode_->dmPaperLength);
    const std::int32_t width = ConvertTenthMmToPoints(publicDevmode_->dmPaperWidth);
    text = std::to_string(length) + " " + std::to_string(width) + " 0 0 1 " + "\r\n" + values.front();
    return true;
}

bool DXDInvocation::GetOrderDependency(const std::string& feature, InvocationRecord& record)
{
    if (accessor_ == nullptr) return false;
    bool manualFeed = false;
    if (feature == "dxdInputSlot") {
        std::string slot;
        manualFeed = accessor_->GetOptionA(feature, slot) == S_OK && slot == "ManualFeed";
    }
    std::vector<std::string> values;
    // For manual feed the order and section come from "dxdManualFeed", in line with where
    // GetInvocation takes the text from.
    if (accessor_->GetFeatureAttributeList(manualFeed ? "dxdManualFeed" : feature, "*OrderDependency:", values) !=
            S_OK ||
        values.empty())
        return false;
    const std::vector<std::string> tokens = SplitBlanks(values.front());
    // Exactly three tokens are accepted: "10 AnySetup *PageSize" gives order 10, section
    // "AnySetup" and keyword "*PageSize".
    if (tokens.size() != 3) return false;
    if (!ParseOrder(tokens[0], record.order)) return false;
    record.section = tokens[1];
    // The block is still announced as an input slot, so it reads "*InputSlot ManualFeed".
    record.ppdKeyword = manualFeed ? "*InputSlot" : tokens[2];
    return true;
}

bool DXDInvocation::CollectInvocation(const std::string& feature, std::vector<InvocationRecord>& records)
{
    // Manual feed is sent through the record of "dxdInputSlot"; a record of its own would send it
    // twice.
    if (feature == "dxdManualFeed") return false;
    std::string value;
    // With the bin on "Auto" no slot is selected in the job.
    if (feature == "dxdInputSlot" && ReadPlainOption("InputBin", value) && value == "Auto") return false;

    InvocationRecord record;
    record.feature = feature;
    bool found = ReadPlainOption(feature, record.option);
    // The two-sided printing names the edge the pages are bound on, as they
    // are read; where the pages lie across the paper that is the paper's
    // other edge, so that the back of each sheet (a booklet's folded) reads
    // upright and in order.
    if (found && feature == "dxdDuplex" && PagesAcrossPaper())
        record.option = record.option == "DuplexNoTumble" ? "DuplexTumble"
                        : record.option == "DuplexTumble" ? "DuplexNoTumble"
                                                          : record.option;
    // The lookup uses the option after any turn of the binding edge, so the invocation and the
    // option named in the block agree.
    found = found && GetInvocation(feature, record.option, record.invocation);
    // A custom page size takes its numbers from the public devmode. This replaces the earlier
    // result, even where the option of "dxdCustomPageSize" could not be read.
    if (feature == "dxdCustomPageSize" && ReadPlainOption("PageSize", value) && value == "CustomPageSize")
        found = GetCustomPageSizeInvocation(record.invocation);
    if (!found || !GetOrderDependency(feature, record)) return false;
    records.push_back(std::move(record));
    return true;
}

std::vector<InvocationRecord> DXDInvocation::CollectInvocations()
{
    std::vector<InvocationRecord> records;
    std::list<std::string> features;
    if (accessor_ == nullptr || FAILED(accessor_->EnumFeaturesToList(features))) return records;
    for (const std::string& feature : features) CollectInvocation(feature, records);
    std::stable_sort(records.begin(), records.end(),
                     [](const InvocationRecord& a, const InvocationRecord& b) { return a.order < b.order; });
    return records;
}

void DXDInvocation::WritePrologRecords(const std::vector<InvocationRecord>& records)
{
    std::string text;
    for (const InvocationRecord& r : records) {
        if (r.section != "Prolog") continue;
        // The bracket pushes a mark and "stopped" catches an error inside the block. "cleartomark"
        // then removes whatever is left on the stack, so that a failing feature does not end the
        // job.
        text += "[{\r\n%%BeginFeature: " + r.ppdKeyword + " " + r.option + "\r\n" + r.invocation +
                "\r\n%%EndFeature\r\n} stopped cleartomark\r\n";
    }
    if (!text.empty()) WriteString(text);
}

void DXDInvocation::WriteSetupRecords(const std::vector<InvocationRecord>& records, std::size_t first,
                                      std::size_t last)
{
    std::string text;
    // The range is cut off at the end of the list, and a first equal to the size writes nothing.
    for (std::size_t i = first; i < last && i < records.size(); ++i) {
        const InvocationRecord& r = records[i];
        if (r.section != "AnySetup") continue;
        text += "featurebegin{\r\n%%BeginFeature: " + r.ppdKeyword;
        // A custom size's keyword carries its numbers in the invocation.
        if (r.ppdKeyword != "*CustomPageSize") text += " " + r.option;
        text += "\r\n" + r.invocation + "\r\n%%EndFeature\r\n}featurecleanup\r\n";
    }
    if (!text.empty()) WriteString(text);
}

void DXDInvocation::OnBeginPageSetup()
{
    if (publicDevmode_ == nullptr || accessor_ == nullptr) return;
    const DEVMODEW& now = *publicDevmode_;
    // This is a reference to the stored copy, so the copy may be replaced only after all the
    // comparisons.
    const DEVMODEW& before = devmodeCopy_;
    std::vector<const char*> changed;
    if (now.dmPaperLength != before.dmPaperLength || now.dmPaperWidth != before.dmPaperWidth ||
        now.dmPaperSize != before.dmPaperSize)
        changed.insert(changed.end(), {"dxdPageSize", "dxdPageRegion", "dxdCustomPageSize", "dxdMediaType"});
    if (now.dmCollate != before.dmCollate) changed.push_back("dxdCollate");
    if (now.dmDuplex != before.dmDuplex) changed.push_back("dxdDuplex");
    if (now.dmOrientation != before.dmOrientation) changed.push_back("dxdOrientation");
    if (now.dmDefaultSource != before.dmDefaultSource) {
        // On an N-up sheet a new source would apply to the pages already
        // placed on it.
        std::int32_t perSheet = 0;
        // The slot is sent again only when the count reads as exactly 1; if it cannot be read, the
        // slot is left alone.
        if (accessor_->GetOptionInt("%PagePerSheet", perSheet) == S_OK && perSheet == 1)
            changed.push_back("dxdInputSlot");
    }

    std::vector<InvocationRecord> changedRecords;
    // A changed feature without a complete record adds nothing here, and if none has one, nothing
    // is written for the page.
    for (const char* feature : changed) CollectInvocation(feature, changedRecords);
    if (!changedRecords.empty()) {
        double lowest = changedRecords.front().order;
        for (const InvocationRecord& r : changedRecords) lowest = std::min(lowest, r.order);
        // Everything set after the lowest changed feature is set again, so
        // that later features see the new page as they did at setup.
        const std::vector<InvocationRecord> all = CollectInvocations();
        std::size_t first = all.size();
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Exact comparison works because both orders are parsed from the same description
            // text. With orders 10, 20, 20, 30, 40 and changes at 30 and 20, first becomes 1 and
            // the records from the first 20 onwards are sent.
            if (all[i].order == lowest) {
                first = i;
                break;
            }
        }
        WriteSetupRecords(all, first, all.size());
    }
    // Taken even when nothing was written, so that a change is looked at once and not again on
    // every following page.
    devmodeCopy_ = now;
}

HRESULT DXDInvocation::OnCommand(DWORD index)
{
    switch (index) {
    case PSINJECT_BEGINPROLOG: WritePrologRecords(CollectInvocations()); break;
    case PSINJECT_BEGINSETUP: {
        const std::vector<InvocationRecord> records = CollectInvocations();
        // Without a "KVOutputMode" record the whole list is written. With one at index 2, last is
        // 3 and records 0 to 2 go out here.
        std::size_t last = records.size();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].feature == "KVOutputMode") {
                last = i + 1;
                break;
            }
        }
        WriteSetupRecords(records, 0, last);
        if (publicDevmode_ != nullptr) devmodeCopy_ = *publicDevmode_;
        break;
    }
    case PSINJECT_ENDSETUP: {
        const std::vector<InvocationRecord> records = CollectInvocations();
        // The full list is written from the start, so the records already sent at the beginning of
        // the setup are sent a second time.
        WriteSetupRecords(records, 0, records.size());
        if (publicDevmode_ != nullptr) devmodeCopy_ = *publicDevmode_;
        break;
    }
    case PSINJECT_BEGINPAGESETUP: OnBeginPageSetup(); break;
    default: break;
    }
    return S_OK;
}

}  // namespace Kvpf
