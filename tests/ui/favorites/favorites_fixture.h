// The sample printer with a data manager over its settings, and the
// favorites store of the printer read and written straight in the registry,
// for the favorites tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "datamgr.h"
#include "favoriteregistry.h"
#include "favorites/favoritecmd.h"
#include "framework/model/sample_printer_fixture.h"
#include "routines/featurestorage.h"
#include "spooler/printercontext.h"
#include "support/convert.h"

namespace favtest {

class FavoritesTest : public Kvpf::papertest::SamplePrinterTest {
protected:
    void SetUp() override
    {
        SamplePrinterTest::SetUp();
        Start();
        // A new private block starts at the description's defaults.
        const char* const* keywords = nullptr;
        DWORD count = 0;
        manager_->EnumFeatures(&keywords, &count);
        for (DWORD i = 0; i < count; ++i)
            if (manager_->Context().Storage(keywords[i]).InDevmode()) manager_->SetToDefaultOption(keywords[i]);
        data_.SetDeviceModelMgr(manager_.get());
        // The feature list is the process's: each test's printer builds it.
        Kvpf::CUICmd_Favorite::ResetFavoriteFeatureList();
        path_ = Kvpf::CFavoriteRegInfo::GetFavoriteKeyPath(Printer());
    }
    void TearDown() override
    {
        Kvpf::CUICmd_Favorite::ResetFavoriteFeatureList();
        SamplePrinterTest::TearDown();
    }

    Kvpf::CCurrentUserRegAccess Key(const std::u16string& name = u"")
    {
        return Kvpf::CCurrentUserRegAccess(name.empty() ? path_ : path_ + u"\\" + Kvpf::EscapeToHex4(name));
    }
    std::string Read(const std::u16string& favorite, const std::u16string& value)
    {
        std::u16string text;
        if (!Key(favorite).ReadString(value, text)) return "<missing>";
        return Kvpf::WideToUtf8(text);
    }
    std::vector<std::string> Names(Kvpf::CUICmd_Favorite& command)
    {
        std::vector<std::u16string> names;
        command.GetUserFavoriteNames(names);
        std::vector<std::string> out;
        for (const auto& name : names) out.push_back(Kvpf::WideToUtf8(name));
        return out;
    }
    // A user favorite as the PCL/PLW save dialog makes it.
    void AddUserFavorite(Kvpf::CUICmd_Favorite& command, const std::u16string& name,
                         const std::u16string& comment = u"")
    {
        ASSERT_TRUE(command.SetOrderToLast(name));
        ASSERT_TRUE(command.SetComment(name, comment));
    }

    Kvpf::CDataMgr data_;
    std::u16string path_;
};

}  // namespace favtest
