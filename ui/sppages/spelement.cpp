/*
 * Builds, compares and copies the elements of the special-pages list, and collects the paper that
 * several of them share. The base class holds paper, units, custom size, kind and mark; each
 * derived class adds its own fields and extends the comparison with them. Comparisons go through
 * the virtual getters, so two elements can be compared through base pointers without a cast. Clone
 * gives the caller an independent element, which is how lists of owned elements are duplicated.
 */
#include "sppages/spelement.h"

namespace Kvpf {

CSPElement::CSPElement(const std::string& paperSize, const std::string& paperColor, const std::string& paperType,
                       const std::string& units, std::int32_t customLength, std::int32_t customWidth,
                       std::int32_t kind, std::int32_t mark)
    : paperSize_(paperSize),
      paperColor_(paperColor),
      paperType_(paperType),
      units_(units),
      customLength_(customLength),
      customWidth_(customWidth),
      kind_(kind),
      mark_(mark)
{
}

// A derived class that does not override this never counts as equal to anything, itself included.
bool CSPElement::IsDifferent(const CSPElement*) const
{
    return true;
}

// The custom length and width count even when the paper size is not a custom one, so leftover
// numbers there make two elements different.
bool CSPElement::IsPaperDifferent(const CSPElement& other) const
{
    return GetPaperSize() != other.GetPaperSize() || GetPaperColor() != other.GetPaperColor() ||
           GetPaperType() != other.GetPaperType() || GetUnits() != other.GetUnits() ||
           GetCustomLength() != other.GetCustomLength() || GetCustomWidth() != other.GetCustomWidth();
}

// Takes the kind as an argument because one class serves both front and back covers; inserts and
// exception pages fix theirs.
CSP_CoverElement::CSP_CoverElement(const std::string& coverOption, const std::string& paperSize,
                                   const std::string& paperColor, const std::string& paperType,
                                   const std::string& printingOption, const std::string& tray8Inserter,
                                   const std::string& units, std::int32_t customLength, std::int32_t customWidth,
                                   std::int32_t kind, std::int32_t mark)
    : CSPElement(paperSize, paperColor, paperType, units, customLength, customWidth, kind, mark),
      coverOption_(coverOption),
      printingOption_(printingOption),
      tray8Inserter_(tray8Inserter)
{
}

bool CSP_CoverElement::IsDifferent(const CSPElement* other) const
{
    // The null test must come first, since the tests after it use the pointer. The kind test also
    // tells a front cover from a back cover with the same settings.
    return other == nullptr || other->GetKind() != GetKind() || other->GetCoverOption() != coverOption_ ||
           other->GetPrintingOption() != printingOption_ || other->GetTray8Inserter() != tray8Inserter_ ||
           IsPaperDifferent(*other);
}

// Uses the copy constructor, so the mark is copied along with the settings.
std::unique_ptr<CSPElement> CSP_CoverElement::Clone() const
{
    return std::make_unique<CSP_CoverElement>(*this);
}

CSP_InsertElement::CSP_InsertElement(const std::string& insertOption, const std::string& paperSize,
                                     const std::string& paperColor, const std::string& paperType,
                                     const std::string& tray8Inserter, const std::string& units,
                                     std::int32_t quantity, std::int32_t page, std::int32_t customLength,
                                     std::int32_t customWidth, std::int32_t mark)
    : CSPElement(paperSize, paperColor, paperType, units, customLength, customWidth, kSPInsert, mark),
      insertOption_(insertOption),
      tray8Inserter_(tray8Inserter),
      quantity_(quantity),
      page_(page)
{
}

// The page is compared as well, so the same sheets placed after another page count as different.
bool CSP_InsertElement::IsDifferent(const CSPElement* other) const
{
    return other == nullptr || other->GetKind() != GetKind() || other->GetInsertOption() != insertOption_ ||
           other->GetTray8Inserter() != tray8Inserter_ || other->GetQuantity() != quantity_ ||
           other->GetPage() != page_ || IsPaperDifferent(*other);
}

std::unique_ptr<CSPElement> CSP_InsertElement::Clone() const
{
    return std::make_unique<CSP_InsertElement>(*this);
}

CSP_ExceptionElement::CSP_ExceptionElement(const std::string& duplex, const std::string& paperSize,
                                           const std::string& paperColor, const std::string& paperType,
                                           const std::string& units, std::int32_t customLength,
                                           std::int32_t customWidth, std::int32_t firstPage, std::int32_t lastPage,
                                           std::int32_t mark)
    : CSPElement(paperSize, paperColor, paperType, units, customLength, customWidth, kSPException, mark),
      duplex_(duplex),
      firstPage_(firstPage),
      lastPage_(lastPage)
{
}

// The page range is part of the comparison. To ask whether two ranges merely share their settings,
// the list code compares GetSettingsText instead.
bool CSP_ExceptionElement::IsDifferent(const CSPElement* other) const
{
    return other == nullptr || other->GetKind() != GetKind() || other->GetDuplex() != duplex_ ||
           other->GetFirstPage() != firstPage_ || other->GetLastPage() != lastPage_ || IsPaperDifferent(*other);
}

std::unique_ptr<CSPElement> CSP_ExceptionElement::Clone() const
{
    return std::make_unique<CSP_ExceptionElement>(*this);
}

// Takes copies of the first element's values and leaves the four flags false until Compare finds a
// difference.
SPMarkedPaper::SPMarkedPaper(const CSPElement& first)
    : size(first.GetPaperSize()), color(first.GetPaperColor()), type(first.GetPaperType()), units(first.GetUnits())
{
}

// Call it once for each further element, passing the same `first` the object was built from: the
// custom dimensions are read from there, as they are not stored here. Flags are set and never
// cleared, so the order of the elements does not affect sizeDiffers, colorDiffers or typeDiffers.
void SPMarkedPaper::Compare(const CSPElement& element, const CSPElement& first)
{
    if (!sizeDiffers) {
        if (element.GetPaperSize() != size) {
            sizeDiffers = true;
        } else if (size == "SpecifySize") {
            // Custom sizes share one keyword, so the numbers have to be compared too. They are
            // compared as stored, without conversion between units; units matter only once both
            // numbers are equal.
            const bool sameSize = element.GetCustomWidth() == first.GetCustomWidth() &&
                                  element.GetCustomLength() == first.GetCustomLength();
            if (!sameSize)
                sizeDiffers = true;
            else if (element.GetUnits() != units)
                unitsMixed = true;
        }
    }
    if (element.GetPaperColor() != color) colorDiffers = true;
    if (element.GetPaperType() != type) typeDiffers = true;
}

}  // namespace Kvpf
