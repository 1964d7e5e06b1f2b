// The three PostScript texts of a page's watermark: the procedure
// "DrawWatermark" defined once at the end of the document setup, the
// background block at the end of the page setup and the foreground block at
// the showpage point. Decides per page whether the watermark goes under or
// over the content, which pages get one, and whether the body is called
// through the procedure or written out in full.
//
// Every builder appends to the caller's text; an empty append is the only
// failure. Lines end with CR LF.
#pragma once

#include <string>

#include "watermark/print/wmpagecontext.h"

namespace Kvpf {

void BuildWatermarkProcedure(const WatermarkPageContext& ctx, std::string& out);
void BuildBackgroundWatermark(const WatermarkPageContext& ctx, std::string& out);
void BuildForegroundWatermark(const WatermarkPageContext& ctx, std::string& out);
void WriteWatermarkBlock(const WatermarkPageContext& ctx, std::string& out);
void WriteSingleUpForegroundBlock(const WatermarkPageContext& ctx, std::string& out);
// The body written out in full, for the pages that cannot call the procedure
// (mixed paper sizes, a watermark repeated over the page).
void WriteTextWatermarkBody(const WatermarkPageContext& ctx, std::string& out);
void WriteBitmapWatermarkBody(const WatermarkPageContext& ctx, std::string& out);

// A watermark is chosen: "wmName" reads as a non-empty wide text.
bool GetWatermarkName(IDeviceModelMgr* manager);

}  // namespace Kvpf
