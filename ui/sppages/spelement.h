// The special pages of a job, one element each: a front or back cover, a
// run of inserted sheets, or a range of exception pages. Every element keeps
// its choices as option keywords of the special-paper features; the model
// that holds the list (spdisplayinfo.h) turns them into the ids of the stored
// "SpecialPagesSummary" and back. Each element also describes itself in the
// three texts of the summary list's columns (page, kind, settings).
//
// Getters of a property the class does not have answer an empty string or
// -1; setters of such a property do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Kvpf {

class IDataMgr;

// Element kinds, as stored.
inline constexpr std::int32_t kSPFrontCover = 1;
inline constexpr std::int32_t kSPBackCover = 2;
inline constexpr std::int32_t kSPInsert = 3;
inline constexpr std::int32_t kSPException = 4;

// The mark of an element selected in the summary list (LVIS_SELECTED).
inline constexpr std::int32_t kSPMarked = 2;

class CSPElement {
public:
    CSPElement(const std::string& paperSize, const std::string& paperColor, const std::string& paperType,
               const std::string& units, std::int32_t customLength, std::int32_t customWidth, std::int32_t kind,
               std::int32_t mark);
    CSPElement(const CSPElement&) = default;
    CSPElement& operator=(const CSPElement&) = delete;
    virtual ~CSPElement() = default;

    virtual std::int32_t GetKind() const { return kind_; }
    virtual std::string GetCoverOption() const { return {}; }
    virtual std::string GetPaperSize() const { return paperSize_; }
    virtual std::string GetPaperColor() const { return paperColor_; }
    virtual std::string GetPaperType() const { return paperType_; }
    virtual std::string GetPrintingOption() const { return {}; }
    virtual std::string GetInsertOption() const { return {}; }
    virtual std::string GetDuplex() const { return {}; }
    virtual std::string GetTray8Inserter() const { return {}; }
    virtual std::int32_t GetCustomLength() const { return customLength_; }
    virtual std::int32_t GetCustomWidth() const { return customWidth_; }
    virtual std::string GetUnits() const { return units_; }
    virtual std::int32_t GetQuantity() const { return -1; }
    virtual std::int32_t GetPage() const { return -1; }
    virtual std::int32_t GetFirstPage() const { return -1; }
    virtual std::int32_t GetLastPage() const { return -1; }
    // The summary list's column texts (sptexts.cpp).
    virtual std::u16string GetPageText(IDataMgr*) const { return {}; }
    virtual std::u16string GetKindText(IDataMgr*) const { return {}; }
    virtual std::u16string GetSettingsText(IDataMgr*) const { return {}; }
    virtual std::int32_t GetMark() const { return mark_; }
    virtual void SetMark(std::int32_t mark) { mark_ = mark; }
    virtual void SetFirstPage(std::int32_t) {}
    virtual void SetLastPage(std::int32_t) {}
    virtual void SetPage(std::int32_t) {}
    virtual void SetQuantity(std::int32_t) {}
    virtual void SetPaperSize(const std::string& value) { paperSize_ = value; }
    virtual void SetPaperColor(const std::string& value) { paperColor_ = value; }
    virtual void SetPaperType(const std::string& value) { paperType_ = value; }
    virtual void SetDuplex(const std::string&) {}
    virtual void SetPrintingOption(const std::string&) {}
    virtual void SetInsertOption(const std::string&) {}
    virtual void SetTray8Inserter(const std::string&) {}
    virtual void SetCustomLength(std::int32_t value) { customLength_ = value; }
    virtual void SetCustomWidth(std::int32_t value) { customWidth_ = value; }
    virtual void Reserved() {}
    // Whether the other element differs in kind or in any stored field; the
    // mark is never compared. The base answers true.
    virtual bool IsDifferent(const CSPElement* other) const;
    virtual std::unique_ptr<CSPElement> Clone() const = 0;

protected:
    // The fields the base compares: paper, units and custom size.
    bool IsPaperDifferent(const CSPElement& other) const;

    std::string paperSize_;
    std::string paperColor_;
    std::string paperType_;
    std::string units_;
    std::int32_t customLength_;
    std::int32_t customWidth_;
    std::int32_t kind_;
    std::int32_t mark_;
};

class CSP_CoverElement : public CSPElement {
public:
    CSP_CoverElement(const std::string& coverOption, const std::string& paperSize, const std::string& paperColor,
                     const std::string& paperType, const std::string& printingOption, const std::string& tray8Inserter,
                     const std::string& units, std::int32_t customLength, std::int32_t customWidth, std::int32_t kind,
                     std::int32_t mark);

    std::string GetCoverOption() const override { return coverOption_; }
    std::string GetPrintingOption() const override { return printingOption_; }
    std::string GetTray8Inserter() const override { return tray8Inserter_; }
    std::u16string GetPageText(IDataMgr* dataMgr) const override;
    std::u16string GetKindText(IDataMgr* dataMgr) const override;
    std::u16string GetSettingsText(IDataMgr* dataMgr) const override;
    void SetPrintingOption(const std::string& value) override { printingOption_ = value; }
    void SetTray8Inserter(const std::string& value) override { tray8Inserter_ = value; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;
    virtual void SetCoverOption(const std::string& value) { coverOption_ = value; }

private:
    std::string coverOption_;
    std::string printingOption_;
    std::string tray8Inserter_;
};

class CSP_InsertElement : public CSPElement {
public:
    CSP_InsertElement(const std::string& insertOption, const std::string& paperSize, const std::string& paperColor,
                      const std::string& paperType, const std::string& tray8Inserter, const std::string& units,
                      std::int32_t quantity, std::int32_t page, std::int32_t customLength, std::int32_t customWidth,
                      std::int32_t mark);

    std::string GetInsertOption() const override { return insertOption_; }
    std::string GetTray8Inserter() const override { return tray8Inserter_; }
    std::int32_t GetQuantity() const override { return quantity_; }
    std::int32_t GetPage() const override { return page_; }
    std::int32_t GetFirstPage() const override { return page_; }
    std::u16string GetPageText(IDataMgr* dataMgr) const override;
    std::u16string GetKindText(IDataMgr* dataMgr) const override;
    std::u16string GetSettingsText(IDataMgr* dataMgr) const override;
    void SetPage(std::int32_t value) override { page_ = value; }
    void SetQuantity(std::int32_t value) override { quantity_ = value; }
    void SetInsertOption(const std::string& value) override { insertOption_ = value; }
    void SetTray8Inserter(const std::string& value) override { tray8Inserter_ = value; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;

private:
    std::string insertOption_;
    std::string tray8Inserter_;
    std::int32_t quantity_;
    std::int32_t page_;
};

class CSP_ExceptionElement : public CSPElement {
public:
    CSP_ExceptionElement(const std::string& duplex, const std::string& paperSize, const std::string& paperColor,
                         const std::string& paperType, const std::string& units, std::int32_t customLength,
                         std::int32_t customWidth, std::int32_t firstPage, std::int32_t lastPage, std::int32_t mark);

    std::string GetDuplex() const override { return duplex_; }
    std::int32_t GetFirstPage() const override { return firstPage_; }
    std::int32_t GetLastPage() const override { return lastPage_; }
    std::u16string GetPageText(IDataMgr* dataMgr) const override;
    std::u16string GetKindText(IDataMgr* dataMgr) const override;
    std::u16string GetSettingsText(IDataMgr* dataMgr) const override;
    void SetFirstPage(std::int32_t value) override { firstPage_ = value; }
    void SetLastPage(std::int32_t value) override { lastPage_ = value; }
    void SetDuplex(const std::string& value) override { duplex_ = value; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;

private:
    std::string duplex_;
    std::int32_t firstPage_;
    std::int32_t lastPage_;
};

// The paper that several marked elements have in common, as the editing
// dialogs load it: the first element's size, colour, type and units, with a
// flag for each value another element does not share. Equal custom sizes
// given in other units only mark the units as mixed.
struct SPMarkedPaper {
    std::string size;
    std::string color;
    std::string type;
    std::string units;
    bool sizeDiffers = false;
    bool colorDiffers = false;
    bool typeDiffers = false;
    bool unitsMixed = false;

    explicit SPMarkedPaper(const CSPElement& first);
    void Compare(const CSPElement& element, const CSPElement& first);
};

}  // namespace Kvpf
