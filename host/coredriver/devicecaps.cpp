/*
 * Answers device-capability queries by pairing the core's own answer, read from its feature
 * options, with whatever the plug-in replies. DeviceCapabilitiesW asks for a count first, and only
 * a usable count of a buffer-filling capability leads to a second, writing call.
 * CallDeviceCapabilities builds a new CoreDriverUI each time and runs CoreAnswer for the count it
 * shows the plug-in, then again to write the entries if the plug-in declines. The core's call
 * record must be cleared before the plug-in runs and read after it, since it decides which source
 * is named.
 */
#include "host/coredriver/devicecaps.h"

#include <algorithm>
#include <cstring>

#include "host/coredriver/corepaper.h"
#include "host/coredriver/corepublicdevmode.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "support/measure.h"
#include "win/devcaps.h"

namespace host::coredriver {

namespace {

struct CapsElement {
    WORD capability;
    DWORD bytes;
};

// The element each buffer-filling capability writes per counted entry.
constexpr CapsElement kCapsElements[] = {
    {DC_PAPERS, 2},  {DC_PAPERSIZE, 8},        {DC_PAPERNAMES, 128}, {DC_BINS, 2},
    {DC_BINNAMES, 48}, {DC_ENUMRESOLUTIONS, 8}, {DC_NUP, 4},
};

// The DWORD form of -1. It must be ruled out before a result is used as a count, because it is not
// zero and would size an enormous buffer.
constexpr DWORD kCapsUnsupported = 0xFFFFFFFFu;

// Fills a whole fixed-width slot: the text is cut to leave room for a terminator and the rest is
// zeroed. With 64 characters, "A4" copies 4 bytes and clears 124, and a 70-unit name keeps 63.
// `characters` must be at least 1, or the subtraction wraps.
void PutWide(const std::string& text, BYTE* slot, std::size_t characters)
{
    const std::u16string wide = machine::FromUtf8(text);
    const std::size_t n = std::min(wide.size(), characters - 1);
    std::memcpy(slot, wide.data(), n * sizeof(char16_t));
    std::memset(slot + n * sizeof(char16_t), 0, (characters - n) * sizeof(char16_t));
}

// The core's own answer, from its printer description: papers and bins by
// their option keywords, the paper sizes the PostScript core knows, duplex
// when it has the feature; -1 for what it does not answer.
DWORD CoreAnswer(IPrintCoreHelper* core, CoreKind kind, WORD capability, BYTE* output)
{
    const bool ps = kind == CoreKind::PostScript;
    // The options of the core's feature; empty when it has none.
    const auto options = [core](const char* feature) {
        // Without a core helper the list is empty, so papers, bins and duplex answer 0.
        return core != nullptr ? CoreFeatureOptions(core, feature) : std::vector<std::string>{};
    };
    switch (capability) {
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES: {
        const char* feature = ps ? kCorePaperFeature : "PaperSize";
        const std::vector<std::string> papers = options(feature);
        // A null output skips the writing but not the count, so both kinds of query count the same
        // list.
        for (std::size_t i = 0; output != nullptr && i < papers.size(); ++i) {
            if (capability == DC_PAPERS) {
                // Ids are positions in the option list counted from 1, so the third paper is 3.
                // Names and sizes walk the same list, which keeps entry i of all three about one
                // paper.
                const WORD id = static_cast<WORD>(i + 1);
                std::memcpy(output + 2 * i, &id, 2);
            } else if (capability == DC_PAPERNAMES) {
                PutWide(papers[i], output + 128 * i, 64);
            } else {
                // A paper without a known dimension still gets its entry, as 0 by 0, so later
                // sizes stay level with their ids and names.
                LONG size[2] = {0, 0};
                if (ps && Dimension(static_cast<IPrintCoreHelperPS*>(core), papers[i], size[0], size[1])) {
                    size[0] = Kvpf::TenthsOfMillimetre(size[0]);
                    size[1] = Kvpf::TenthsOfMillimetre(size[1]);
                }
                std::memcpy(output + 8 * i, size, 8);
            }
        }
        return static_cast<DWORD>(papers.size());
    }
    case DC_BINS:
    case DC_BINNAMES: {
        const std::vector<std::string> bins = options(ps ? "InputSlot" : "InputBin");
        for (std::size_t i = 0; output != nullptr && i < bins.size(); ++i) {
            if (capability == DC_BINS) {
                const WORD id = static_cast<WORD>(256 + i);  // DMBIN_USER onwards
                std::memcpy(output + 2 * i, &id, 2);
            } else {
                // 48 bytes hold 24 UTF-16 units: at most 23 of the name and the terminator.
                PutWide(bins[i], output + 48 * i, 24);
            }
        }
        return static_cast<DWORD>(bins.size());
    }
    case DC_DUPLEX: return options("Duplex").empty() ? 0 : 1;
    case DC_COLLATE: return 1;
    // The degrees by which landscape is turned from portrait.
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return 999;
    default: return kCapsUnsupported;
    }
}

}  // namespace

const char* CapsSourceName(CapsSource source)
{
    switch (source) {
    case CapsSource::PluginCache: return "plug-in cache";
    case CapsSource::Plugin: return "plug-in";
    default: return "core driver";
    }
}

DWORD CapsElementSize(WORD capability)
{
    for (const CapsElement& element : kCapsElements)
        if (element.capability == capability) return element.bytes;
    return 0;
}

DWORD CallDeviceCapabilities(HANDLE printer, const std::string& printerName, CoreKind core, WORD capability,
                             void* output, const DEVMODEW* devmode, CapsSource& source)
{
    CoreDriverUI ui(printer, printerName, core);
    // The core's own count; its entries are written only when they are the
    // answer, into a buffer sized from that count.
    const DWORD own = CoreAnswer(ui.CoreHelper(), core, capability, nullptr);
    // What the plug-in asks of the core from here on shows whether it bound
    // the settings.
    machine::ClearCoreCalls(ui.CoreHelper());
    const std::u16string name = machine::FromUtf8(printerName);
    auto* publicDevmode = const_cast<DEVMODEW*>(devmode);
    void* privateDevmode = devmode != nullptr ? ui.PluginBlock(devmode) : nullptr;
    DWORD result = 0;
    const HRESULT hr = ui.Plugin()->DeviceCapabilities(machine::CoreUIObject(ui.CoreUI()), printer,
                                                       const_cast<WCHAR*>(name.c_str()), capability, output,
                                                       publicDevmode, privateDevmode, own, &result);
    // Every other status, failures included, falls back to the core, which writes its own entries
    // into the same output.
    if (hr != S_OK && hr != S_DEVCAP_OUTPUT_FULL_REPLACEMENT) {
        source = CapsSource::CoreDriver;
        return CoreAnswer(ui.CoreHelper(), core, capability, static_cast<BYTE*>(output));
    }
    source = machine::CoreCalls(ui.CoreHelper()).empty() ? CapsSource::PluginCache : CapsSource::Plugin;
    return result;
}

DeviceCapsAnswer DeviceCapabilitiesW(HANDLE printer, const std::string& printerName, CoreKind core, WORD capability,
                                     const DEVMODEW* devmode)
{
    DeviceCapsAnswer answer;
    CapsSource first = CapsSource::CoreDriver;
    answer.result = CallDeviceCapabilities(printer, printerName, core, capability, nullptr, devmode, first);
    answer.source = first;
    const DWORD element = CapsElementSize(capability);
    if (element == 0 || answer.result == kCapsUnsupported || answer.result == 0) return answer;
    // Five paper names, for example, take 5 * 128 = 640 zeroed bytes.
    answer.output.assign(static_cast<std::size_t>(answer.result) * element, 0);
    // The enumerators of CapsSource run from strongest to weakest, which the std::max below relies
    // on: Plugin then CoreDriver gives CoreDriver.
    CapsSource second = CapsSource::CoreDriver;
    answer.result =
        CallDeviceCapabilities(printer, printerName, core, capability, answer.output.data(), devmode, second);
    // The weakest source of the two calls names the query.
    answer.source = std::max(first, second);
    return answer;
}

}  // namespace host::coredriver
