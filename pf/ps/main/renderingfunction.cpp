#include "renderingfunction.h"

namespace Kvpf {

HRESULT RenderingFunction::Initialize(IKvpsRenderingSystem*)
{
    return E_NOTIMPL;
}
HRESULT RenderingFunction::Attach(IKvpsRenderingSystem*)
{
    return E_NOTIMPL;
}
HRESULT RenderingFunction::OnStartDoc(const WCHAR*, DWORD)
{
    return S_OK;
}
HRESULT RenderingFunction::OnEndDoc()
{
    return S_OK;
}
HRESULT RenderingFunction::OnBeginStream()
{
    return S_OK;
}
HRESULT RenderingFunction::OnEndStreamLate()
{
    return S_OK;
}
HRESULT RenderingFunction::OnBeginStreamLate()
{
    return S_OK;
}
HRESULT RenderingFunction::OnEndStream()
{
    return S_OK;
}
HRESULT RenderingFunction::OnJobHeader()
{
    return S_OK;
}
HRESULT RenderingFunction::OnPreEndStream()
{
    return S_OK;
}
HRESULT RenderingFunction::OnCommand(DWORD)
{
    return S_OK;
}
bool RenderingFunction::WriteString(const std::string&)
{
    return false;
}
bool RenderingFunction::GetFeatureValue(const char*, char*, std::size_t)
{
    return false;
}

void FormatPoints(const LengthRecord&, char (&text)[64])
{
    text[0] = '\0';
}

CFunctionContainer::CFunctionContainer() = default;
CFunctionContainer::~CFunctionContainer() = default;

HRESULT CFunctionContainer::QueryInterface(REFIID riid, void** ppv)
{
    return RenderingUnknown::QueryInterface(riid, ppv);
}
HRESULT CFunctionContainer::Initialize(IKvpsRenderingSystem*)
{
    return E_NOTIMPL;
}
HRESULT CFunctionContainer::FireEvent(DWORD, void*)
{
    return E_FAIL;
}
HRESULT CFunctionContainer::AddFunction(RenderingFunction* function)
{
    if (function == nullptr) return E_INVALIDARG;
    functions_.emplace_back(function);
    return S_OK;
}

}  // namespace Kvpf
