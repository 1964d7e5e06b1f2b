// The PostScript feature objects of the procedure-set server. Each turns a few
// settings into PostScript at fixed injection points; the server calls the
// same hook of every object in creation order and writes (or, at the end of
// the prolog, collects) what each one returned.
//
// CInvocation is their base: the page context the server refreshes before
// every hook, the setting readers and the standard text frames. A setting is
// "readable" when the accessor's read succeeds; a condition that cannot be
// evaluated is false and the feature writes nothing. No hook reports an
// error. Texts use "\r\n" line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/spooler.h"
#include "win/types.h"

namespace Kvpf {

class COemPDEVPS;
class IDeviceModelMgr;

// What the server knows of the page when it calls a hook.
struct InvocationPageContext {
    // The OEM PDEV of the current device at SHOWPAGE, ENDSETUP and
    // ENDPAGESETUP; null at the other points.
    COemPDEVPS* device = nullptr;
    // The device's paper-margin adjustment, micrometres: left, top, right,
    // bottom.
    RECTL imageableArea{0, 0, 0, 0};
    // dmPaperLength and dmPaperWidth of the public devmode, 0.1 mm.
    std::int16_t paperLength = 0;
    std::int16_t paperWidth = 0;
    // dmPrintQuality of the public devmode: the device space's pixels an
    // inch.
    std::int16_t resolution = 0;
    // dmOrientation is 2.
    bool landscape = false;
    // Two or six pages per sheet with a portrait first page.
    bool rotatedNup = false;
};

class CInvocation {
public:
    CInvocation() = default;
    CInvocation(const CInvocation&) = delete;
    CInvocation& operator=(const CInvocation&) = delete;
    virtual ~CInvocation() = default;

    // Hooks, one per injection point; each fills an empty text. The base
    // writes nothing.
    virtual void OnBeginDefaults(std::string& text);
    virtual void WriteProcSet(std::string& text);
    virtual void OnBeginSetup(std::string& text);
    virtual void OnEndSetup(std::string& text);
    virtual void OnBeginPageSetup(std::string& text);
    virtual void OnEndPageSetup(std::string& text);
    virtual void OnBeginSheet(std::string& text);
    virtual void OnEndSheet(std::string& text);
    virtual void OnShowPage(std::string& text);
    // The settings accessor and the server's procedure-set name list (both
    // borrowed).
    virtual void SetContext(IDeviceModelMgr* settings, std::vector<std::string>* procSetNames);

    InvocationPageContext& PageContext() { return page_; }
    const InvocationPageContext& PageContext() const { return page_; }

    // --- Setting readers.
    bool IsOption(const char* setting, const char* keyword) const;
    // Readable and different from the keyword.
    bool IsOptionOtherThan(const char* setting, const char* keyword) const;
    bool IsOptionReadable(const char* setting) const;
    // Empty or 0 when the read fails.
    bool GetOption(const char* setting, std::string& option) const;
    bool GetOptionInt(const char* setting, std::int32_t& value) const;

    // --- Text frames.
    static std::string MakeNonPPDFeature(const std::string& name, const std::string& value, const std::string& body);
    static std::string MakeProcSetCall(const std::string& name, const std::string& op, const std::string& operands);
    // The call made only when the printer's procedure set knows the operator.
    static std::string MakeGuardedProcSetCall(const std::string& op, const std::string& value,
                                              const std::string& dictionary);
    // The option's "*Invocation:" framed as a feature; empty when the
    // description has none.
    std::string MakeFeatureInvocation(const std::string& feature, const std::string& option) const;
    // Registers the name with the server, then frames the body as a resource.
    std::string MakeProcSetResource(const std::string& name, const std::string& body);
    // Whole points of a length in micrometres, to the nearest point.
    static std::string MicrometresToPoints(std::int32_t micrometres);

protected:
    IDeviceModelMgr* settings_ = nullptr;
    std::vector<std::string>* procSetNames_ = nullptr;
    InvocationPageContext page_;
};

// --- Page geometry and imposition.

// Scales every page onto the output paper.
class CFitToPage : public CInvocation {
public:
    void WriteProcSet(std::string& text) override;
    void OnBeginSetup(std::string& text) override;
    void OnBeginPageSetup(std::string& text) override;
    void OnEndPageSetup(std::string& text) override;

    bool IsActive() const;
    // The eight numbers of FitToPageInit and its call; false when the output
    // paper's dimension or imageable area cannot be had.
    bool MakeInitOperands(std::string& text) const;

private:
    // The page procedures use what FitToPageInit stored; without it they
    // would stop the job on an undefined name.
    bool initWritten_ = false;
};

// Clips every page to the printable area of the margins the user set for
// the paper ("SpecifyMargins"), as the plug-in answers it for the sheet.
class CPrintMargins : public CInvocation {
public:
    void OnEndPageSetup(std::string& text) override;

    // "X Y W H rectclip" in the default user space, points; false when the
    // sheet's size or printable area cannot be had.
    bool MakeClip(std::string& text) const;
};

// Turns pages by 180 degrees.
class CVerticalRotation : public CInvocation {
public:
    void WriteProcSet(std::string& text) override;
    void OnEndPageSetup(std::string& text) override;

    // "X Y" of the point the printable area's origin corner turns to: its far
    // corner, device pixels with five decimals.
    std::string MakeOrigin() const;
};

// Turns the second half of a two- or six-up sheet.
class CNupRotation : public CInvocation {
public:
    void OnEndSheet(std::string& text) override;
};

class CPaperOrientation : public CInvocation {
public:
    void OnBeginSheet(std::string& text) override;
};

// Switches off the core driver's frames around N-up pages.
class CDisableFrameNup : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

class CDeviceBookletFrame : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

// Keeps the matrix that spreadsheet line correction starts from.
class CExcelRotate : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

// Holds the place of the interposer; writes nothing.
class CInterposer : public CInvocation {};

// --- Image shift, signature, colour, finishing, separators and watermark.

class CImageShift : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

class CSetImageShiftmmper10 : public CInvocation {
public:
    void OnBeginSheet(std::string& text) override;
};

class CSignatureImageShift : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

class CSignatureAutoFit : public CInvocation {
public:
    void WriteProcSet(std::string& text) override;
    void OnEndSetup(std::string& text) override;
};

class CColorBalance : public CInvocation {
public:
    void OnBeginSetup(std::string& text) override;

private:
    // Lightness, contrast and saturation other than the standard, for the
    // whole page or each area as "ElementSettingsMode" says.
    void WriteImageAdjustment(std::string& text);
};

class CRGBImageType : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

// The expert graphics' image adjustment, which the device makes only in
// those graphics (the description's invocation of the option; the
// recommended one asks for nothing).
class CExpertImageAdjustment : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

class CStapleForAFinisher : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

class CSeparatorLocations : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

// The stored form the device prints under every page, named by the job.
class CFormOverlay : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
};

// The watermark and header/footer texts the UI plug-in sent for the device.
class CWaterMark : public CInvocation {
public:
    void OnEndSetup(std::string& text) override;
    void OnEndPageSetup(std::string& text) override;
    void OnShowPage(std::string& text) override;
};

}  // namespace Kvpf
