// The tooltips of the six icons of the composed finishing picture: each
// names the settings its icon stands for, one a line, as "feature display
// name, separator, option display name". The texts are rebuilt and the
// rectangle tools moved over the icons on every refresh of the picture; an
// entry without text gets an empty rectangle, so that its tip never shows.
//
// Error style: Booleans; a builder reports 0 when a display name cannot be
// read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "win/types.h"

namespace Kvpf {

class CFinishingBitmap;
class CToolTip;
class IDataMgr;

// Tool ids of the six icons: 23300 + entry.
inline constexpr UINT_PTR kFinishingFirstTool = 23300;
inline constexpr int kFinishingToolCount = 6;
// Description strings: name-value separator, line separator, the value of
// an item that is merely switched on, the header/footer line's title.
inline constexpr DWORD kFinishingNameValueText = 26300;
inline constexpr DWORD kFinishingLineText = 26301;
inline constexpr DWORD kFinishingSwitchedOnText = 26302;
inline constexpr DWORD kFinishingHeaderFooterText = 20510;

class CFinishingBitmapTT {
public:
    // One tip: whether it shows and its text (at most 255 characters).
    struct Entry {
        std::int32_t shown;
        char16_t text[256];
    };

    CFinishingBitmapTT(CToolTip* toolTip, IDataMgr* dataMgr, CFinishingBitmap* picture);
    CFinishingBitmapTT(const CFinishingBitmapTT&) = delete;
    CFinishingBitmapTT& operator=(const CFinishingBitmapTT&) = delete;
    virtual ~CFinishingBitmapTT();

    // Allocates the entries (once) and adds the six rectangle tools.
    bool InitTools();
    // Rebuilds the texts and puts each tool over its icon of the picture
    // item, or makes its rectangle empty when the entry has no text.
    bool UpdateTools(HWND dialog, int pictureId);
    // Runs the six builders in entry order up to the first that reports 0.
    bool BuildTexts();

    const Entry* Entries() const { return entries_.get(); }
    // "\ntip ID: TEXT" for every entry with a tip.
    std::u16string Describe() const;

private:
    // The working text of a builder.
    struct Working {
        std::u16string text;
        int lines = 0;
    };

    void AppendText(Working& working, const std::u16string& text);
    void AppendResourceText(Working& working, DWORD id);
    bool AppendSetting(Working& working, const std::string& feature, const std::string& option);
    // Starts a line: the line separator after the first.
    void NewLine(Working& working);
    // A line of the feature and its current option; false when a name
    // cannot be read.
    bool SettingLine(Working& working, const std::string& feature);
    void ClearEntry(int entry);
    // Copies the working text into the entry when it has a line.
    void Finish(int entry, const Working& working);
    bool Is(const std::string& feature, const std::string& option);

    // The builder of an entry.
    int RunBuilder(int entry);
    int BuildOrientation();
    int BuildCollate();
    int BuildCovers();
    int BuildWatermark();
    int BuildFinishing();
    int BuildFolding();

    CToolTip* toolTip_;
    IDataMgr* dataMgr_;
    std::unique_ptr<Entry[]> entries_;
    CFinishingBitmap* picture_;
};

}  // namespace Kvpf
