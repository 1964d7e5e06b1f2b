// Where a feature's value is kept: the storage read from a compiled
// description and through the settings model, and what each reading says.
#include "routines/featurestorage.h"
#include "spooler/printercontext.h"

#include <gtest/gtest.h>

#include <string>

#include "dxd/devicedescriptionbin.h"
#include "support/description_compile.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"

namespace {

using namespace Kvpf;

// The questions callers ask, named as the table below lists them.
std::string StorageAnswers(const FeatureStorage& storage)
{
    // The order of this table is the order of the words in the expected texts below, so a question
    // added in the middle changes the text of the rows it holds for.
    const std::pair<const char*, bool> answers[] = {
        {"devmode", storage.InDevmode()},
        {"beside", storage.BesideDevmode()},
        {"printerdata", storage.InPrinterData()},
        {"user", storage.PerUser()},
        {"userdevice", storage.PerUserDevice()},
        {"option", storage.IsDeviceOption()},
        {"communication", storage.IsDeviceCommunication()},
        {"temporary", storage.IsTemporary()},
        {"nodata", storage.HoldsNoData()},
        {"public", storage.InPublicDevmode()},
        {"document", storage.IsDocumentProperty()},
        {"printer", storage.IsPrinterProperty()},
        {"popup", storage.IsPopup()},
        {"data", storage.HasData()},
        {"stored", storage.IsStored()},
        {"kept", storage.IsKept()},
        {"job", storage.GoesWithJob()},
    };
    std::string text;
    for (const auto& [name, holds] : answers)
        if (holds) text += (text.empty() ? "" : " ") + std::string(name);
    return text;
}

class FeatureStorageTest : public testsupport::MachineTest {};

// One table drives two readings: the rows are written out as a description and compiled, and the
// same lines are put into the map model. Both storages must give the same type and subtypes. The
// words are compared for the compiled one, and the model also answers whether the setting is kept.
TEST_F(FeatureStorageTest, EachReadingOfTheDescriptionAnswersWhereTheValueIsKept)
{
    struct Case {
        const char* feature;
        const char* type;  // "" for no line
        const char* subtype;
        const char* subtype2;
        const char* answers;
        bool keptSetting;  // IsKeptSetting
    };
    // The words tell the storages apart. Staple and Account go with the job; of the
    // EXTERNAL_PRINTERDATA rows only Tray1 does, because it names DEVICE_OPTIONS. TEMPORARY has
    // data but is neither stored nor kept, NODATA is stored without data, and a feature without a
    // type is just a document property.
    const Case cases[] = {
        {"Staple", "OEMDM_MUST", "", "", "devmode document data stored kept job", true},
        {"Account", "OEMDM", "", "", "beside document data stored kept job", true},
        {"PDLKind", "PRINTERDATA", "PRINTER_PROPERTY", "", "printerdata printer data stored kept", true},
        {"EMail", "EXTERNAL", "DOC_PROPERTY", "", "user document data stored kept", true},
        {"Units", "EXTERNAL", "PRINTER_PROPERTY", "", "user printer data stored kept", true},
        {"Confirm", "EXTERNAL", "POPUP", "", "user popup data stored kept", true},
        // Without a "*Featuretype:" line a setting is a document property.
        {"Owner", "EXTERNAL", "", "", "user document data stored kept", true},
        {"Tray1", "EXTERNAL_PRINTERDATA", "", "DEVICE_OPTIONS",
         "userdevice option document data stored kept job", true},
        {"Community", "EXTERNAL_PRINTERDATA", "", "DEVICE_COMMUNICATION",
         "userdevice communication document data stored kept", true},
        // Without a "*FeatureProperty:" line a device setting is kept with
        // the options (the store's table below) but is none the job takes.
        {"Memory", "EXTERNAL_PRINTERDATA", "", "", "userdevice document data stored kept", true},
        {"IsOpen", "TEMPORARY", "", "", "temporary document data", false},
        {"Preview", "TEMPORARY", "PRINTER_PROPERTY", "", "temporary printer data", false},
        {"Scratch", "NODATA", "", "", "nodata document stored", false},
        {"Copies", "PUBDM", "", "", "public document data stored kept", true},
        // No storage: not kept unless the core driver keeps it.
        {"Button", "", "", "", "document", false},
        {"Halftone", "", "", "", "document", true},
    };
    std::string text;
    testsupport::MapDeviceModelMgr manager;
    testsupport::MapDataMgr data(&manager);
    for (const Case& row : cases) {
        text += std::string("*Feature: ") + row.feature + "\n{\n";
        const std::pair<const char*, const char*> lines[] = {{FeatureStorage::kTypeKey, row.type},
                                                             {FeatureStorage::kSubtypeKey, row.subtype},
                                                             {FeatureStorage::kSubtype2Key, row.subtype2}};
        for (const auto& [key, value] : lines) {
            // An empty cell stands for a line that is absent, not for one with an empty value, so
            // it is skipped in the description and in the model alike.
            if (*value == '\0') continue;
            text += std::string("    ") + key + " " + value + "\n";
            manager.featureAttributes[{row.feature, key}] = {value};
        }
        text += "    *Option: On\n    {\n    }\n}\n";
    }
    // The core driver keeps the halftone setting.
    manager.featureAttributes[{"Halftone", "*PPDKeywordMap:"}] = {"Halftone"};
    // The Halftone map above went into the model alone, after the text was built, so it plays no
    // part in what the compiled description answers.
    const auto dxd = testsupport::CompileDescription(u"C:\\drv\\model.dxd", text);

    // The context gets a plain pointer to the description that dxd owns, so dxd is declared first
    // and destroyed last.
    const auto context = CPrinterContext::OfDescription(dxd.get());
    for (const Case& row : cases) {
        SCOPED_TRACE(row.feature);
        const FeatureStorage described = context->Storage(row.feature);
        EXPECT_EQ(described.Type(), row.type);
        EXPECT_EQ(described.Subtype(), row.subtype);
        EXPECT_EQ(described.Subtype2(), row.subtype2);
        EXPECT_EQ(described.IsDescribed(), *row.type != '\0');
        EXPECT_EQ(StorageAnswers(described), row.answers);
        // The settings model's answers read the same.
        const FeatureStorage answered = data.Context().Storage(row.feature);
        EXPECT_EQ(answered.Type(), row.type);
        EXPECT_EQ(answered.Subtype(), row.subtype);
        EXPECT_EQ(answered.Subtype2(), row.subtype2);
        // Being kept is more than the storage says: Button and Halftone both have no type, yet
        // Halftone is kept because the model holds a core keyword map for it.
        EXPECT_EQ(IsKeptSetting(data, row.feature), row.keptSetting);
    }
    // A name with neither a storage type nor a keyword map is not kept.
    EXPECT_FALSE(IsKeptSetting(data, "Missing"));
}

// The type is compared in full, so OEMDM_MUST is not of the kind OEMDM although its name begins
// that way. The subtypes are compared where the caller names one.
TEST_F(FeatureStorageTest, AStoreOfAKindHoldsTheFeaturesOfItsTypeAndSubtypesOrTheirDefaults)
{
    struct Case {
        FeatureStorage storage;
        const char* type;
        const char* subtype;   // null: any
        const char* subtype2;  // null: any
        bool expected;
    };
    // An empty subtype takes a default: EXTERNAL without one belongs to DOC_PROPERTY but not to
    // POPUP, and EXTERNAL_PRINTERDATA without one belongs to DEVICE_OPTIONS but not to
    // DEVICE_COMMUNICATION. An empty type has no such default and is not of the kind TEMPORARY.
    const Case cases[] = {
        {{"OEMDM_MUST", "", ""}, "OEMDM_MUST", nullptr, nullptr, true},
        {{"OEMDM_MUST", "", ""}, "OEMDM", nullptr, nullptr, false},
        {{"", "", ""}, "TEMPORARY", nullptr, nullptr, false},
        {{"EXTERNAL", "PRINTER_PROPERTY", ""}, "EXTERNAL", "PRINTER_PROPERTY", nullptr, true},
        {{"EXTERNAL", "PRINTER_PROPERTY", ""}, "EXTERNAL", "DOC_PROPERTY", nullptr, false},
        {{"EXTERNAL", "", ""}, "EXTERNAL", "DOC_PROPERTY", nullptr, true},
        {{"EXTERNAL", "", ""}, "EXTERNAL", "POPUP", nullptr, false},
        {{"EXTERNAL_PRINTERDATA", "", ""}, "EXTERNAL_PRINTERDATA", nullptr, "DEVICE_OPTIONS", true},
        {{"EXTERNAL_PRINTERDATA", "", ""}, "EXTERNAL_PRINTERDATA", nullptr, "DEVICE_COMMUNICATION", false},
        {{"EXTERNAL_PRINTERDATA", "", "DEVICE_COMMUNICATION"}, "EXTERNAL_PRINTERDATA", nullptr,
         "DEVICE_COMMUNICATION", true},
        {{"PRINTERDATA", "PRINTER_PROPERTY", ""}, "PRINTERDATA", nullptr, nullptr, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.storage.Type() + "/" + row.storage.Subtype() + "/" + row.storage.Subtype2() + " in " +
                     row.type);
        EXPECT_EQ(row.storage.IsOfKind(row.type, row.subtype, row.subtype2), row.expected);
    }
}

}  // namespace
