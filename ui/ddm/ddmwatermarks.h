// What the device-data-model session needs of the watermark settings: the
// predefined watermarks and the user's stored ones as whole records, a
// record put into the settings or taken from them, and the user store
// written back. Every operation leaves the watermark settings of the model
// as it found them, except DdmApplyWatermark, whose purpose is to change
// them.
//
// Error style: Booleans.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ddm/ddmsession.h"

namespace Kvpf {

class CDeviceModelMgr;

using DdmWatermarkMap = std::map<std::string, DdmWatermarkRecord>;

// Fills the maps (ANSI names) from the predefined list and the user store;
// the user's names that could not be read go to `unread`.
void DdmLoadWatermarks(CDeviceModelMgr& manager, HANDLE printer, DdmWatermarkMap& predefined,
                       DdmWatermarkMap& user, std::vector<std::string>& unread);
// Writes the record into the watermark settings.
bool DdmApplyWatermark(CDeviceModelMgr& manager, const DdmWatermarkRecord& record);
// The current watermark settings as a record.
bool DdmCurrentWatermark(CDeviceModelMgr& manager, DdmWatermarkRecord& record);
// The user store holds the map's watermarks afterwards: names it holds that
// neither the map nor `keep` names are removed, every entry of the map is
// stored. False when one of them could not be written (the others are).
bool DdmSaveUserWatermarks(CDeviceModelMgr& manager, HANDLE printer, const DdmWatermarkMap& user,
                           const std::vector<std::string>& keep);

}  // namespace Kvpf
