// XML documents of the print-ticket tests: loaded from text, written back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "win/scoped.h"
#include "win/xmldom.h"

namespace pttest {

// A new document holding the text (empty when the text does not load).
inline win::ScopedInterface<IXMLDOMDocument2> LoadXml(const std::u16string& text)
{
    win::ScopedInterface<IXMLDOMDocument2> document;
    EXPECT_EQ(CreateXmlDomObject(CLSID_DOMDocument60, IID_IXMLDOMDocument2, document.outVoid()), S_OK);
    win::ScopedBstr xml(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(xml.get(), &loaded);
    return document;
}

inline std::u16string XmlOf(IXMLDOMDocument2* document)
{
    win::ScopedBstr xml;
    EXPECT_EQ(document->get_xml(xml.out()), S_OK);
    return xml ? std::u16string(xml.get(), SysStringLen(xml.get())) : std::u16string();
}

}  // namespace pttest
