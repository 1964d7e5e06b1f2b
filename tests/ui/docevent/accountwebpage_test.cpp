// The accounting web page's address: only a web address is opened, and the
// user name goes into it as hexadecimal UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "docevent/doceventobject.h"

namespace {

TEST(AccountWebPageTest, OnlyHttpAndHttpsAddressesAreWebAddresses)
{
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"http://portal/acct", true},  {"HTTPS://portal", true},       {"https://", true},
        {"file:///C:/x.exe", false},   {"C:\\Windows\\x.exe", false},  {"javascript:alert(1)", false},
        {"", false},                   {"http:/portal", false},        {" http://portal", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Kvpf::IsWebAddress(c.address), c.web) << c.address;
}

TEST(AccountWebPageTest, TheUserNameIsAppendedAsUpperCaseHexOfItsUtf8Bytes)
{
    EXPECT_EQ(Kvpf::AppendHexUserName("http://p/a", u"Ab"), "http://p/a?kvid=4162");
    // One character of three UTF-8 bytes gives six digits.
    EXPECT_EQ(Kvpf::AppendHexUserName("http://p/a", u"\u65E5"), "http://p/a?kvid=E697A5");
}

}  // namespace
