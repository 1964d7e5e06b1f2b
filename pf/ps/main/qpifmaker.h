// The special-pages job ticket: an XML document (root "qpif") that tells the
// device about the job's covers, inserted sheets and exception pages. It is
// built from the setting "SpecialPagesSummary" and from the device
// description, which gives every paper type, colour, size, duplex mode and
// cover printing option its ticket syntax ("*QPIFSyntax:") and value
// ("*QPIFValue:"). The ticket goes to the spooler right in front of the
// job-control header.
//
// Every failure (unreadable setting, malformed summary, an id that no option
// names) leaves the ticket out; nothing of a half-built document is kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "idevicemodelmgr.h"
#include "pjlmaker.h"
#include "support/pagerecordlist.h"

namespace Kvpf {

struct JobSettings;

// A value of the ticket with the syntax it is written with.
struct QpifValue {
    std::string syntax;
    std::string value;
};

// The special pages of one job and the lookups that turn their option ids
// into ticket values; built for one document and then dropped.
class SpecialPagesTicket {
public:
    explicit SpecialPagesTicket(IDeviceModelMgr& accessor);

    // Parses the summary and fills the maps; true when there is at least one
    // special page.
    bool Load(const std::uint8_t* summary, std::size_t size);
    // The whole document; false (text unchanged) when any element fails.
    bool WriteQpifDocument(std::string& out);

private:
    using ValueMap = std::map<std::uint16_t, QpifValue>;
    using NameMap = std::map<std::uint16_t, std::string>;

    void FillValueMap(ValueMap& map, const char* mainFeature, const char* specialFeature);
    void FillNameMap(NameMap& map, const char* feature);
    bool ReadOptionId(const std::string& feature, const std::string& option, std::uint16_t& id);
    bool FirstOptionAttribute(const std::string& feature, const std::string& option, const char* attribute,
                              std::string& value);

    bool WriteElements(std::string& out);
    bool WriteCover(const SpecialPagesRecord& record, int level, std::string& out);
    bool WriteInsert(const SpecialPagesRecord& record, int level, std::string& out);
    bool WriteException(const SpecialPagesRecord& record, int level, std::string& out);
    bool WriteMediaCol(const SpecialPagesRecord& record, int level, std::string& out);
    bool WriteMediaSize(const SpecialPagesRecord& record, int level, std::string& out);
    bool WriteMapped(const char* name, const ValueMap& map, std::uint16_t id, int level, std::string& out);

    IDeviceModelMgr& accessor_;
    SpecialPagesRecordList pages_;
    std::int32_t pageCount_ = 0;
    ValueMap paperTypes_;
    ValueMap paperColors_;
    ValueMap duplexModes_;
    ValueMap coverOptions_;
    NameMap paperSizes_;
    NameMap inserters_;
    NameMap insertPositions_;
    bool booklet_ = false;
};

// Builds a ticket over the summary and, when it holds special pages and its
// document could be written, hands the document out. False leaves `out`
// untouched.
bool BuildSpecialPagesTicket(IDeviceModelMgr& accessor, std::string& out, const std::uint8_t* summary,
                             std::size_t size);

class CQPIFMaker : public CJclMakerBase {
public:
    // The accessor stays the caller's; the ticket reads no job settings.
    CQPIFMaker(IDeviceModelMgr& accessor, JobSettings* jobSettings);
    ~CQPIFMaker() override;

    // Appends the ticket of the job's special pages to the header text
    // (nothing when there is none or it cannot be built). True.
    virtual bool MakeSpecialPages(std::string& header);
    // "pfsst_QPIF_SpecialPages" reads "ON".
    bool IsSpecialPagesEnabled();

private:
    IDeviceModelMgr& accessor_;
};

}  // namespace Kvpf
