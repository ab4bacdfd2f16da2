// Fixed drives with their label and space, in the system's drive order.
#include "platform/win32/win32.h"

namespace plat {

std::vector<Drive> fixedDrives() {
    std::vector<Drive> out;
    wchar_t list[256] = {};
    DWORD n = GetLogicalDriveStringsW(DWORD(std::size(list)), list);
    if (n == 0 || n > std::size(list)) return out;
    // "C:\<0>D:\<0>...": roots separated by single zeros.
    for (const wchar_t* root = list; root < list + n && *root; root += wcslen(root) + 1) {
        if (GetDriveTypeW(root) != DRIVE_FIXED) continue;
        ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
        if (!GetDiskFreeSpaceExW(root, &freeToCaller, &total, &totalFree) || total.QuadPart == 0) continue;
        wchar_t label[64] = {};
        GetVolumeInformationW(root, label, DWORD(std::size(label)), nullptr, nullptr, nullptr, nullptr, 0);
        out.push_back({win32::utf8(root), win32::utf8(label), total.QuadPart, freeToCaller.QuadPart});
    }
    return out;
}

}  // namespace plat
