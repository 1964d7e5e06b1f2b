// The mini-GDI's drawing back-ends: what a CGraphics (minigdi.h) draws
// becomes GDI drawing on a screen or memory context (CXDriverDisp),
// PostScript text (CXDriverPS) or PCL XL bytes (CXDriverPCL) in the output
// sink. The printer back-ends never touch the printer's device context: the
// caller sends the sink's text on after the drawing.
//
// Every drawing operation answers bool; an empty path or a missing required
// argument is refused (false) with nothing written.
#pragma once

#include <string>
#include <vector>

#include "watermark/minigdi/minigdi.h"

namespace Kvpf {

class IXDriver {
public:
    virtual ~IXDriver() = default;
    virtual bool GetResolution(const DriverContext* context, std::int32_t* resolution) = 0;
    virtual bool EndDraw() = 0;
    virtual bool StrokePath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                            const BrushInfo* line, const PenInfo* pen) = 0;
    virtual bool StrokeAndFillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                                   const BrushInfo* line, const PenInfo* pen, const BrushInfo* fill) = 0;
    virtual bool FillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                          const BrushInfo* fill) = 0;
    virtual bool DrawImage(const DriverContext* context, void* reserved, const RECT& rect, const DibRef& image,
                           const void* unused, DWORD rop) = 0;
    // Whether the back-end draws copies of figures itself (FillCopies); the
    // others are given every copy's figures through FillPath.
    virtual bool DrawsCopies() const { return false; }
    // Fills the figures (paths in device units) once at each offset (device
    // units, the first copy's usually 0, 0), each copy the figures in turn.
    // Only for a back-end that DrawsCopies.
    virtual bool FillCopies(const DriverContext*, void*, const std::vector<std::vector<PathPoint>>&, const BrushInfo&,
                            const std::vector<POINT>&)
    {
        return false;
    }
    virtual void AttachOutput(CXSpooler* sink) = 0;
    virtual bool WriteBytes(const BYTE* bytes, std::uint32_t length) = 0;
    virtual bool WriteString(const std::string& text) = 0;
};

// The output half shared by the printer back-ends.
class CXDriver : public IXDriver {
public:
    // Empties the sink's buffer and keeps the sink.
    void AttachOutput(CXSpooler* sink) override;
    bool WriteBytes(const BYTE* bytes, std::uint32_t length) override;
    bool WriteString(const std::string& text) override;

protected:
    CXSpooler* sink_ = nullptr;
};

class CXDriverDisp : public CXDriver {
public:
    bool GetResolution(const DriverContext* context, std::int32_t* resolution) override;
    bool EndDraw() override { return true; }
    bool StrokePath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                    const BrushInfo* line, const PenInfo* pen) override;
    bool StrokeAndFillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                           const BrushInfo* line, const PenInfo* pen, const BrushInfo* fill) override;
    bool FillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                  const BrushInfo* fill) override;
    bool DrawImage(const DriverContext* context, void* reserved, const RECT& rect, const DibRef& image,
                   const void* unused, DWORD rop) override;

private:
    enum Mode { kStroke = 0, kStrokeAndFill = 1, kFill = 2 };
    bool Draw(Mode mode, const DriverContext& context, const std::vector<PathPoint>& points, const BrushInfo* line,
              const PenInfo* pen, const BrushInfo* fill);
};

class CXDriverPS : public CXDriver {
public:
    // Grey: every colour and picture is written in DeviceGray (a black and
    // white job), so that no colour space escapes the job's grey.
    explicit CXDriverPS(bool grey = false) : grey_(grey) {}
    ~CXDriverPS() override = default;
    // Both directions are the devmode's dmPrintQuality.
    bool GetResolution(const DriverContext* context, std::int32_t* resolution) override;
    bool StrokePath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                    const BrushInfo* line, const PenInfo* pen) override;
    // Fills only: the line colour and pen are not used.
    bool StrokeAndFillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                           const BrushInfo* line, const PenInfo* pen, const BrushInfo* fill) override;
    bool FillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                  const BrushInfo* fill) override;
    // 24-bit pictures only. The first drawing of a picture writes its pixels
    // (ASCII85 strings, top row first) into a dictionary of its own; every
    // drawing of it, the first included, is a short call of that definition.
    // A drawing of another picture and EndDraw close it; AttachOutput starts
    // afresh.
    bool DrawImage(const DriverContext* context, void* reserved, const RECT& rect, const DibRef& image,
                   const void* unused, DWORD rop) override;
    bool EndDraw() override;
    void AttachOutput(CXSpooler* sink) override;
    // The figures are written once, as a procedure of a dictionary of their
    // own, and every copy is a short call of it at its offset: a repeated
    // text costs its outline once however many copies the page holds.
    bool DrawsCopies() const override { return true; }
    bool FillCopies(const DriverContext* context, void* reserved, const std::vector<std::vector<PathPoint>>& figures,
                    const BrushInfo& fill, const std::vector<POINT>& offsets) override;

    // The colour operators of a brush, in DeviceGray when grey; empty for an
    // unknown kind.
    static std::string ColourText(const BrushInfo& brush, bool grey = false);
    // "newpath" and the path operators, a line end after every twelfth step.
    static std::string PathText(const std::vector<PathPoint>& points);
    // The path filled with the brush's colour (none: the current one).
    static std::string FillText(const std::vector<PathPoint>& points, const BrushInfo* fill, bool grey = false);
    // One row of 24-bit pixels, right to left in red, green, blue order,
    // ASCII85-encoded and ended by "~>".
    static std::string EncodeRow(const BYTE* row, std::int32_t width);

private:
    // The definition of a picture's pixels and of "wmtile", which draws it
    // into the unit square.
    static std::string PictureDefinition(const DibRef& image, bool grey);

protected:
    bool grey_ = false;

private:

    // The picture whose definition is open in the output (none: null).
    const BYTE* pictureRows_ = nullptr;
    std::int32_t pictureWidth_ = 0;
    std::int32_t pictureHeight_ = 0;
};

class CXDriverPCL : public CXDriverPS {
public:
    using CXDriverPS::CXDriverPS;
    // PCL XL draws every copy's figures as they come.
    bool DrawsCopies() const override { return false; }
    bool StrokePath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                    const BrushInfo* line, const PenInfo* pen) override;
    bool StrokeAndFillPath(const DriverContext* context, void* reserved, const std::vector<PathPoint>* points,
                           const BrushInfo* line, const PenInfo* pen, const BrushInfo* fill) override;
    bool DrawImage(const DriverContext* context, void* reserved, const RECT& rect, const DibRef& image,
                   const void* unused, DWORD rop) override;
};

}  // namespace Kvpf
