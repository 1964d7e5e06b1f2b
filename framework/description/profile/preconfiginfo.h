// Pre-configuration of a driver through its ".cfg" profile: pre-configured
// defaults, enforced (locked) options and display states per feature. They
// reach the settings model as generated description text (feature defaults
// and constraint blocks) and answer direct questions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CPreConfigInfo {
public:
    // Reads the profile: the given ".cfg" path, else the printer driver's
    // dependent file with that extension.
    CPreConfigInfo(HANDLE hPrinter, const std::u16string* cfgPath = nullptr);
    // Reads the section of the driver from the profile, for a caller that
    // already holds the driver's snapshot (no spooler query).
    CPreConfigInfo(const std::u16string& cfgPath, const std::u16string& driverName);
    CPreConfigInfo(const CPreConfigInfo&) = delete;
    CPreConfigInfo& operator=(const CPreConfigInfo&) = delete;
    virtual ~CPreConfigInfo();

    // Writes the generated description text to a new file in the temporary
    // folder; false (and no file left behind) when there is no text or it
    // cannot be written. The caller parses and deletes the file.
    virtual bool MakeTempDxd(std::u16string& path);
    virtual bool GetEnforcedOption(const std::string& feature, std::string& option) const;
    virtual bool GetDefaultOption(const std::string& feature, std::string& option) const;

    // True when the feature's current option (read through the data manager's
    // GetOptionA) is the pre-configured default and equals the option.
    template <class DataMgr>
    bool IsDefaultOption(const std::string& feature, const std::string& option, DataMgr& dataMgr) const
    {
        return MatchesCurrent(defaults_, feature, option, CurrentOption(feature, dataMgr));
    }
    // The same with the enforced option.
    template <class DataMgr>
    bool IsEnforcedOption(const std::string& feature, const std::string& option, DataMgr& dataMgr) const
    {
        return MatchesCurrent(enforced_, feature, option, CurrentOption(feature, dataMgr));
    }

    // The generated description text ("" when the maps are empty).
    std::string MakeDescriptionText() const;

    const std::map<std::string, std::string>& DisplayMap() const { return display_; }
    const std::map<std::string, std::string>& DefaultMap() const { return defaults_; }
    const std::map<std::string, std::string>& EnforcedMap() const { return enforced_; }

    // The profile section of a driver: its name with ' ', '/' and '-' as '_'.
    static std::u16string SectionNameFor(const std::u16string& driverName);
    // Applies one "name.mode=value" line (after group expansion) to the maps;
    // false when the line counts as absent. A value of a known setting that
    // is not an option keyword or a number (letters, digits and "_.-+") is
    // refused: it is logged and kept in RefusedLines.
    bool AddLine(const std::string& line);
    // The lines of the profile refused for their value, in profile order.
    const std::vector<std::string>& RefusedLines() const { return refused_; }
    // The profile read and the section its lines came from (empty when none).
    const std::u16string& ProfilePath() const { return profilePath_; }
    const std::u16string& SectionName() const { return section_; }
    // Expands the group lines of a section: the lines of enabled groups first,
    // then all other lines in their order.
    static std::vector<std::string> ExpandGroups(const std::vector<std::string>& lines);

private:
    template <class DataMgr>
    static std::string CurrentOption(const std::string& feature, DataMgr& dataMgr)
    {
        std::string current;
        if (FAILED(dataMgr.GetOptionA(feature, current))) current.clear();
        return current;
    }
    static bool MatchesCurrent(const std::map<std::string, std::string>& map, const std::string& feature,
                               const std::string& option, const std::string& current);
    void Read(const std::u16string& cfgPath, const std::u16string& driverName);

    HANDLE printer_ = nullptr;
    std::u16string profilePath_;
    std::u16string section_;
    std::vector<std::string> refused_;
    std::map<std::string, std::string> display_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> enforced_;
};

}  // namespace Kvpf
