// The translation tables between public and internal item IDs, as runs:
// {first public, last public, first internal}.
#include "ddm/ddmitemids.h"

namespace Kvpf {

namespace {

constexpr DdmIdRun kTable1[] = {
    {1, 25, 1},
};
// The middle run leaves the identity mapping: 289 gives 1832 and 290 gives 1833, while 288 and 291
// keep their numbers.
constexpr DdmIdRun kTable2[] = {
    {257, 288, 257},
    {289, 290, 1832},
    {291, 303, 291},
};
constexpr DdmIdRun kTable3[] = {
    {304, 336, 304},
    {337, 337, 1829},
    {338, 346, 338},
    {347, 347, 1831},
    {348, 351, 348},
};
constexpr DdmIdRun kTable4[] = {
    {352, 377, 352},
    {378, 378, 1830},
    {379, 399, 379},
};
constexpr DdmIdRun kTable5[] = {
    {400, 414, 400},
    {415, 434, 1834},
    {435, 447, 435},
};
constexpr DdmIdRun kTable6[] = {
    {4097, 4104, 448},
    {4105, 4129, 458},
};
constexpr DdmIdRun kTable7[] = {
    {449, 462, 1281},
    {463, 463, 4129},
    {464, 499, 1296},
    {500, 512, 1335},
};
constexpr DdmIdRun kTable8[] = {
    {961, 980, 1348},
};
// Public ID 570 lies within this table's range but in no run, so it translates to 0.
constexpr DdmIdRun kTable9[] = {
    {513, 548, 1793},
    {549, 552, 1855},
    {553, 568, 1861},
    {569, 569, 1878},
    {571, 578, 1880},
};
constexpr DdmIdRun kTable10[] = {
    {2305, 2560, 2305},
};
constexpr DdmIdRun kTable11[] = {
    {769, 800, 4097},
    {801, 810, 4353},
    {811, 812, 4366},
    {813, 822, 4130},
    {823, 823, 4368},
    {824, 825, 4140},
    {826, 826, 4369},
    {827, 829, 4142},
    {830, 831, 4370},
};
constexpr DdmIdRun kTable12[] = {
    {897, 928, 4609},
};
constexpr DdmIdRun kTable13[] = {
    {1025, 1025, 5121},
    {1026, 1026, 1333},
    {1027, 1027, 5123},
    {1028, 1028, 1332},
    {1029, 1029, 4365},
    {1030, 1031, 5126},
    {1032, 1032, 1334},
    {1033, 1036, 5129},
    {1037, 1037, 456},
    {1038, 1042, 5134},
    {1043, 1044, 1859},
    {1045, 1054, 5141},
    {1055, 1055, 457},
    {1056, 1057, 5152},
    {1058, 1058, 4363},
    {1059, 1061, 5155},
    {1062, 1062, 4364},
    {1063, 1113, 5159},
};
// The runs are sparse: 1282 to 1296, for example, fall between two of them and have no internal
// ID.
constexpr DdmIdRun kTable14[] = {
    {1281, 1281, 8201},
    {1297, 1298, 8202},
    {1307, 1310, 8204},
    {1311, 1320, 5889},
    {1321, 1330, 5909},
    {1331, 1340, 5929},
    {1341, 1415, 6145},
    {1416, 1425, 6401},
    {1426, 1429, 8208},
    {1430, 1439, 5899},
    {1536, 1545, 5919},
    {1546, 1555, 5939},
    {1556, 1556, 8212},
    {1557, 1661, 6220},
    {1662, 1671, 6411},
    {1672, 1674, 8213},
};
constexpr DdmIdRun kTable15[] = {
    {36865, 36868, 29186},
    {36869, 36869, 29185},
    {36870, 36874, 29190},
};
constexpr DdmIdRun kTable16[] = {
    {8193, 8198, 29195},
    {8199, 8215, 29202},
    {8216, 8216, 29221},
    {8217, 8228, 29231},
    {8242, 8242, 29262},
    {9473, 9473, 29201},
    {9474, 9475, 29219},
    {9476, 9484, 29222},
    {9487, 9488, 29250},
};

// The bounds must enclose every run of their table. ToInternalItemID tests them first and would
// miss a run outside them, while ToPublicItemID goes by the runs alone and would still find it.
constexpr DdmIdTable kTables[] = {
    {1, 25, kTable1},
    {257, 303, kTable2},
    {304, 351, kTable3},
    {352, 399, kTable4},
    {400, 447, kTable5},
    {4097, 4129, kTable6},
    {449, 512, kTable7},
    {961, 980, kTable8},
    {513, 578, kTable9},
    {2305, 2560, kTable10},
    {769, 831, kTable11},
    {897, 928, kTable12},
    {1025, 1113, kTable13},
    {1281, 1674, kTable14},
    {36865, 36874, kTable15},
    {8193, 9488, kTable16},
};

}  // namespace

std::span<const DdmIdTable> DdmIdTables() { return kTables; }

// Internal IDs are not ordered by table, so every run may have to be tried. 1333 passes the runs
// of the seventh table, which skip from 1331 to 1335, and is found in the thirteenth as public ID
// 1026.
WORD ToPublicItemID(WORD internalId)
{
    for (const DdmIdTable& table : kTables)
        for (const DdmIdRun& run : table.runs) {
            // Signed, so that an ID below the start of the run gives a negative offset and is
            // passed over instead of wrapping round.
            const int offset = static_cast<int>(internalId) - run.internal;
            if (offset < 0 || offset > run.last - run.first) continue;
            const WORD found = static_cast<WORD>(run.first + offset);
            // 0 means that there is no counterpart, so it is not accepted as a match.
            if (found != 0) return found;
        }
    return 0;
}

WORD ToInternalItemID(WORD publicId)
{
    for (const DdmIdTable& table : kTables) {
        if (publicId < table.lowest || publicId > table.highest) continue;
        // The distance from the start of the run carries over: 1041 is 3 past 1038 and gives 5134
        // + 3 = 5137, the model number's item.
        for (const DdmIdRun& run : table.runs)
            if (publicId >= run.first && publicId <= run.last)
                return static_cast<WORD>(run.internal + (publicId - run.first));
        // No other table covers this ID, so a gap inside the range ends the search.
        return 0;
    }
    return 0;
}

}  // namespace Kvpf
