// Windows Sockets as the built-in system library "ws2_32.dll": the host
// name and address functions, on the host's own resolver.
//
// The functions are reached only through LoadLibraryW(L"Ws2_32") and
// GetProcAddress, as the driver loads the library at run time; the platform
// exports no symbol of these names, which would take the place of the C
// library's own getaddrinfo and friends in the whole process. This header
// gives the types, constants and the function types to cast to.
//
// Exports: WSAStartup, WSACleanup, WSAGetLastError, WSASetLastError,
// gethostname, gethostbyname, inet_addr, inet_ntoa, inet_ntop, getaddrinfo,
// freeaddrinfo, GetAddrInfoW, FreeAddrInfoW, getnameinfo.
// Every call but WSAStartup and the last-error pair fails with
// WSANOTINITIALISED before a successful WSAStartup; gethostbyname and
// inet_ntoa keep their result per thread, as Windows does. Fault switches:
// "WSAStartup" (its result is the switch's error), "gethostname",
// "gethostbyname", "getaddrinfo".
#pragma once

#include <cstddef>

#include "win/types.h"

#define WSAAPI

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;

#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define AI_PASSIVE 0x00000001
#define AI_CANONNAME 0x00000002
#define AI_NUMERICHOST 0x00000004
#define AI_NUMERICSERV 0x00000008
#define AI_ALL 0x00000100
#define AI_ADDRCONFIG 0x00000400
#define AI_V4MAPPED 0x00000800

#define NI_NOFQDN 0x01
#define NI_NUMERICHOST 0x02
#define NI_NAMEREQD 0x04
#define NI_NUMERICSERV 0x08
#define NI_DGRAM 0x10
#define NI_MAXHOST 1025
#define NI_MAXSERV 32

#define INADDR_NONE 0xffffffffu
#define SOCKET_ERROR (-1)
#define INET_ADDRSTRLEN 22
#define INET6_ADDRSTRLEN 65

#define WSA_NOT_ENOUGH_MEMORY 8
#define WSA_INVALID_PARAMETER 87
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAESOCKTNOSUPPORT 10044
#define WSAEAFNOSUPPORT 10047
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSATYPE_NOT_FOUND 10109
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

struct in_addr {
    union {
        struct {
            UCHAR s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            USHORT s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
};
#define s_addr S_un.S_addr
using IN_ADDR = in_addr;
static_assert(sizeof(in_addr) == 4);

struct in6_addr {
    union {
        UCHAR Byte[16];
        USHORT Word[8];
    } u;
};
#define s6_addr u.Byte
using IN6_ADDR = in6_addr;
static_assert(sizeof(in6_addr) == 16);

struct sockaddr {
    USHORT sa_family;
    CHAR sa_data[14];
};
using SOCKADDR = sockaddr;

struct sockaddr_in {
    SHORT sin_family;
    USHORT sin_port;  // network byte order
    IN_ADDR sin_addr;
    CHAR sin_zero[8];
};
using SOCKADDR_IN = sockaddr_in;
static_assert(sizeof(sockaddr_in) == 16);

struct sockaddr_in6 {
    SHORT sin6_family;
    USHORT sin6_port;  // network byte order
    ULONG sin6_flowinfo;
    IN6_ADDR sin6_addr;
    ULONG sin6_scope_id;
};
using SOCKADDR_IN6 = sockaddr_in6;
static_assert(sizeof(sockaddr_in6) == 28);
static_assert(offsetof(sockaddr_in6, sin6_addr) == 8);

struct sockaddr_storage {
    SHORT ss_family;
    CHAR ss_pad1[6];
    LONGLONG ss_align;
    CHAR ss_pad2[112];
};
using SOCKADDR_STORAGE = sockaddr_storage;
static_assert(sizeof(sockaddr_storage) == 128);

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]

struct addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    std::size_t ai_addrlen;
    char* ai_canonname;
    sockaddr* ai_addr;
    addrinfo* ai_next;
};
using ADDRINFOA = addrinfo;
using PADDRINFOA = addrinfo*;

struct addrinfoW {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    std::size_t ai_addrlen;
    PWSTR ai_canonname;
    sockaddr* ai_addr;
    addrinfoW* ai_next;
};
using ADDRINFOW = addrinfoW;
using PADDRINFOW = addrinfoW*;

// The exports' types, for the cast of what GetProcAddress returns.
using LPFN_WSASTARTUP = int(WSAAPI*)(WORD wVersionRequested, LPWSADATA lpWSAData);
using LPFN_WSACLEANUP = int(WSAAPI*)();
using LPFN_WSAGETLASTERROR = int(WSAAPI*)();
using LPFN_WSASETLASTERROR = void(WSAAPI*)(int iError);
using LPFN_GETHOSTNAME = int(WSAAPI*)(char* name, int namelen);
using LPFN_GETHOSTBYNAME = hostent*(WSAAPI*)(const char* name);
using LPFN_INET_ADDR = ULONG(WSAAPI*)(const char* cp);
using LPFN_INET_NTOA = char*(WSAAPI*)(in_addr in);
using LPFN_INET_NTOP = PCSTR(WSAAPI*)(INT Family, const void* pAddr, PSTR pStringBuf, std::size_t StringBufSize);
using LPFN_GETADDRINFO = INT(WSAAPI*)(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints,
                                      PADDRINFOA* ppResult);
using LPFN_GETADDRINFOW = INT(WSAAPI*)(PCWSTR pNodeName, PCWSTR pServiceName, const ADDRINFOW* pHints,
                                       PADDRINFOW* ppResult);
using LPFN_FREEADDRINFO = void(WSAAPI*)(PADDRINFOA pAddrInfo);
using LPFN_FREEADDRINFOW = void(WSAAPI*)(PADDRINFOW pAddrInfo);
// The address length is Windows's socklen_t, an int (the host's own
// socklen_t, unsigned, comes in with the C library's headers).
using LPFN_GETNAMEINFO = INT(WSAAPI*)(const SOCKADDR* pSockaddr, int SockaddrLength, char* pNodeBuffer,
                                      DWORD NodeBufferSize, char* pServiceBuffer, DWORD ServiceBufferSize, INT Flags);
