// What the host's core PostScript driver writes of the job's own settings:
// every marked feature of the printer's data file by its invocation, in the
// section and order its "*OrderDependency" gives; the paper (a size of the
// data file, or the custom-size road for a custom size and for a spooler
// form the data file does not list); and where each page lands on the sheet
// (orientation, scaling, pages per sheet).
#pragma once

#include <string>
#include <vector>

#include "win/printcore.h"
#include "win/types.h"

namespace host::coredriver {

// One marked feature's code as the job carries it.
struct FeatureCode {
    std::string section;  // "Prolog", "DocumentSetup", "AnySetup", "PageSetup", ...
    double order = 0;
    std::string keyword;  // with its '*': "*Duplex", "*CustomPageSize"
    std::string option;   // empty for the custom page size
    std::string code;     // the invocation (the custom size's numbers before it)
};

// The sheet the page setup takes for a paper of no known size (A4), points.
constexpr double kUnknownPaperWidth = 595.26;
constexpr double kUnknownPaperLength = 841.86;

// The paper of the job in points, and whether it goes by the custom-size
// road.
struct JobPaper {
    double width = 0;
    double length = 0;
    bool custom = false;
    // The printable area's margins, in points from the paper's edges
    // (portrait): the data file's "*ImageableArea" of the page size; 0 for a
    // size it gives none.
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;

    // The size the page setup places the page on: the paper's, else that of
    // a paper of no known size.
    double SheetWidth() const { return width > 0 ? width : kUnknownPaperWidth; }
    double SheetLength() const { return length > 0 ? length : kUnknownPaperLength; }
};

// The marked features of the job's devmode (the core's "%" features and
// those without code left out), sorted by their order; a feature without
// "*OrderDependency" counts as "AnySetup" at order 50. The paper is PageSize
// (never PageRegion): a custom size, or a form of the spooler that names no
// page size of the data file (formWidth/formLength > 0, in points), becomes
// "*CustomPageSize" with its numbers in the parameter order of the data
// file's "*ParamCustomPageSize".
std::vector<FeatureCode> MarkedFeatures(IPrintCoreHelperPS* core, const DEVMODEW* devmode, DWORD size,
                                        const JobPaper& paper);

// The job's paper: the data file's PageSize option's dimension, else the
// devmode's paper width and length (tenths of a millimetre) for the custom
// size, else the given form's size (formWidth/formLength in points, 0 for
// none) when the devmode names a form the data file lacks.
JobPaper PaperOf(IPrintCoreHelperPS* core, const DEVMODEW* devmode, DWORD size, double formWidth, double formLength);

// The two-sided printing names the edge the pages are bound on, as they are
// read. Where the pages lie across the paper (their long edge along the
// paper's short edge: a booklet's sheet, two or six pages a sheet) that is
// the paper's other edge: the "*Duplex" code becomes the other edge's
// (DuplexNoTumble and DuplexTumble exchanged), so that the back of each
// sheet, turned over that edge (a booklet's over its fold), reads upright.
void TurnDuplexEdge(IPrintCoreHelperPS* core, std::vector<FeatureCode>& features);

// The feature's code in its frame: featurebegin{ %%BeginFeature ... }featurecleanup.
std::string FeatureFrame(const FeatureCode& feature);

// Where the pages of a job land on its sheets. Pages per sheet 1, 2, 4, 6, 9
// or 16; the sheet is the paper (width x length, portrait). Landscape pages
// turn the sheet a quarter; 2 and 6 pages per sheet turn it once more, so
// that the pages sit side by side on the long edge. Cells fill left to right,
// top to bottom; a page keeps its proportions, scaled to fit its cell (and
// by the devmode's scale at one page per sheet) and centred in it, and on a
// sheet of several pages each is cut at its own paper's edge.
class SheetLayout {
public:
    SheetLayout(double width, double length, bool landscape, int pagesPerSheet, int scalePercent);

    int PagesPerSheet() const { return perSheet_; }
    // The sheet's cells across and down, as the sheet is read.
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // The pages lie across the paper: their long edge runs along its short
    // edge (two and six pages a sheet, whichever way the pages are turned).
    bool PagesAcrossPaper() const { return perSheet_ == 2 || perSheet_ == 6; }
    // A frame around the page, drawn in the page's default user space.
    std::string Border() const;
    // The clip of a page that shares its sheet: its own paper, in the page's
    // default user space, so that what the document draws past its page's
    // edge stays off the neighbouring cells and off the sheet's edge, as the
    // paper's edge cuts a page printed alone.
    std::string PageClip() const;

    // The page's device space, which every page's drawing and every block
    // a plug-in injects into the page is written for: one unit per device
    // pixel at `dpi`, y growing downwards, the origin at the printable
    // area's upper left corner (the paper's margins in points, portrait;
    // a landscape page takes them exchanged). DeviceSetup defines
    // "mysetup" as the matrix from that space onto the sheet, for the
    // page in `cell` (its place on its sheet, from 0).
    void SetDevice(int dpi, double marginLeft, double marginTop);
    std::string DeviceSetup(int cell) const;
    // From the device space back to the page's default user space, in
    // which the document's own pages are written ("... concat").
    std::string DeviceToPage() const;
    // The logical page's paper frame on an N-up sheet: the page's cell
    // turned upright, in points with y up from the paper's lower left
    // corner, as if the page were printed alone on portrait paper; where
    // the sheet's blocks that paint once per logical page start from.
    std::string PaperFrame(int cell) const;

private:
    struct Matrix {
        double a, b, c, d, tx, ty;
    };
    Matrix CellMatrix(int cell) const;
    Matrix PixelsToPage() const;
    static Matrix Product(const Matrix& first, const Matrix& then);
    static std::string Concat(const Matrix& m);

    double width_, length_;
    bool sheetTurned_;
    int perSheet_;
    int columns_ = 1, rows_ = 1;
    double pageWidth_, pageLength_;
    double scale_ = 1;
    bool landscape_ = false;
    double unit_ = 72.0 / 600;  // points per device pixel
    double cornerX_ = 0, cornerY_ = 0;
};

}  // namespace host::coredriver
