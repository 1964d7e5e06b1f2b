// The private escapes by which the UI plug-in talks to the rendering plug-in
// at print time: codes, payload layouts and the decoder the escape hook runs.
// Answers: positive when handled (or the size stated), 0 when not handled
// (the call goes on to the core driver), -1 when refused.
#pragma once

#include <cstdint>
#include <string>

#include "win/printoem.h"

namespace Kvpf {

inline constexpr DWORD kEscapeAnnounce = 0x4650446C;      // 'FPDl'
inline constexpr DWORD kEscapeQuery = 0x4650446D;         // 'FPDm'
inline constexpr DWORD kEscapeJobData = 0x4650446A;       // 'FPDj'
inline constexpr DWORD kEscapeStreamFile = 0x4650446E;    // 'FPDn'
inline constexpr DWORD kEscapeInjectionText = 0x4650446F; // 'FPDo'
inline constexpr DWORD kEscapeSettings = 0x4B565056;      // 'KVPV'
inline constexpr DWORD kSerializedRecordMagic = 0x4B565053;  // 'KVPS'

// The 12 bytes in front of every 'FPDo' chunk.
#pragma pack(push, 1)
struct EscapeChunkHeader {
    DWORD continuation;  // 0 first chunk, 1 every following one
    DWORD version;       // 0x10000
    WORD injectionIndex; // 17, 102 or 105
    WORD senderFlag;
};
#pragma pack(pop)
static_assert(sizeof(EscapeChunkHeader) == 12);

// Text room of an 'FPDo' chunk behind its header (at most 65,535 bytes of
// text, always terminated).
inline constexpr DWORD kInjectionChunkRoom = 65536;

class CEscapeBase {
public:
    CEscapeBase() = default;
    virtual ~CEscapeBase() = default;

    virtual ULONG DoEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize,
                           PVOID output);
    virtual ULONG IsEscapeSupported(ULONG inputSize, const void* input);
    virtual ULONG OnSettingsEscape(SURFOBJ* surface, ULONG inputSize, const void* input);
    virtual ULONG OnJobData(SURFOBJ* surface, ULONG inputSize, const void* input);
    virtual ULONG OnQuery(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output);
    virtual ULONG OnAnnounce(SURFOBJ* surface, ULONG inputSize, const void* input);
    virtual ULONG OnOpenStreamFile(SURFOBJ* surface, ULONG inputSize, const void* input);
    virtual ULONG OnInjectionText(SURFOBJ*, ULONG, const void*) { return 0; }
    // 1 when the code is in the zero-ended list, else 0.
    virtual int IsInList(const DWORD* codes, DWORD code);
};

class CEscapePS : public CEscapeBase {
public:
    ULONG IsEscapeSupported(ULONG inputSize, const void* input) override;
    ULONG OnInjectionText(SURFOBJ* surface, ULONG inputSize, const void* input) override;
};

// Reading of the hand-over file a UI-created job left for the real job.
class CEscapeStreamData {
public:
    virtual ~CEscapeStreamData() = default;
    // True when there was no file or it was read (0 or more).
    virtual bool Receive(PDEVOBJ devobj, DWORD jobId);
    virtual bool GetFilePath(HANDLE printer, DWORD jobId, std::u16string& path);
    // The file size, 0 when there is no readable file, -1 on failure.
    virtual std::int32_t ReadAndDeleteFile(class CDeviceModelMgrPS* accessor, class DocumentInfoPS* document,
                                           const std::u16string& path);
};

}  // namespace Kvpf
