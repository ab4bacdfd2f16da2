// The DNS resolver cache, read only, through dnsapi.dll: the cache table
// (DnsGetCacheDataTable, not documented) and cache-only queries
// (DnsQuery_W with DNS_QUERY_NO_WIRE_QUERY), so nothing is ever asked of
// the network. All three functions are looked up at run time; without any
// of them the cache reads as unavailable.
#include "platform/win32/win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windns.h>

namespace plat {

namespace {

// The start of one entry of the cache table, as far as it is read: the next
// entry and the name. The rest of the entry is left alone.
struct CacheEntry {
    CacheEntry* next;
    wchar_t* name;
};

struct DnsApi {
    using CacheTable = BOOL(WINAPI*)(CacheEntry**);
    using Query = DNS_STATUS(WINAPI*)(PCWSTR, WORD, DWORD, PVOID, PDNS_RECORDW*, PVOID*);
    using Free = void(WINAPI*)(PVOID, DNS_FREE_TYPE);

    CacheTable cacheTable = win32::systemFunction<CacheTable>(L"dnsapi.dll", "DnsGetCacheDataTable");
    Query query = win32::systemFunction<Query>(L"dnsapi.dll", "DnsQuery_W");
    Free free = win32::systemFunction<Free>(L"dnsapi.dll", "DnsFree");

    bool complete() const { return cacheTable && query && free; }
};

const DnsApi& dns() {
    static const DnsApi d;
    return d;
}

std::string addressText(int family, const void* addr) {
    wchar_t buf[64] = {};
    if (!InetNtopW(family, addr, buf, std::size(buf))) return {};
    return win32::utf8(buf);
}

}  // namespace

bool dnsCacheAvailable() { return dns().complete(); }

std::vector<std::string> dnsCacheNames() {
    std::vector<std::string> out;
    if (!dns().complete()) return out;
    CacheEntry* head = nullptr;
    if (!dns().cacheTable(&head)) return out;
    for (CacheEntry* e = head; e;) {
        CacheEntry* next = e->next;
        if (e->name) {
            out.push_back(win32::utf8(e->name));
            dns().free(e->name, DnsFreeFlat);
        }
        dns().free(e, DnsFreeFlat);
        e = next;
    }
    return out;
}

std::vector<std::string> dnsCacheAddresses(const std::string& name) {
    std::vector<std::string> out;
    if (!dns().complete() || name.empty()) return out;
    const std::wstring w = win32::wide(name);
    for (WORD type : {WORD(DNS_TYPE_A), WORD(DNS_TYPE_AAAA)}) {
        PDNS_RECORDW list = nullptr;
        if (dns().query(w.c_str(), type, DNS_QUERY_NO_WIRE_QUERY, nullptr, &list, nullptr) != 0 || !list) continue;
        for (const DNS_RECORDW* r = list; r; r = r->pNext) {
            if (r->wType == DNS_TYPE_A && r->wDataLength >= 4)
                out.push_back(addressText(AF_INET, &r->Data.A.IpAddress));
            else if (r->wType == DNS_TYPE_AAAA && r->wDataLength >= 16)
                out.push_back(addressText(AF_INET6, &r->Data.AAAA.Ip6Address));
        }
        dns().free(list, DnsFreeRecordList);
    }
    return out;
}

}  // namespace plat
