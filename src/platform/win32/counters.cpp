// Performance counters through pdh.dll, looked up at run time: without the
// library (or any of the four functions a single counter needs) no query
// opens and every counter reads as unavailable; without the array function
// only wildcard counters do. Values are formatted as doubles not capped at 100
// (flags 0x8200); a value counts only with status "valid" or "new data".
//
// A wildcard counter's instances come as one buffer of 24-byte items (name
// pointer, value record) whose names point into the same buffer; the walk
// trusts neither the item count nor the pointers beyond that buffer.
#include "platform/win32/win32.h"

#include <pdh.h>
#include <pdhmsg.h>

#include <cstring>

#include "core/utf16.h"

namespace plat {

namespace {

constexpr DWORD kFormat = PDH_FMT_DOUBLE | PDH_FMT_NOCAP100;  // 0x8200
constexpr size_t kItemSize = 24;  // name pointer, then the 16-byte value record
static_assert(sizeof(PDH_FMT_COUNTERVALUE_ITEM_W) == kItemSize);

bool usable(DWORD status) { return status == PDH_CSTATUS_VALID_DATA || status == PDH_CSTATUS_NEW_DATA; }

// Wine's ntdll exports its version; Windows' does not.
bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

struct Pdh {
    using OpenQuery = PDH_STATUS(WINAPI*)(LPCWSTR, DWORD_PTR, PDH_HQUERY*);
    using AddCounter = PDH_STATUS(WINAPI*)(PDH_HQUERY, LPCWSTR, DWORD_PTR, PDH_HCOUNTER*);
    using Collect = PDH_STATUS(WINAPI*)(PDH_HQUERY);
    using Value = PDH_STATUS(WINAPI*)(PDH_HCOUNTER, DWORD, LPDWORD, PPDH_FMT_COUNTERVALUE);
    using Array = PDH_STATUS(WINAPI*)(PDH_HCOUNTER, DWORD, LPDWORD, LPDWORD, PPDH_FMT_COUNTERVALUE_ITEM_W);

    OpenQuery openQuery = win32::systemFunction<OpenQuery>(L"pdh.dll", "PdhOpenQueryW");
    AddCounter addCounter = win32::systemFunction<AddCounter>(L"pdh.dll", "PdhAddEnglishCounterW");
    Collect collect = win32::systemFunction<Collect>(L"pdh.dll", "PdhCollectQueryData");
    Value value = win32::systemFunction<Value>(L"pdh.dll", "PdhGetFormattedCounterValue");
    // Wine's pdh exports the array function as a stub that aborts the
    // process when called: there it counts as missing.
    Array array =
        underWine() ? nullptr : win32::systemFunction<Array>(L"pdh.dll", "PdhGetFormattedCounterArrayW");

    bool complete() const { return openQuery && addCounter && collect && value; }
};

const Pdh& pdh() {
    static const Pdh p;
    return p;
}

}  // namespace

CounterQuery openQuery() {
    const Pdh& p = pdh();
    if (!p.complete()) return 0;
    PDH_HQUERY q = nullptr;
    if (p.openQuery(nullptr, 0, &q) != ERROR_SUCCESS) return 0;
    return reinterpret_cast<CounterQuery>(q);
}

Counter addCounter(CounterQuery q, std::string_view path) {
    if (!q) return 0;
    PDH_HCOUNTER c = nullptr;
    if (pdh().addCounter(reinterpret_cast<PDH_HQUERY>(q), win32::wide(path).c_str(), 0, &c) != ERROR_SUCCESS)
        return 0;
    return reinterpret_cast<Counter>(c);
}

bool collect(CounterQuery q) {
    return q && pdh().collect(reinterpret_cast<PDH_HQUERY>(q)) == ERROR_SUCCESS;
}

std::optional<double> counterValue(Counter c) {
    if (!c) return std::nullopt;
    PDH_FMT_COUNTERVALUE v{};
    if (pdh().value(reinterpret_cast<PDH_HCOUNTER>(c), kFormat, nullptr, &v) != ERROR_SUCCESS) return std::nullopt;
    if (!usable(v.CStatus)) return std::nullopt;
    return v.doubleValue;
}

bool counterArray(Counter c, const std::function<void(std::string_view, double)>& fn) {
    if (!c || !pdh().array) return false;
    auto counter = reinterpret_cast<PDH_HCOUNTER>(c);
    // New instances can appear between the size query and the read: ask
    // again, a bounded number of times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = 0, count = 0;
        if (pdh().array(counter, kFormat, &size, &count, nullptr) != LONG(PDH_MORE_DATA) || size == 0) return false;
        std::vector<uint8_t> buf(size_t(size) + 16);
        PDH_STATUS st = pdh().array(counter, kFormat, &size, &count,
                                    reinterpret_cast<PPDH_FMT_COUNTERVALUE_ITEM_W>(buf.data()));
        if (st == LONG(PDH_MORE_DATA)) continue;
        if (st != ERROR_SUCCESS) return false;
        for (size_t i = 0; i < count && (i + 1) * kItemSize <= buf.size(); ++i) {
            PDH_FMT_COUNTERVALUE_ITEM_W item;
            std::memcpy(&item, buf.data() + i * kItemSize, kItemSize);
            if (!usable(item.FmtValue.CStatus) || !item.szName) continue;
            fn(utf16At(buf, item.szName), item.FmtValue.doubleValue);
        }
        return true;
    }
    return false;
}

}  // namespace plat
