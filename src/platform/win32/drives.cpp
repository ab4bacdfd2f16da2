// Fixed drives with their label and space, in the system's drive order.
#include "platform/win32/win32.h"

#include "core/utf16.h"

namespace plat {

std::vector<Drive> fixedDrives() {
    std::vector<Drive> out;
    wchar_t list[256] = {};
    DWORD n = GetLogicalDriveStringsW(DWORD(std::size(list)), list);
    if (n == 0 || n > std::size(list)) return out;
    // "C:\<0>D:\<0>...": roots separated by single zeros.
    for (const std::string& r : splitMulti(std::u16string_view(reinterpret_cast<const char16_t*>(list), n))) {
        const std::wstring root = win32::wide(r);
        if (GetDriveTypeW(root.c_str()) != DRIVE_FIXED) continue;
        ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
        if (!GetDiskFreeSpaceExW(root.c_str(), &freeToCaller, &total, &totalFree) || total.QuadPart == 0) continue;
        wchar_t label[64] = {};
        GetVolumeInformationW(root.c_str(), label, DWORD(std::size(label)), nullptr, nullptr, nullptr, nullptr, 0);
        out.push_back({r, win32::utf8(label), total.QuadPart, freeToCaller.QuadPart});
    }
    return out;
}

}  // namespace plat
