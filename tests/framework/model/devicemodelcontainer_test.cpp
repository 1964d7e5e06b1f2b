// The models of one manager: created on first need, rebound later.
#include "devicemodelcontainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "privatedevmode.h"
#include "devicemodelcore.h"
#include "devicemodelmgr.h"
#include "devicemodelpublic.h"
#include "machine/printcore.h"
#include "support/machine_fixture.h"
#include "win/scoped.h"

namespace Kvpf {
namespace {

class ContainerTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // The description has to be in place before the PostScript core is created over the same
        // path.
        WriteHostFile(Host(u"C:\\drv\\test.ppd"),
                      "*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None/Off: \"\"\n"
                      "*CloseUI: *Duplex\n");
        ps_.reset(machine::CreatePostScriptCore(u"C:\\drv\\test.ppd"));
        ASSERT_TRUE(ps_);
        uni_.reset(machine::CreateUnidrvCore());
    }

    // The fixture owns the helpers; the containers are locals of the tests, so they are gone
    // before the helpers are released.
    win::ScopedInterface<IPrintCoreHelperPS> ps_;
    win::ScopedInterface<IPrintCoreHelperUni> uni_;
};

TEST_F(ContainerTest, FirstHelperDecidesTheCoreModelForGood)
{
    CDeviceModelContainer container;
    // Without a helper there is nothing to build a core model over, so the answer is null.
    EXPECT_EQ(container.GetModel(kCoreDriverModel), nullptr);

    container.SetCoreHelperPS(ps_.get());
    CDeviceModel* model = container.GetModel(kCoreDriverModel);
    ASSERT_NE(dynamic_cast<CDeviceModel_Ppd*>(model), nullptr);
    EXPECT_FALSE(container.IsUniDriver());

    // A Unidrv helper later changes neither the model nor its helper.
    container.SetCoreHelperUni(uni_.get());
    // Asking for the Unidrv model directly is ignored just like the helper set above, because a
    // core model already exists.
    container.CreateGpdModel(uni_.get());
    EXPECT_EQ(container.GetModel(kCoreDriverModel), model);
    EXPECT_FALSE(container.IsUniDriver());
    machine::ClearCoreCalls(ps_.get());
    const char* option = nullptr;
    ASSERT_EQ(model->GetOption("Duplex", &option), S_OK);
    // The type alone wouldn't show a swapped helper; the single call logged by the PostScript
    // core, and none by the other, does.
    EXPECT_EQ(machine::CoreCalls(ps_.get()).size(), 1u);
    EXPECT_TRUE(machine::CoreCalls(uni_.get()).empty());
}

TEST_F(ContainerTest, UnidrvHelperMakesTheUnidrvModel)
{
    CDeviceModelContainer container;
    container.SetCoreHelperUni(uni_.get());
    EXPECT_NE(dynamic_cast<CDeviceModel_Gpd*>(container.GetModel(kCoreDriverModel)), nullptr);
    EXPECT_TRUE(container.IsUniDriver());
    // Clear drops the model as well, so the container is back to answering null.
    container.Clear();
    EXPECT_EQ(container.GetModel(kCoreDriverModel), nullptr);
}

TEST_F(ContainerTest, PublicModelIsCreatedOverNullAndRebound)
{
    CDeviceModelContainer container;
    container.SetPublicDevmode(nullptr, true);
    CDeviceModel* model = container.GetModel(kPublicModel);
    ASSERT_NE(model, nullptr);
    const char* option = nullptr;
    // The model exists without a devmode, but a question about a setting is refused until one is
    // bound.
    EXPECT_EQ(model->GetOption("Copies", &option), E_INVALIDARG);

    DEVMODEW devmode;
    std::memset(&devmode, 0, sizeof devmode);
    devmode.dmCopies = 3;
    container.SetPublicDevmode(&devmode, false);
    // The same object with a new devmode: pointers handed out before the rebinding remain usable.
    EXPECT_EQ(container.GetModel(kPublicModel), model);
    ASSERT_EQ(model->GetOption("Copies", &option), S_OK);
    EXPECT_STREQ(option, "3");

    // The table chosen at creation stays.
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    ASSERT_EQ(model->GetFeatureAttribute("Duplex", "DefaultOption", &type, &data, &size), S_OK);
    // The flag was true at creation and false at the rebinding. The default is still the one from
    // the first table, so the second flag had no effect.
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "DuplexLongEdge");
}

TEST_F(ContainerTest, AddedModelNeverReplacesAnExistingOne)
{
    CDeviceModelContainer container;
    container.AddModel(kPlugInModel, std::make_unique<CDeviceModel_public>(nullptr, false));
    CDeviceModel* first = container.GetModel(kPlugInModel);
    // The container takes ownership in the call, but the slot is filled, so the first model must
    // still be the one returned.
    container.AddModel(kPlugInModel, std::make_unique<CDeviceModel_public>(nullptr, true));
    EXPECT_EQ(container.GetModel(kPlugInModel), first);
    EXPECT_EQ(container.GetModel(7), nullptr);
}

TEST(CoreDriverKindTest, NotKnownUntilTheCoreDriverPublishesItsHelper)
{
    CDeviceModelMgr manager;
    // No helper has been set on this manager, and the kind isn't guessed in its absence.
    EXPECT_EQ(manager.GetCoreDriverKind(), kCoreUnknown);
}

}  // namespace
}  // namespace Kvpf
